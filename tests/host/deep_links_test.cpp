#include "test_main.h"
#include "task_wait.h"
#include <deep_links_plugin.h>
#include <engine/engine.h>
#include <engine/messenger.h>
#include <engine/method_channel.h>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTest>
#include <future>

using engine::Side;

namespace {
QStringList *g_received = nullptr;

QCoro::Task<QVariant> onModuleSide(QString method, QVariant args)
{
    if (method == QLatin1String("onLink"))
        *g_received << args.toMap().value("url").toString();
    co_return QVariant();
}

// The second start runs its forwarding (which blocks) off the event loop that serves it.
bool forwardFromAnotherThread(const QStringList &args)
{
    auto result = std::async(std::launch::async, [args] { return deep_links::forwardToRunningInstance(args, 3000); });
    if (!qmtest::spinUntil([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000))
        return false;
    return result.get();
}
} // namespace

class DeepLinksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkArguments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("isLink");
        QTest::newRow("scheme") << "quillmor://sites/3" << true;
        QTest::newRow("scheme upper") << "QUILLMOR://sites/3" << true;
        QTest::newRow("https") << "https://app.quillmor.example/sites/3" << true;
        QTest::newRow("option") << "--verbose" << false;
        QTest::newRow("file") << "/home/u/notes.txt" << false;
    }
    void linkArguments()
    {
        QFETCH(QString, argument);
        QFETCH(bool, isLink);
        QCOMPARE(deep_links::isLink(argument), isLink);
    }

    void aSecondStartHandsItsLinkToTheRunningOne()
    {
        QStringList received;
        g_received = &received;
        // Nothing runs yet: the second start has nobody to hand the link to.
        QVERIFY(!forwardFromAnotherThread({"quillmor://sites/1"}));

        engine::Engine eng{engine::EngineProject{}};
        RegisterDeepLinksPlugin(eng.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        eng.messenger()->setHandler(QStringLiteral("quillmor/deep_links"), Side::App, &onModuleSide);

        // A start without a link, or with something else, forwards nothing.
        QVERIFY(!forwardFromAnotherThread({}));
        QVERIFY(!forwardFromAnotherThread({"--verbose"}));

        // Links that come before the module listens are kept for it, in order.
        QVERIFY(forwardFromAnotherThread({"quillmor://sites/1"}));
        QVERIFY(forwardFromAnotherThread({"https://app.quillmor.example/todo"}));
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
        engine::MethodChannel links(QStringLiteral("quillmor/deep_links"), eng.messenger());
        QCOMPARE(qmtest::wait(links.invoke("getInitialLink")), QVariant());
        QTRY_COMPARE(received, (QStringList{"quillmor://sites/1", "https://app.quillmor.example/todo"}));

        // Later links arrive as events straight away.
        QVERIFY(forwardFromAnotherThread({"quillmor://notifications"}));
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.last(), QStringLiteral("quillmor://notifications"));
    }

    // Any local program of the user may connect: a message past 8 KB and a connection past
    // 5 s are dropped, and the link hand-over still works afterwards.
    void peersThatSendTooMuchOrTooSlowlyAreDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("within"); // ms until the connection must be closed
        const QByteArray link = "quillmor://sites/0123abcd";
        const QByteArray longest = link + "?" + QByteArray(deep_links::kMaxMessage - link.size() - 1, 'a');
        QTest::newRow("a link") << link + "\n" << true << 0;
        QTest::newRow("8 KB line") << longest + "\n" << true << 0;
        QTest::newRow("one byte more") << longest + "a\n" << false << 2000;
        QTest::newRow("64 MB without a line break") << QByteArray(64 * 1024 * 1024, 'x') << false << 2000;
        QTest::newRow("slow peer") << QByteArray("quillmor://si") << false << deep_links::kConnectionTime + 2000;
    }
    void peersThatSendTooMuchOrTooSlowlyAreDropped()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, taken);
        QFETCH(int, within);
        QStringList received;
        g_received = &received;
        engine::Engine eng{engine::EngineProject{}};
        RegisterDeepLinksPlugin(eng.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        eng.messenger()->setHandler(QStringLiteral("quillmor/deep_links"), Side::App, &onModuleSide);
        engine::MethodChannel links(QStringLiteral("quillmor/deep_links"), eng.messenger());
        QCOMPARE(qmtest::wait(links.invoke("getInitialLink")), QVariant());

        QLocalSocket peer;
        peer.connectToServer(deep_links::serverName());
        QVERIFY(peer.waitForConnected(2000));
        QElapsedTimer clock;
        clock.start();
        peer.write(sent);
        QByteArray answer;
        bool closed = false;
        connect(&peer, &QLocalSocket::readyRead, &peer, [&] { answer += peer.readAll(); });
        connect(&peer, &QLocalSocket::disconnected, &peer, [&] { closed = true; });
        if (taken) {
            QVERIFY(qmtest::spinUntil([&] { return answer.startsWith("ok"); }, 3000));
            QVERIFY(qmtest::spinUntil([&] { return received.size() == 1; }, 3000));
            QCOMPARE(received.first().toUtf8(), sent.trimmed());
            return;
        }
        QVERIFY(qmtest::spinUntil([&] { return closed || peer.state() == QLocalSocket::UnconnectedState; }, within));
        if (sent.size() < 100) // the slow peer: dropped at the limit, not before
            // The program timed the connection from its accept, a little before this clock.
            QVERIFY2(clock.elapsed() >= deep_links::kConnectionTime - 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!answer.startsWith("ok"));
        QVERIFY(received.isEmpty());
        // The hand-over still works for the next start.
        QVERIFY(forwardFromAnotherThread({"quillmor://notifications"}));
        QVERIFY(qmtest::spinUntil([&] { return received == QStringList{"quillmor://notifications"}; }, 3000));
    }
};

QM_TEST_MAIN(DeepLinksTest)
#include "deep_links_test.moc"
