// Ids in request paths: each goes in as one percent-encoded segment, and a path with an
// empty or dot segment is never sent (checked against the stand-in's request log).
#include "test_main.h"
#include "core/api/client.h"
#include "core/api/path_segment.h"
#include "service_fixture.h"

using qm::Api;
using qm::ApiError;

class RequestPathsTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init() { fx.reset(); }

    void idsGoInAsOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sent"); // empty: nothing goes out
        // Rows give the whole logged path, with the prefix the client puts before the one handed
        // to Api::post.
        const QString base = QStringLiteral("/api/mobile/v1/notifications/");
        QTest::newRow("hexadecimal") << "0123abcd" << base + "0123abcd/read";
        QTest::newRow("slash") << "a/b" << base + "a%2Fb/read";
        QTest::newRow("query and fragment") << "x y?z#w" << base + "x%20y%3Fz%23w/read";
        // The percent sign is encoded too, so the literal id %2e%2e goes out as %252e%252e and
        // decodes once to itself, not to a dot segment.
        QTest::newRow("encoded dots") << "%2e%2e" << base + "%252e%252e/read";
        QTest::newRow("dots inside") << "a..b" << base + "a..b/read";
        QTest::newRow("not ASCII") << QString::fromUtf8("çağ") << base + "%C3%A7a%C4%9F/read";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dots") << ".."
                              << "";
    }
    void idsGoInAsOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, sent);
        fx.server->clearLog();
        bool refused = false;
        try {
            qmtest::wait(Api::post(QStringLiteral("notifications/") + qm::api::pathSegment(id) + QStringLiteral("/read")));
        } catch (const ApiError &e) {
            refused = e.status == 0;
        }
        const auto log = fx.server->log();
        if (sent.isEmpty()) {
            QVERIFY(refused);
            QCOMPARE(log.size(), 0);
        } else {
            QCOMPARE(log.size(), 1);
            QCOMPARE(log.first().path, sent);
        }
    }

    void pathsWithAnEmptySegmentAreNotSent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty id") << "social/posts//approve";
        QTest::newRow("trailing slash") << "me/sessions/";
        QTest::newRow("dot segment") << "sites/./crawl";
        // Both spellings of the escape decode to dots. The path is handed over as it is, without
        // pathSegment, so an encoded ".." has to be recognised in the path itself.
        QTest::newRow("encoded dot segment") << "sites/%2E%2e/crawl";
    }
    void pathsWithAnEmptySegmentAreNotSent()
    {
        QFETCH(QString, path);
        fx.server->clearLog();
        QVERIFY_THROWS_EXCEPTION(ApiError, qmtest::wait(Api::post(path)));
        // The exception alone would also fit a request that went out and failed; the empty log
        // rules that out.
        QCOMPARE(fx.server->log().size(), 0);
    }
};

QM_TEST_MAIN(RequestPathsTest)
#include "request_paths_test.moc"
