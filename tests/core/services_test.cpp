/*
 * Checks three process-wide services through their static functions: event delivery, stored
 * preferences and the choice of the service's base address. Emitted events reach listeners later,
 * from the event loop, so the event test lets the loop run before it looks at what arrived. The
 * preference tests share one global store: each installs the one it needs first, and those that
 * open a file in a temporary directory put nullptr back at the end. The address tests need
 * neither.
 */
#include "test_main.h"
#include "core/env.h"
#include "core/events.h"
#include "core/prefs.h"
#include "task_wait.h"
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using qm::AppEvent;
using qm::AppEvents;
using qm::Prefs;

class ServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsArriveLaterInOrderAndOnlyToListeners()
    {
        AppEvents::emit(AppEvent::readOnly); // nobody listens: lost
        QObject context;
        QList<AppEvent> seen;
        AppEvents::stream(&context, [&](AppEvent e) { seen << e; });
        AppEvents::emit(AppEvent::sessionExpired);
        AppEvents::emit(AppEvent::deletionPending);
        AppEvents::emit(AppEvent::readOnly);
        QVERIFY(seen.isEmpty()); // not within the emitting turn
        // QTRY_COMPARE runs the event loop until the queued events are in. Their order is that of
        // the emit calls, and the readOnly from before stream() is missing.
        QTRY_COMPARE(seen, (QList<AppEvent>{AppEvent::sessionExpired, AppEvent::deletionPending, AppEvent::readOnly}));

        // A listener that started later sees only what came after it; a gone one nothing.
        QList<AppEvent> late;
        {
            QObject shortLived;
            AppEvents::stream(&shortLived, [&](AppEvent e) { late << e; });
            // The event is emitted while its context lives, but delivery waits for the event loop,
            // and by then shortLived is destroyed: late stays empty.
            AppEvents::emit(AppEvent::readOnly);
        }
        qmtest::expectNothingFor(20);
        QVERIFY(late.isEmpty());
        // Three from before and the one emitted in the block: the older listener goes on
        // receiving.
        QCOMPARE(seen.size(), 4);
    }

    void prefsWithoutStoreReadUnsetAndDropWrites()
    {
        Prefs::initWith(nullptr);
        qmtest::wait(Prefs::set("qm.lang", QStringLiteral("en")));
        QCOMPARE(Prefs::get("qm.lang"), std::nullopt);
        QCOMPARE(Prefs::getJson("qm.mobileConfig", QJsonValue::Object), std::nullopt);
    }

    void prefsJson_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("found");
        QTest::newRow("map") << R"({"maintenance":true})" << int(QJsonValue::Object) << true;
        QTest::newRow("not json") << "{maintenance" << int(QJsonValue::Object) << false;
        QTest::newRow("list where a map is wanted") << "[1,2]" << int(QJsonValue::Object) << false;
        QTest::newRow("scalar text") << R"("tr")" << int(QJsonValue::String) << true;
        // Between brackets "1,2" would parse as a list, but alone it is no JSON value: the stored
        // text has to hold exactly one.
        QTest::newRow("two values") << "1,2" << int(QJsonValue::Double) << false;
        QTest::newRow("empty") << "" << int(QJsonValue::Object) << false;
    }
    void prefsJson()
    {
        QFETCH(QString, stored);
        QFETCH(int, wanted);
        QFETCH(bool, found);
        QTemporaryDir dir;
        Prefs::initWith(std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        qmtest::wait(Prefs::set("qm.mobileConfig", stored));
        QCOMPARE(Prefs::getJson("qm.mobileConfig", QJsonValue::Type(wanted)).has_value(), found);
        // The store is global and would otherwise outlive dir, whose destructor removes the file
        // under it.
        Prefs::initWith(nullptr);
    }

    void prefsRoundTripAndRemove()
    {
        QTemporaryDir dir;
        Prefs::initWith(std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        qmtest::wait(Prefs::setJson("qm.mobileConfig", QJsonObject{{"minVersion", "1.2.0"}}));
        QCOMPARE(Prefs::getJson("qm.mobileConfig", QJsonValue::Object)->toObject().value("minVersion").toString(), QStringLiteral("1.2.0"));
        // nullopt removes the key, so get() then reports it as unset and not as an empty text.
        qmtest::wait(Prefs::set("qm.mobileConfig", std::nullopt));
        QCOMPARE(Prefs::get("qm.mobileConfig"), std::nullopt);
        // The file survives a reopen: another store on the same file reads the value.
        qmtest::wait(Prefs::set("qm.theme", QStringLiteral("dark")));
        QSettings again(dir.filePath("prefs.ini"), QSettings::IniFormat);
        QCOMPARE(again.value("qm.theme").toString(), QStringLiteral("dark"));
        Prefs::initWith(nullptr);
    }

    void serviceOverride_data()
    {
        QTest::addColumn<QString>("text");
        // Empty: the override is refused.
        QTest::addColumn<QString>("accepted");
        QTest::newRow("https any host") << "https://staging.example.org/"
                                        << "https://staging.example.org";
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8787"
                                          << "http://127.0.0.1:8787";
        QTest::newRow("http loopback range") << "http://127.0.0.2:9000//"
                                             << "http://127.0.0.2:9000";
        QTest::newRow("http localhost") << "http://localhost:8787"
                                        << "http://localhost:8787";
        QTest::newRow("http v6 loopback") << "http://[::1]:8787"
                                          << "http://[::1]:8787";
        QTest::newRow("http other host") << "http://192.168.1.5:8787"
                                         << "";
        // The text begins like a loopback address, but the host is the whole name, so comparing
        // prefixes would let it through.
        QTest::newRow("http lookalike") << "http://127.0.0.1.evil.example"
                                        << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1"
                             << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("garbage") << "not a url"
                                 << "";
        QTest::newRow("user info") << "http://user@127.0.0.1:8787"
                                   << "";
        // The API path is appended to the text: after "?" or "#" it would be no path.
        QTest::newRow("query") << "https://h?"
                               << "";
        QTest::newRow("fragment") << "http://127.0.0.1:8787/#x"
                                  << "";
        QTest::newRow("base path") << "https://h.example/base/"
                                   << "https://h.example/base";
    }
    void serviceOverride()
    {
        QFETCH(QString, text);
        QFETCH(QString, accepted);
        QCOMPARE(qm::Env::acceptedOverride(text), accepted);
    }

    void builtInBaseHasNoTrailingSlash()
    {
        // A variable set in the environment of the run stops the test here, before the built-in
        // address is compared.
        QVERIFY(qEnvironmentVariableIsEmpty("QUILLMOR_SERVICE_URL"));
        QCOMPARE(qm::Env::apiBaseUrl(), QStringLiteral("https://") + qm::Env::serviceHost());
        // With the equality above this excludes a trailing slash: nothing follows the host, and
        // the host ends in ".example".
        QVERIFY(qm::Env::serviceHost().endsWith(".example"));
    }
};

QM_TEST_GUILESS_MAIN(ServicesTest)
#include "services_test.moc"
