// What the program leaves in the user's home after a sign-in, a chat and connecting two AI
// tools: every file holds the user's data (a transcript, a key, the service's address),
// so every one is the owner's only, whatever the umask.
#include "test_main.h"
#include "assistant_fixture.h"
#include "desktop/ai_connect.h"
#include <QDirIterator>
#include <QScopeGuard>
#include <sys/stat.h>

using qm::AiClientId;
using qm::AiConnect;

class HomeFilesTest : public QObject {
    Q_OBJECT
    qmtest::AssistantFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void everyFileWrittenUnderHomeIsTheOwnersOnly()
    {
        const QString home = QDir::homePath();
        // Outside the program's reach, the fixture keeps its own files in the temporary folder.
        const QString scaffolding = QDir::tempPath() + QLatin1Char('/');
        QVERIFY(!home.isEmpty() && QDir(home).exists());
        const mode_t before = ::umask(022);
        auto restore = qScopeGuard([before] { ::umask(before); });

        fx.reset();
        fx.claude.setNpx(true);
        // The program's own preference store, as at start, then a sign-in and a chat.
        const QString prefs = QSettings(QSettings::IniFormat, QSettings::UserScope, "Tovrane", "Quillmor").fileName();
        QVERIFY(prefs.startsWith(home + QLatin1Char('/')) && !QFileInfo::exists(prefs));
        qmtest::wait(qm::Prefs::init());
        qmtest::wait(qm::session::signOut());
        qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        qmtest::wait(qmtest::assistant().loadConfig());
        qmtest::assistant().setEngine(QStringLiteral("server"));
        qmtest::assistant().send(QStringLiteral("How are my sites?"));
        qmtest::waitIdle();
        QCOMPARE(qmtest::storedChat(QStringLiteral("org_anatolia")).value("messages").toArray().size(), 2);
        // Two connects, each onto a file of the user's (so a backup is written too).
        const QString desktop = AiConnect::claudeDesktopConfig();
        const QString cursor = AiConnect::cursorConfig();
        for (const QString &file : {desktop, cursor}) {
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            f.write("{}\n");
        }
        qmtest::wait(AiConnect::connect(AiClientId::claudeDesktop, QStringLiteral("test-pc")));
        qmtest::wait(AiConnect::connect(AiClientId::cursor, QStringLiteral("test-pc")));
        qmtest::wait(AiConnect::connect(AiClientId::cursor, QStringLiteral("test-pc")));

        QStringList files;
        QStringList wide;
        QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(scaffolding))
                continue;
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            files << path;
            if (st.st_mode & 077)
                wide << QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path);
        }
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QLatin1Char('\n'))));
        for (const QString &expected : {prefs, desktop, desktop + ".quillmor-bak", cursor, cursor + ".quillmor-bak"})
            QVERIFY2(files.contains(expected), qPrintable(expected + QStringLiteral(" not among:\n") + files.join('\n')));
    }
};

QM_TEST_MAIN(HomeFilesTest)
#include "home_files_test.moc"
