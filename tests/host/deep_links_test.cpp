#include "test_main.h"
#include "task_wait.h"
#include <engine/engine.h>
#include <engine/messenger.h>
#include <engine/method_channel.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <cstring>
#include <deep_links_plugin.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using engine::Side;

namespace {
QStringList *g_received = nullptr;

QCoro::Task<QVariant> onModuleSide(QString method, QVariant args)
{
    if (method == QLatin1String("onLink"))
        *g_received << args.toMap().value("url").toString();
    co_return QVariant();
}

// The second start runs its hand-over (which blocks) off the event loop that serves it.
deep_links::HandOver handOverFromAnotherThread(const QString &link)
{
    auto result = std::async(std::launch::async, [link] { return deep_links::handOver(link, 3000); });
    if (!qmtest::spinUntil([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000))
        return deep_links::HandOver::notTaken;
    return result.get();
}

bool forwardFromAnotherThread(const QString &link) { return handOverFromAnotherThread(link) == deep_links::HandOver::taken; }

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What a program that ended without closing its socket leaves: the file, nobody behind it.
bool leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof(address.sun_path) - 1));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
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
        QCOMPARE(handOverFromAnotherThread("quillmor://sites/1"), deep_links::HandOver::nobodyListens);

        engine::Engine eng{engine::EngineProject{}};
        RegisterDeepLinksPlugin(eng.registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
        eng.messenger()->setHandler(QStringLiteral("quillmor/deep_links"), Side::App, &onModuleSide);

        // A start without a link, or with something else, forwards nothing.
        QCOMPARE(deep_links::begin({}).outcome, deep_links::Start::Outcome::run);
        QCOMPARE(deep_links::begin({"--verbose"}).outcome, deep_links::Start::Outcome::run);

        // Links that come before the module listens are kept for it, in order.
        QVERIFY(forwardFromAnotherThread("quillmor://sites/1"));
        QVERIFY(forwardFromAnotherThread("https://app.quillmor.example/todo"));
        qmtest::expectNothingFor(50);
        QVERIFY(received.isEmpty());
        engine::MethodChannel links(QStringLiteral("quillmor/deep_links"), eng.messenger());
        QCOMPARE(qmtest::wait(links.invoke("getInitialLink")), QVariant());
        QTRY_COMPARE(received, (QStringList{"quillmor://sites/1", "https://app.quillmor.example/todo"}));

        // Later links arrive as events straight away.
        QVERIFY(forwardFromAnotherThread("quillmor://notifications"));
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.last(), QStringLiteral("quillmor://notifications"));
    }

    // A program listens on the socket only when nobody answers on it: a live program keeps
    // its socket (the same file), a dead one's socket file is replaced.
    void theSocketIsTakenOnlyFromNobody()
    {
        const QString name = deep_links::serverName();
        {
            QLocalServer other;
            other.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(other.listen(name));
            const ino_t live = inodeOf(name);
            QVERIFY(live != 0);
            QVERIFY(!deep_links::claimSocket());
            QCOMPARE(inodeOf(name), live);
        }
        QVERIFY(!QFile::exists(name));
        QVERIFY(leaveDeadSocket(name));
        const ino_t dead = inodeOf(name);
        std::unique_ptr<QLocalServer> mine(deep_links::claimSocket());
        QVERIFY(mine);
        QVERIFY(mine->isListening());
        QVERIFY(inodeOf(name) != dead);
        QCOMPARE(deep_links::claimSocket(), mine.get());
    }

    // A link past the limit could never be handed over: the start refuses it itself,
    // without listening on the socket.
    void aLinkPastTheLimitIsRefusedByTheStart()
    {
        const QString link = QStringLiteral("quillmor://sites/0123abcd?") + QString(9 * 1024, QLatin1Char('a'));
        const deep_links::Start start = deep_links::begin({link});
        QCOMPARE(start.outcome, deep_links::Start::Outcome::refused);
        QVERIFY(!start.reason.isEmpty());
        QVERIFY(!start.reason.contains(QLatin1String("aaaa")));
        QVERIFY(!QFile::exists(deep_links::serverName()));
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
        // Each bad byte would decode to three: a line under the cap, a link over it.
        QTest::newRow("a line that is not UTF-8") << link + QByteArray(3000, '\xff') + "\n" << false << deep_links::kConnectionTime + 2000;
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
        QVERIFY(forwardFromAnotherThread("quillmor://notifications"));
        QVERIFY(qmtest::spinUntil([&] { return received == QStringList{"quillmor://notifications"}; }, 3000));
    }
};

QM_TEST_MAIN(DeepLinksTest)
#include "deep_links_test.moc"
