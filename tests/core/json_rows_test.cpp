/*
 * Holds JsonRows, which finds a reply's rows in its bytes, to what QJsonDocument makes of the same
 * body. A body goes through scan or scanEach; the rows are then read by index, whole through at
 * and toList, or in part through member, number and firstOf. Expected values are written out or
 * computed in the test with QJsonDocument, so both must accept, refuse and decode alike. A refused
 * body gives an empty optional, which is not the same as zero rows. Some tests repeat the scan
 * with members named for indexing, which must not change an answer.
 */
#include "test_main.h"
#include "core/api/json_rows.h"
#include "core/api/models.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using qm::api::JsonRows;

// Rows are compared as compact text. QJsonObject writes its keys sorted and its numbers in its own
// form, so the expected texts have "e" before "n" and -1500 for -1.5e3.
class JsonRowsTest : public QObject {
    Q_OBJECT

    static QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

private Q_SLOTS:
    // What the rows are of a body, and the first and last row as decoded; a row is a map
    // element of the list, as Api::getList reads it.
    void rowsOfABody_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Empty asks for the body or its data as the list itself; a name asks for that member of
        // it.
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("size");
        // With no rows, first and last are "{}", the empty object given for an index out of range.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("envelope") << QByteArray(R"({"ok":true,"data":[{"a":1},{"b":"x"}]})") << QString() << 2 << QByteArray(R"({"a":1})")
                                  << QByteArray(R"({"b":"x"})");
        // "ok" comes after "data", so when the list is met it isn't yet known to be the
        // envelope's.
        QTest::newRow("ok after data, a member after both")
            << QByteArray(R"( { "data" : [ {"a":1} ] , "ok" : true , "served" : "0000000007" } )") << QString() << 1
            << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1})");
        QTest::newRow("a bare list") << QByteArray(R"([{"a":1},{"a":2},{"a":3}])") << QString() << 3 << QByteArray(R"({"a":1})")
                                     << QByteArray(R"({"a":3})");
        // Without "ok" the map is no envelope: its "data" is passed over and "tasks" is looked up
        // beside it.
        QTest::newRow("no ok: the body's own member") << QByteArray(R"({"data":[{"a":1}],"tasks":[{"t":1}]})") << QString("tasks") << 1
                                                      << QByteArray(R"({"t":1})") << QByteArray(R"({"t":1})");
        // With "ok" the name is looked up inside "data", not beside it.
        QTest::newRow("a list below data") << QByteArray(R"({"ok":true,"data":{"content":[{"c":1}],"tasks":[{"t":1},{"t":2}]}})")
                                           << QString("tasks") << 2 << QByteArray(R"({"t":1})") << QByteArray(R"({"t":2})");
        // Only maps get an index: of seven elements two are rows, {"b":2} has index 1, and the map
        // inside the inner list is no row.
        QTest::newRow("other elements left out") << QByteArray(R"({"ok":true,"data":[1,{"a":1},"x",[{"n":1}],null,{"b":2},true]})")
                                                 << QString() << 2 << QByteArray(R"({"a":1})") << QByteArray(R"({"b":2})");
        // The second text is an escaped backslash followed by an escaped quote. Taking the escapes
        // in pairs from the left is what shows that this quote doesn't end the string and that the
        // brace after it is text.
        QTest::newRow("brackets and quotes inside strings")
            << QByteArray("{\"ok\":true,\"data\":[{\"t\":\"a } ] [ { \\\" , :\"},{\"t\":\"\\\\\\\"}\"}]}") << QString() << 2
            << QByteArray("{\"t\":\"a } ] [ { \\\" , :\"}") << QByteArray("{\"t\":\"\\\\\\\"}\"}");
        QTest::newRow("Turkish and escaped text")
            << QByteArray("{\"ok\":true,\"data\":[{\"n\":\"İstanbul ışık\",\"e\":\"\\u0130\\u0131 \\ud83d\\ude00\"}]}") << QString() << 1
            << QByteArray(R"({"e":"İı 😀","n":"İstanbul ışık"})") << QByteArray(R"({"e":"İı 😀","n":"İstanbul ışık"})");
        QTest::newRow("nested rows") << QByteArray(R"({"ok":true,"data":[{"a":{"b":[1,{"c":[]}]},"d":-1.5e3}]})") << QString() << 1
                                     << QByteArray(R"({"a":{"b":[1,{"c":[]}]},"d":-1500})")
                                     << QByteArray(R"({"a":{"b":[1,{"c":[]}]},"d":-1500})");
        // Whole JSON without a list where one is asked for gives zero rows and still succeeds;
        // refusal is kept for malformed bodies.
        QTest::newRow("data is a map") << QByteArray(R"({"ok":true,"data":{"a":1}})") << QString() << 0 << QByteArray("{}")
                                       << QByteArray("{}");
        QTest::newRow("no data") << QByteArray(R"({"ok":true})") << QString() << 0 << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("the named member is missing")
            << QByteArray(R"({"ok":true,"data":{"content":[{"c":1}]}})") << QString("tasks") << 0 << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("an empty list") << QByteArray(R"({"ok":true,"data":[ ]})") << QString() << 0 << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("a text") << QByteArray(R"("plain words")") << QString() << 0 << QByteArray("{}") << QByteArray("{}");
        // Not JSON, but QJsonDocument reads it, and so did every list before.
        QTest::newRow("raw control characters in a string")
            << QByteArray("{\"ok\":true,\"data\":[{\"t\":\"a\nb\x01\"}]}") << QString() << 1 << QByteArray("{\"t\":\"a\\nb\\u0001\"}")
            << QByteArray("{\"t\":\"a\\nb\\u0001\"}");
        // The backslash is dropped and the character after it stands for itself, so \x\4 reads as
        // "x4".
        QTest::newRow("an escape that is none: the character")
            << QByteArray("[{\"t\":\"\\x\\4\"}]") << QString() << 1 << QByteArray("{\"t\":\"x4\"}") << QByteArray("{\"t\":\"x4\"}");
        QTest::newRow("a number cut short, read as QJsonDocument reads it")
            << QByteArray("[{\"a\":1.,\"b\":-2.e1,\"c\":.5}]") << QString() << 1 << QByteArray("{\"a\":1,\"b\":-20,\"c\":0.5}")
            << QByteArray("{\"a\":1,\"b\":-20,\"c\":0.5}");
        // Of a member named twice, the last counts, as in QJsonObject.
        QTest::newRow("escaped keys: the same keys") << QByteArray(R"({"\u006fk":true,"d\ata":{"t\u0061sks":[{"t":1}]}})")
                                                     << QString("tasks") << 1 << QByteArray(R"({"t":1})") << QByteArray(R"({"t":1})");
        // Rows noted for the first list must be dropped when the second is met, or there would be
        // two.
        QTest::newRow("data named twice") << QByteArray(R"({"ok":true,"data":[{"a":1}],"data":[{"b":2}]})") << QString() << 1
                                          << QByteArray(R"({"b":2})") << QByteArray(R"({"b":2})");
        // The later value wins even when it is no list, so the result is zero rows and not the one
        // found first.
        QTest::newRow("a list named twice, the last no list")
            << QByteArray(R"({"tasks":[{"t":1}],"tasks":3})") << QString("tasks") << 0 << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("UTF-8 of every length") << QByteArray("[{\"t\":\"\x7f \xc3\xa9 \xe2\x82\xac \xef\xbf\xbe \xf4\x8f\xbf\xbf\"}]")
                                               << QString() << 1
                                               << QByteArray("{\"t\":\"\x7f \xc3\xa9 \xe2\x82\xac \xef\xbf\xbe \xf4\x8f\xbf\xbf\"}")
                                               << QByteArray("{\"t\":\"\x7f \xc3\xa9 \xe2\x82\xac \xef\xbf\xbe \xf4\x8f\xbf\xbf\"}");
    }
    void rowsOfABody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, member);
        QFETCH(int, size);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, last);
        const std::optional<JsonRows> rows = JsonRows::scan(body, member);
        QVERIFY(rows);
        QCOMPARE(rows->size(), size);
        QCOMPARE(rows->isEmpty(), size == 0);
        QCOMPARE(compact(rows->at(0)), first);
        // For zero rows this asks for index -1, so at has to bound the index below as well as
        // above.
        QCOMPARE(compact(rows->at(size - 1)), last);
        QCOMPARE(rows->toList().size(), size);
        QCOMPARE(compact(rows->at(size)), QByteArray("{}"));
    }

    // A body that is no well-formed JSON document has no rows at all: the reply fails.
    // Plain literals here and below: brackets that do not pair up in a raw one mislead moc.
    void malformedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \r\n");
        // Rows found before the break are thrown away too: here {"id":"s1"} is complete, yet the
        // scan gives nothing.
        QTest::newRow("cut short in the list") << QByteArray("{\"ok\":true,\"data\":[{\"id\":\"s1\"},{\"id\":");
        QTest::newRow("cut short in a string") << QByteArray("{\"ok\":true,\"data\":[{\"id\":\"s1");
        QTest::newRow("cut short after the list") << QByteArray("{\"ok\":true,\"data\":[{\"id\":\"s1\"}]");
        QTest::newRow("brackets that do not match") << QByteArray("{\"ok\":true,\"data\":[{\"id\":\"s1\"]}]}");
        QTest::newRow("something after the document") << QByteArray("{\"ok\":true,\"data\":[]} x");
        QTest::newRow("a member without a value") << QByteArray("{\"ok\":true,\"data\":[{\"id\"}]}");
        QTest::newRow("a word") << QByteArray("{\"ok\":true,\"data\":[{\"id\":yes}]}");
        QTest::newRow("a key that is no text") << QByteArray("{ok:true,\"data\":[]}");
        QTest::newRow("an HTML page") << QByteArray("<!doctype html><html><body>Bakımdayız</body></html>");
        QTest::newRow("two commas") << QByteArray("{\"ok\":true,\"data\":[{\"a\":1},,{\"a\":2}]}");
        QTest::newRow("a comma before the end") << QByteArray("{\"ok\":true,\"data\":[{\"a\":1,}]}");
        QTest::newRow("a \\u cut short") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\\u12\"}]}");
        QTest::newRow("a \\u with no hex digit") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\\u12g4\"}]}");
        // The backslash takes just the byte c3 as its character, so a9 is left as a continuation
        // byte without a lead.
        QTest::newRow("an escaped lead byte: its follower stands alone") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\\\xc3\xa9\"}]}");
        QTest::newRow("a minus alone") << QByteArray("{\"ok\":true,\"data\":[{\"a\":-}]}");
        QTest::newRow("a plus") << QByteArray("{\"ok\":true,\"data\":[{\"a\":+1}]}");
        QTest::newRow("an exponent without digits") << QByteArray("{\"ok\":true,\"data\":[{\"a\":1e+}]}");
        QTest::newRow("a number with a leading zero") << QByteArray("{\"ok\":true,\"data\":[{\"a\":012}]}");
        // QJsonDocument refuses the whole reply for text that is no UTF-8; a row of it
        // would otherwise decode to an empty one.
        QTest::newRow("a lone continuation byte") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"x\x80y\"}]}");
        QTest::newRow("a byte that starts nothing") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xff\"}]}");
        // c0 af spells "/" in two bytes, though one is enough; UTF-8 allows only the shortest
        // form.
        QTest::newRow("an overlong form") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xc0\xaf\"}]}");
        QTest::newRow("an overlong form of three") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xe0\x80\xaf\"}]}");
        // These bytes would decode to U+D800, half of a UTF-16 pair and no character by itself.
        QTest::newRow("a surrogate written out") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xed\xa0\x80\"}]}");
        QTest::newRow("past U+10FFFF") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xf4\x90\x80\x80\"}]}");
        QTest::newRow("a sequence cut by the quote") << QByteArray("{\"ok\":true,\"data\":[{\"a\":\"\xe2\x82\"}]}");
        QTest::newRow("a key that is no UTF-8") << QByteArray("{\"ok\":true,\"data\":[{\"\xc3\":1}]}");
        // The bad byte is in a member no row uses; the whole body is checked, so it still fails.
        QTest::newRow("no UTF-8 beside the list") << QByteArray("{\"ok\":true,\"note\":\"\xa9\",\"data\":[]}");
        // A number out of a double's range is refused in both directions, instead of becoming
        // infinity or zero.
        QTest::newRow("a number too large for a double") << QByteArray("{\"ok\":true,\"data\":[{\"a\":1e400}]}");
        QTest::newRow("a number too small for a double") << QByteArray("{\"ok\":true,\"data\":[{\"a\":-1E-400}]}");
        QTest::newRow("cut inside a sequence") << QByteArray("[{\"a\":\"\xf0\x9f");
    }
    // Asking for another list, or for several, must not change whether a body is accepted.
    void malformedBodies()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!JsonRows::scan(body));
        QVERIFY(!JsonRows::scan(body, QStringLiteral("tasks")));
        QVERIFY(!JsonRows::scanEach(body, {QStringLiteral("tasks"), QStringLiteral("content")}));
    }

    // Text past ASCII read as QJsonDocument reads it wherever it stands in a long text: a
    // letter of two bytes at each place in the stretch read at once, and the sequences that
    // are no letter of two bytes beside it.
    void textPastAsciiAtEveryPlace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a letter of two") << QByteArray("\xc3\xa9");
        // U+0080 and U+07FF, the two ends of what two bytes can spell.
        QTest::newRow("the first and last letters of two") << QByteArray("\xc2\x80 \xdf\xbf");
        QTest::newRow("letters of two side by side") << QByteArray("\xc5\x9f\xc4\xb1\xc3\xbc");
        QTest::newRow("letters of two and three") << QByteArray("\xc4\xb1 \xe2\x98\x95\xef\xb8\x8f \xc5\x9f");
        QTest::newRow("a letter of four") << QByteArray("\xc3\xa9\xf0\x9f\x98\x80");
        QTest::newRow("a lead and then ASCII") << QByteArray("\xc3\xa9\xc3\x41");
        QTest::newRow("two leads") << QByteArray("\xc3\xc3\xa9");
        QTest::newRow("a lone continuation byte") << QByteArray("\xc3\xa9\xa9");
        QTest::newRow("overlong forms of two") << QByteArray("\xc0\xaf");
        // c1 bf would spell 7f, which takes one byte; c0 and c1 can thus never begin a valid
        // letter.
        QTest::newRow("an overlong form at the top") << QByteArray("\xc1\xbf");
        QTest::newRow("a lead of three cut short") << QByteArray("\xe2\x82\xc3\xa9");
        QTest::newRow("a lead before an escape") << QByteArray("\xc3\\n");
        QTest::newRow("a letter before an escape") << QByteArray("\xc3\xa9\\\"\xc3\xa9");
    }
    void textPastAsciiAtEveryPlace()
    {
        QFETCH(QByteArray, text);
        // The filler stays at 40 letters while the text moves through it, so the text starts at 40
        // offsets in a row and meets any boundary between stretches of up to 40 bytes.
        for (int at = 0; at < 40; ++at) {
            const QByteArray body = "[{\"a\":\"" + QByteArray(at, 'x') + text + QByteArray(40 - at, 'y') + "\"}]";
            // The table has no expected result: QJsonDocument's own answer, read or refused, is
            // the measure.
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            const std::optional<JsonRows> rows = JsonRows::scan(body);
            QCOMPARE(bool(rows), !doc.isNull());
            if (rows)
                QCOMPARE(rows->at(0), doc.array().at(0).toObject());
        }
    }

    // Nesting as deep as QJsonDocument reads (1024 lists and maps), counted from the
    // body's top, whether the value is in a row, beside the list or the list itself.
    void nestingLimit_data()
    {
        // head leaves its brackets open and tail closes them; the test puts a run of nested lists
        // between.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("in a row of the envelope") << QByteArray(R"({"ok":true,"data":[{"a":)") << QByteArray("}]}");
        QTest::newRow("an element of the envelope's list") << QByteArray(R"({"ok":true,"data":[)") << QByteArray("]}");
        QTest::newRow("beside the envelope's list") << QByteArray(R"({"ok":true,"x":)") << QByteArray(R"(,"data":[]})");
        QTest::newRow("in a row of a bare list") << QByteArray(R"([{"a":)") << QByteArray("}]");
        // Asked for as "a", the nested value is here the very list whose rows are wanted.
        QTest::newRow("in a map without ok") << QByteArray(R"({"a":)") << QByteArray("}");
    }
    void nestingLimit()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        // No text in the heads holds a bracket, so counting the opening ones gives the depth
        // already reached.
        const int around = int(head.count('{') + head.count('['));
        for (const int levels : {1024, 1025}) {
            // For a row of the envelope three levels are open, so 1021 lists reach 1024 and 1022
            // go one past it.
            const int inner = levels - around;
            const QByteArray body = head + QByteArray(inner, '[') + QByteArray(inner, ']') + tail;
            const bool reads = !QJsonDocument::fromJson(body).isNull();
            // Pins Qt's own limit first; should it move, this line fails and not the comparisons
            // below.
            QCOMPARE(reads, levels <= 1024);
            QCOMPARE(bool(JsonRows::scan(body)), reads);
            QCOMPARE(bool(JsonRows::scan(body, QStringLiteral("a"))), reads);
        }
    }

    // Several lists of one map in one pass, each with its own rows.
    void listsOfOneMap()
    {
        // "tasks2" begins like "tasks" but is another name, so it must stay out of the tasks rows.
        const QByteArray body = R"({"ok":true,"data":{"tasks":[{"t":1},{"t":2}],"count":2,"social":[],"content":[{"c":1}],)"
                                R"("tasks2":[{"x":1}]}})";
        const auto lists = JsonRows::scanEach(
            body, {QStringLiteral("tasks"), QStringLiteral("content"), QStringLiteral("social"), QStringLiteral("missing")});
        QVERIFY(lists);
        // One entry for each name asked for, in the order asked: "content" comes before "social"
        // here, though the body has them the other way round.
        QCOMPARE(lists->rows.size(), 4);
        QCOMPARE(lists->rows.at(0).toList(), (QList<QJsonObject>{QJsonObject{{"t", 1}}, QJsonObject{{"t", 2}}}));
        QCOMPARE(lists->rows.at(1).toList(), (QList<QJsonObject>{QJsonObject{{"c", 1}}}));
        // An empty list and a missing name look the same: no rows, and no failure.
        QVERIFY(lists->rows.at(2).isEmpty());
        QVERIFY(lists->rows.at(3).isEmpty());
        // What is no list named stays beside them, decoded.
        QCOMPARE(lists->others, (QJsonObject{{"count", 2}, {"tasks2", QJsonArray{QJsonObject{{"x", 1}}}}}));
    }

    // Rows taken out by their index; the copies made before keep theirs.
    void rowsTakenOut()
    {
        // The last argument names "id" for the scan to index, so the test also shows that the
        // index follows the rows when one is taken out.
        JsonRows rows = *JsonRows::scan(R"({"ok":true,"data":[{"id":"a"},{"id":"b"},{"id":"c"}]})", {}, {"id"});
        const JsonRows before = rows;
        // The predicate reads rows while the removal is under way, so index i must still mean the
        // row as it was before the call. The result is the number taken out.
        QCOMPARE(rows.removeIf([&rows](int i) { return rows.member(i, QLatin1String("id")) == QLatin1String("b"); }), 1);
        QCOMPARE(rows.toList(), (QList<QJsonObject>{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "c"}}}));
        QCOMPARE(rows.member(1, QLatin1String("id")), QJsonValue("c"));
        QCOMPARE(before.size(), 3);
        QVERIFY(rows != before); // the same bytes underneath, fewer rows
        QCOMPARE(rows.removeIf([](int) { return false; }), 0);
        QCOMPARE(rows.size(), 2);
    }

    // One member of a row, decoded alone, reads as the member of the decoded row.
    void membersOfARow_data()
    {
        QTest::addColumn<QString>("key");
        // "missing" is nowhere and "inner" only inside nested maps, so both must come out
        // undefined.
        for (const char *key :
             {"text", "escaped", "unicode", "lone", "turkish", "none", "number", "yes", "map", "list", "missing", "inner"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void membersOfARow()
    {
        QFETCH(QString, key);
        // The first row has none of the keys at its own level, but holds "inner" one level down,
        // where a search that ignores depth would find it.
        const QByteArray body = "{\"ok\":true,\"data\":[{\"skip\":{\"inner\":\"not this\"}},"
                                "{\"text\":\"2026-03-02T09:00:00Z\",\"escaped\":\"a\\\"b\\\\c\\n\","
                                "\"unicode\":\"\\u0130zmir \\ud83d\\ude00 \\/ \\b\\f\\r\\t \\u0000! \\u00e7\","
                                "\"lone\":\"\\udc00 and \\ud800\",\"turkish\":\"Iğdır İli\",\"none\":null,"
                                "\"number\":-12.5,\"yes\":true,\"map\":{\"inner\":[1,2]},\"list\":[{\"a\":\"}\"}]}]}";
        const std::optional<JsonRows> rows = JsonRows::scan(body);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        const QByteArray latin1 = key.toLatin1();
        // QLatin1String only points into latin1, which has to live as long as k.
        const QLatin1String k(latin1.constData(), latin1.size());
        QCOMPARE(rows->member(1, k), rows->at(1).value(key));
        // Tells null from absent: "none" is there and null, so it isn't undefined.
        QCOMPARE(rows->member(1, k).isUndefined(), !rows->at(1).contains(key));
        QVERIFY(rows->member(0, k).isUndefined());
        QVERIFY(rows->member(2, k).isUndefined());
    }

    // A member read as a number is the number the decoded row gives, whatever its spelling.
    void numbersOfARow_data()
    {
        QTest::addColumn<QByteArray>("value");
        // Some spellings sit at the edges: 9007199254740993 is 2^53 + 1, which a double can't hold
        // exactly, and the one of thirty digits is beyond 64 bits.
        for (const char *value : {"7",
                                  "-7",
                                  "0",
                                  "-0",
                                  "-0.0",
                                  "12.5",
                                  "-1.5e3",
                                  "2E-2",
                                  "1.",
                                  "-2.e1",
                                  ".5",
                                  "9007199254740993",
                                  "123456789012345678901234567890",
                                  "1e308",
                                  "4.9e-324",
                                  "\"3\"",
                                  "\" 2.5 \"",
                                  "\"\\u0033\"",
                                  "\"x\"",
                                  "null",
                                  "true",
                                  "[1]",
                                  "{\"a\":1}"})
            QTest::newRow(value) << QByteArray(value);
        // An empty value stands for a row without the member at all.
        QTest::newRow("missing") << QByteArray();
    }
    void numbersOfARow()
    {
        QFETCH(QByteArray, value);
        const QByteArray body = value.isEmpty() ? QByteArray("[{\"m\":1}]") : "[{\"m\":1,\"n\":" + value + "}]";
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        QVERIFY(doc.isArray());
        // numberOf on the decoded value sets the answer, so the direct reading has to agree with
        // it on texts, null and lists too.
        const std::optional<double> expected = qm::models::numberOf(doc.array().at(0).toObject().value(QLatin1String("n")));
        for (const QStringList &indexed : {QStringList(), QStringList{"n"}}) {
            const std::optional<JsonRows> rows = JsonRows::scan(body, {}, indexed);
            QVERIFY(rows);
            QCOMPARE(rows->number(0, QLatin1String("n")), expected);
            QCOMPARE(rows->number(1, QLatin1String("n")), std::nullopt);
        }
    }

    // The first of several members that is there and not null, as a date is read from
    // its scheduled, else published, else created time.
    void firstOfSeveral_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QJsonValue>("first");
        QTest::addColumn<bool>("plain"); // a text written without escapes, or none
        // The order asked for decides, not the order written: "c" stands first in the row, but "a"
        // is chosen.
        QTest::newRow("the first") << QByteArray(R"({"c":"3","a":"1","b":"2"})") << QJsonValue("1") << true;
        QTest::newRow("the first null") << QByteArray(R"({"a":null,"c":"3","b":"2"})") << QJsonValue("2") << true;
        QTest::newRow("the first two missing") << QByteArray(R"({"x":{"a":"no"},"c":"3"})") << QJsonValue("3") << true;
        QTest::newRow("none") << QByteArray(R"({"a":null,"x":"y"})") << QJsonValue(QJsonValue::Undefined) << true;
        // Being there and not null is enough to be chosen, even for a number; it just can't be
        // given as raw text.
        QTest::newRow("a number") << QByteArray(R"({"b":12})") << QJsonValue(12) << false;
        QTest::newRow("an escaped text") << QByteArray("{\"c\":\"\\u0130zmir\"}") << QJsonValue(QStringLiteral("İzmir")) << false;
        // The keys need decoding to be recognised, but the chosen value is written plainly, so its
        // bytes can still be used.
        QTest::newRow("an escaped key") << QByteArray("{\"\\u0061\":null,\"\\u0062\":\"2\"}") << QJsonValue("2") << true;
        QTest::newRow("beyond ASCII") << QByteArray(R"({"b":"Iğdır"})") << QJsonValue(QStringLiteral("Iğdır")) << true;
        QTest::newRow("named twice: the last") << QByteArray(R"({"a":"old","c":"3","a":"new"})") << QJsonValue("new") << true;
    }
    void firstOfSeveral()
    {
        QFETCH(QByteArray, row);
        QFETCH(QJsonValue, first);
        QFETCH(bool, plain);
        // A row with none of the members goes first, so a mix-up of rows would show.
        const QByteArray body = "[{\"z\":1}," + row + ']';
        // Found by a pass over the row, or where the scan noted them.
        for (const QStringList &indexed : {QStringList(), QStringList{"c", "b", "a"}, QStringList{"a", "x"}}) {
            // The last set notes only "a" of the three, so "b" and "c" must be found without a
            // note.
            const JsonRows rows = *JsonRows::scan(body, {}, indexed);
            QCOMPARE(rows.firstOf(1, {QLatin1String("a"), QLatin1String("b"), QLatin1String("c")}), first);
            QCOMPARE(rows.firstText(1, {QLatin1String("a"), QLatin1String("b"), QLatin1String("c")}), qm::models::textOf(first));
            QVERIFY(rows.firstOf(0, {QLatin1String("a"), QLatin1String("b"), QLatin1String("c")}).isUndefined());
            // "z" is in none of the index sets and must still be found.
            QCOMPARE(rows.member(0, QLatin1String("z")), QJsonValue(1));
            // The same as the reply's bytes, where they need no decoding.
            const auto raw = rows.firstRawTexts({QLatin1String("a"), QLatin1String("b"), QLatin1String("c")});
            // One entry for each row, not for each member.
            QCOMPARE(raw.size(), size_t(2));
            // An empty text says that the row has none of the members; an entry without a value
            // says that the bytes can't be used as they stand.
            QVERIFY(raw[0] && raw[0]->isEmpty());
            QCOMPARE(raw[1].has_value(), plain);
            if (plain)
                QCOMPARE(QString::fromUtf8(*raw[1]), qm::models::textOf(first));
        }
    }

    // Two lists are the same when their rows are written the same, whatever is around them.
    void sameRows()
    {
        const auto rows = [](const char *body) { return *JsonRows::scan(QByteArray(body)); };
        QCOMPARE(rows(R"({"ok":true,"data":[{"a":1}],"served":"1"})"), rows(R"({"ok":true,"data":[{"a":1}],"served":"2"})"));
        QVERIFY(rows(R"({"ok":true,"data":[{"a":1}]})") != rows(R"({"ok":true,"data":[{"a":2}]})"));
        QVERIFY(rows(R"({"ok":true,"data":[{"a":1}]})") != rows(R"({"ok":true,"data":[{"a":1},{"a":1}]})"));
        // A default-made object equals a scanned empty list, so comparing needs no special case.
        QCOMPARE(JsonRows(), rows(R"({"ok":true,"data":[]})"));
        const QList<QJsonObject> list{QJsonObject{{"a", 1}}, QJsonObject{{"b", QJsonArray{1, 2}}}};
        QCOMPARE(JsonRows::of(list).toList(), list);
    }
};

QM_TEST_GUILESS_MAIN(JsonRowsTest)
#include "json_rows_test.moc"
