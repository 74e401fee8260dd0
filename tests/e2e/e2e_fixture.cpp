#include "e2e_fixture.h"
#include "standin/server.h"
#include <QProcess>

bool E2ETest::startService()
{
    m_service = std::make_unique<StandinThread>();
    m_standin = m_service->server();
    m_origin = m_service->origin();
    return !m_origin.isEmpty();
}

void E2ETest::stopService()
{
    m_run.reset();
    m_service.reset();
    // The pointer was obtained from m_service, so it must not outlast it.
    m_standin = nullptr;
}

QString storedSession()
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), QStringLiteral("qm.auth")});
    // A timeout, a crash and a non-zero exit all count as no session.
    if (!lookup.waitForFinished(5000) || lookup.exitStatus() != QProcess::NormalExit || lookup.exitCode() != 0)
        return {};
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

void forgetSession()
{
    QProcess::execute(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("user"), QStringLiteral("qm.auth")});
}
