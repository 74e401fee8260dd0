// The data-source strip's rules: when it shows, what it says and where its link goes.
#include "test_main.h"
#include "core/i18n.h"
#include "features/sites/data_source_banner.h"
#include "screen_fixture.h"
#include "ui/layout/tappable.h"
#include <QJsonDocument>

// Feeds status maps of the data source to the banner and checks which of four outcomes it picks:
// nothing, not connected, unverified or failing. Each row of rules_data gives the status as JSON
// text with the expected message key, code, link label and address, and rules() builds one banner
// from it. The outcome is read twice, from the banner's own shown() value and from the texts and
// the link that stand on screen. The fixture is started once and the rows share it.
class DataSourceBannerTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void rules_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("message"); // empty: nothing drawn
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        // An unconnected source links to the integrations page, a connected one that fails links
        // to the provider's own site.
        const QString dfs = qm::data_source::dfsAppUrl;
        const QString connect = QStringLiteral("https://app.quillmor.example/integrations?open=dataforseo");
        QTest::newRow("empty map") << QByteArray("{}") << QString() << QString() << QString() << QString();
        QTest::newRow("ok") << QByteArray(R"({"ok": true})") << QString() << QString() << QString() << QString();
        // A true "ok" ends the decision, so the other two members are not looked at even though
        // they describe a failure.
        QTest::newRow("ok wins over not connected")
            << QByteArray(R"({"ok": true, "connected": false, "code": 40104})") << QString() << QString() << QString() << QString();
        QTest::newRow("not ok, connected absent")
            << QByteArray(R"({"ok": false})") << "dataSource.notConnected" << QString() << "dataSource.connect" << connect;
        // Only the JSON boolean true counts as connected. The text "true" leads to the same result
        // as a missing member, and the code is then ignored.
        QTest::newRow("connected as text") << QByteArray(R"({"ok": false, "connected": "true", "code": 40104})")
                                           << "dataSource.notConnected" << QString() << "dataSource.connect" << connect;
        QTest::newRow("ok as text") << QByteArray(R"({"ok": "true", "connected": false})") << "dataSource.notConnected" << QString()
                                    << "dataSource.connect" << connect;
        QTest::newRow("unverified") << QByteArray(R"({"ok": false, "connected": true, "code": 40104})") << "dataSource.unverified"
                                    << QString() << "dataSource.openDfs" << dfs;
        // The special code is matched as a number only. As text, 40104 falls through to the
        // general failure and is shown like other codes.
        QTest::newRow("code as text") << QByteArray(R"({"ok": false, "connected": true, "code": "40104"})") << "dataSource.failing"
                                      << "40104"
                                      << "dataSource.openDfs" << dfs;
        // With "ok" absent the source still counts as failing, and the number 50000 reaches the
        // message as the text "50000".
        QTest::newRow("another code") << QByteArray(R"({"connected": true, "code": 50000})") << "dataSource.failing"
                                      << "50000"
                                      << "dataSource.openDfs" << dfs;
        // Without a code the message has no empty brackets.
        QTest::newRow("no code") << QByteArray(R"({"ok": false, "connected": true})") << "dataSource.failingNoCode" << QString()
                                 << "dataSource.openDfs" << dfs;
        // A code of one space counts as no code, just like null in the next row.
        QTest::newRow("empty code") << QByteArray(R"({"ok": false, "connected": true, "code": " "})") << "dataSource.failingNoCode"
                                    << QString() << "dataSource.openDfs" << dfs;
        QTest::newRow("code null") << QByteArray(R"({"ok": false, "connected": true, "code": null})") << "dataSource.failingNoCode"
                                   << QString() << "dataSource.openDfs" << dfs;
    }

    void rules()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, link);
        QFETCH(QString, url);
        const QJsonObject map = QJsonDocument::fromJson(status).object();
        auto *banner = fx.show(new qm::DataSourceBanner(map), {600, 200});
        qmtest::settle();
        const auto &shown = banner->shown();
        // This branch has to return, since there is no shown value to read below. Height 0 matters
        // as well as being hidden: the strip must take no room.
        if (message.isEmpty()) {
            QVERIFY(!shown);
            QVERIFY(!banner->isVisible());
            QCOMPARE(banner->height(), 0);
            return;
        }
        QVERIFY(shown);
        QCOMPARE(shown->message, message);
        QCOMPARE(shown->linkLabel, link);
        QCOMPARE(shown->url, url);
        // The code is a message parameter of the plain failing case alone, so the "code" column is
        // compared only there.
        if (message == QLatin1String("dataSource.failing"))
            QCOMPARE(shown->params, (qm::i18n::Params{{QStringLiteral("code"), code}}));
        // The strip shows the message and its link, and only the link reacts.
        const QStringList texts = qmtest::textsIn(banner);
        // The whole list is compared, so an extra text in the strip fails too.
        QCOMPARE(texts, (QStringList{qm::i18n::tr(message, shown->params), qm::i18n::tr(link)}));
        QVERIFY2(!texts.first().contains(QStringLiteral("()")) && !texts.first().contains(QStringLiteral(" )")), qPrintable(texts.first()));
        const auto taps = banner->findChildren<qm::ui::Tappable *>();
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps[0]->accessibleText(), qm::i18n::tr(link));
    }
};

QM_TEST_MAIN(DataSourceBannerTest)
#include "data_source_banner_test.moc"
