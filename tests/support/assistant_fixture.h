#pragma once
// What the assistant tests share: the stand-in, a signed-in owner of "org_anatolia" (also a
// viewer of "org_bosphorus"), a private preference file, the real bundles in English, a
// themed root view for the page and a fake Claude Code on PATH.
#include "core/auth/session.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "desktop/cli_bridge.h"
#include "fake_claude.h"
#include "features/assistant/assistant_controller.h"
#include "screen_fixture.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

namespace qmtest {

inline qm::AssistantController &assistant() { return qm::providers::appContainer->notifier(qm::assistant_controller::assistantProvider); }

inline const qm::AssistantState &assistantState() { return assistant().state(); }

// Until the running turn has ended.
inline void waitIdle(int timeoutMs = 10000)
{
    QVERIFY2(spinUntil([] { return !assistantState().busy; }, timeoutMs), "the turn did not end");
}

inline QString text(const char *key, const qm::i18n::Params &params = {}) { return qm::i18n::tr(QString::fromLatin1(key), params); }

inline QJsonObject storedChat(const QString &org)
{
    return qm::Prefs::getJson(QStringLiteral("qm.assistant.") + org, QJsonValue::Object).value_or(QJsonValue()).toObject();
}

inline void storeChat(const QString &org, const QJsonObject &record)
{
    wait(qm::Prefs::setJson(QStringLiteral("qm.assistant.") + org, record));
}

// Lines of an assistant stream, each ending in "\n".
inline QList<QByteArray> ndjson(const QList<QJsonObject> &events)
{
    QList<QByteArray> out;
    for (const QJsonObject &e : events)
        out << QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n';
    return out;
}

struct AssistantFixture {
    ScreenFixture screen;
    ServiceFixture &service = screen.service;
    FakeClaude claude;
    QTemporaryDir dir;

    void start()
    {
        claude.install(false);
        screen.start(QStringLiteral("en"));
        service.server->setStreamStepDelay(5);
    }

    // Signed in to org_anatolia with a fresh preference file and no scripts; Claude Code
    // present or not.
    void reset(bool withClaude = false)
    {
        screen.reset();
        service.server->setStreamStepDelay(5);
        claude.reset();
        claude.setPresent(withClaude);
        qm::Prefs::initWith(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_prefsFiles)), QSettings::IniFormat));
        wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        wait(qm::CliBridge::claudeAvailable(true));
        // A rebuild reads the new preference file's record.
        wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        wait(qm::session::switchOrg(QStringLiteral("org_anatolia")));
        service.server->clearLog();
    }

private:
    int m_prefsFiles = 0;
};

} // namespace qmtest
