// The order-keeping JSON of the tools' configuration files: what it accepts, what it keeps
// exactly (member order, number text, characters) and how it writes.
#include "test_main.h"
#include "core/ordered_json.h"
#include <QtTest>

using qm::OrderedJson;

namespace {
// JSON written with single quotes, for readability.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
} // namespace

// Order and number spelling show only in the written text, so these tests compare bytes and not
// parsed values.
class OrderedJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indentedTextRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Number spellings that a trip through double would lose: 1.50 would drop its zero, 1e3
        // would become 1000, and 12345678901234567890 lies above the signed 64-bit maximum of
        // about 9.22e18. The names are out of alphabetical order, so a sorting container such as
        // QJsonObject would fail here.
        QTest::newRow("odd member order and number texts")
            << QByteArray("{\n  \"zeta\": 1.50,\n  \"alpha\": [\n    1e3,\n    -0,\n    12345678901234567890\n  ],\n"
                          "  \"mcpServers\": {\n    \"b\": {\n      \"command\": \"node\"\n    },\n    \"a\": {}\n  },\n"
                          "  \"flags\": [\n    true,\n    false,\n    null\n  ],\n  \"empty\": []\n}");
        QTest::newRow("characters") << QByteArray("{\n  \"name\": \"Çağrı \\\"q\\\" \\\\ \\n\\t 😀\",\n  \"ctl\": \"\\u0001\"\n}");
        // A lone surrogate has no valid UTF-8 form, so the escape is the only way to carry it
        // through.
        QTest::newRow("lone surrogate stays an escape") << QByteArray("{\n  \"s\": \"a\\ud800b\"\n}");
        QTest::newRow("scalar at the top") << QByteArray("\"text\"");
        // Written plainly, a leading U+FEFF would vanish for Qt's reader.
        QTest::newRow("U+FEFF stays an escape") << QByteArray("{\n  \"\\ufeff\": \"\\ufeffx\"\n}");
    }

    void indentedTextRoundTrips()
    {
        // The text serves as input and as expected output, so a new row must already be in the
        // writer's layout: two blanks per level, one member per line, lower-case hex digits.
        QFETCH(QByteArray, text);
        QString error;
        const auto value = OrderedJson::parse(text, &error);
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(value->toIndented(), text);
    }

    void readsWhatOtherWritersWrite()
    {
        // Compact, with blanks of every kind, "\/" and \u escapes of plain letters.
        const auto value = OrderedJson::parse("\xEF\xBB\xBF { \"b\" :\t[ ] ,\r\n\"a\":{\"x\":\"\\/\\u00e7\"} } ");
        // The bytes EF BB BF ahead of the brace are a UTF-8 byte order mark, which is skipped and
        // not written back. The escapes are decoded on reading, so the output holds a bare slash
        // and a plain letter.
        QVERIFY(value);
        QCOMPARE(value->toCompact(), QByteArray("{\"b\":[],\"a\":{\"x\":\"/ç\"}}"));
    }

    void repeatedKeyKeepsItsFirstPlace()
    {
        // The last value wins but the first position stays: 'a' ends as 3 and is still ahead of
        // 'b'.
        const auto value = OrderedJson::parse(q("{'a': 1, 'b': 2, 'a': 3}"));
        QVERIFY(value);
        QCOMPARE(value->toCompact(), q("{'a':3,'b':2}"));
    }

    void editsKeepTheRest()
    {
        auto value = OrderedJson::parse(q("{'one': 1, 'servers': {'x': {}, 'quillmor': {'url': 'old'}, 'y': 2}, 'two': 2}"));
        QVERIFY(value);
        // A copy of the nested object is edited and then stored with set under the same name,
        // which replaces the value and leaves 'servers' between 'one' and 'two'.
        OrderedJson table = *value->find("servers");
        OrderedJson entry = OrderedJson::object();
        entry.set("url", QStringLiteral("new"));
        table.set("quillmor", entry);
        table.set("z", OrderedJson::number(7));
        value->set("servers", table);
        QCOMPARE(value->toCompact(), q("{'one':1,'servers':{'x':{},'quillmor':{'url':'new'},'y':2,'z':7},'two':2}"));
        QVERIFY(table.remove("quillmor"));
        QVERIFY(!table.remove("quillmor"));
        value->set("servers", table);
        value->set("three", true);
        QCOMPARE(value->toCompact(), q("{'one':1,'servers':{'x':{},'y':2,'z':7},'two':2,'three':true}"));
        QVERIFY(!value->contains("quillmor"));
        QVERIFY(value->find("servers")->find("y"));
        QVERIFY(!value->find("one")->find("y")); // a number has no members
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("line comment") << QByteArray("{\n  // mine\n  \"a\": 1\n}");
        QTest::newRow("block comment") << QByteArray("{ /* mine */ \"a\": 1 }");
        QTest::newRow("trailing comma in an object") << q("{'a': 1,}");
        QTest::newRow("trailing comma in a list") << q("{'a': [1, 2,]}");
        // Must not go through q(), which would turn the quotes into valid JSON.
        QTest::newRow("single quotes") << QByteArray("{'a': 1}");
        QTest::newRow("bare name") << QByteArray("{a: 1}");
        QTest::newRow("NaN") << q("{'a': NaN}");
        QTest::newRow("leading zero") << q("{'a': 01}");
        QTest::newRow("bare point") << q("{'a': 1.}");
        QTest::newRow("plus sign") << q("{'a': +1}");
        QTest::newRow("line break inside a text") << QByteArray("{\"a\": \"x\ny\"}");
        QTest::newRow("unknown escape") << q("{'a': '\\x41'}");
        QTest::newRow("short unicode escape") << q("{'a': '\\u00'}");
        QTest::newRow("unterminated") << q("{'a': 'b");
        QTest::newRow("text after the value") << q("{'a': 1} {'b': 2}");
        // C3 opens a two-byte sequence, but 28 is a plain bracket and no continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\": \"\xC3\x28\"}");
        QTest::newRow("nothing") << QByteArray("   ");
        // The brackets balance, so nesting is the sole reason to refuse these 300 levels.
        QTest::newRow("too deep") << (QByteArray(300, '[') + QByteArray(300, ']'));
        QTest::newRow("misspelt literal") << q("{'a': tru}");
    }

    void refuses()
    {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(!OrderedJson::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }

    void writesEmptyContainersShort()
    {
        OrderedJson root = OrderedJson::object();
        root.set("servers", OrderedJson::object());
        root.set("list", OrderedJson::array());
        QCOMPARE(root.toIndented(), QByteArray("{\n  \"servers\": {},\n  \"list\": []\n}"));
        QCOMPARE(OrderedJson::object().toIndented(), QByteArray("{}"));
    }
};

QM_TEST_GUILESS_MAIN(OrderedJsonTest)
#include "ordered_json_test.moc"
