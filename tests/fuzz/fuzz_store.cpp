// What the program reads back from the user's stores at start: the session in secure
// storage, the preference values, and the service address override.
#include "app/config_gate.h"
#include "core/api/models_account.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "core/theme.h"
#include "features/assistant/assistant_controller.h"
#include "fuzz_targets.h"
#include "view_calls.h"
#include <engine/engine.h>
#include <engine/messenger.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>

namespace qmfuzz {

namespace {

// The platform side of secure storage: one entry, and whether it was deleted.
struct Keychain {
    // Empty means nothing is stored, and a read then answers with a null QVariant.
    std::optional<QString> entry;
    // Set by the "delete" call and cleared again in hydrate(), so it tells what happened since the
    // last entry was planted.
    bool deleted = false;
};

// Sets up the process-wide surroundings on the first call and returns the same entry each time.
// Besides the fake storage this creates the provider container, so code that needs appContainer
// must call it first.
Keychain &keychain()
{
    static Keychain k;
    static const bool installed = [] {
        // Static because the context keeps a pointer to it and the handler is registered on its
        // messenger; both are used long after this lambda returns.
        static engine::Engine engine{engine::EngineProject{}};
        qm::EngineContext::set(&engine);
        // Answers on the platform side in place of real storage. Methods other than the three
        // below fall through to a null reply.
        engine.messenger()->setHandler(QStringLiteral("quillmor/secure_storage"), engine::Side::Platform,
                                       [](const QString &method, const QVariant &args) -> QCoro::Task<QVariant> {
                                           const QVariantMap a = args.toMap();
                                           if (method == QLatin1String("read"))
                                               co_return k.entry ? QVariant(*k.entry) : QVariant();
                                           if (method == QLatin1String("write"))
                                               k.entry = a.value(QStringLiteral("value")).toString();
                                           if (method == QLatin1String("delete")) {
                                               k.entry.reset();
                                               k.deleted = true;
                                           }
                                           co_return QVariant();
                                       });
        // Built after the engine context is set; assistantRecord() reads its provider through this
        // container.
        qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy);
        return true;
    }();
    (void)installed;
    return k;
}

// Reads the entry as a start does; the text of the state it restored, or none when it
// restored nothing.
std::optional<QByteArray> hydrate(const QString &text)
{
    qm::AuthStore &store = qm::AuthStore::instance();
    store.clear();
    // Waits for the work that clear() started before the new entry is planted, so that a late
    // write or delete cannot hit it or set the deleted flag.
    QCoro::waitFor(store.settled());
    Keychain &k = keychain();
    k.entry = text;
    k.deleted = false;
    QCoro::waitFor(store.hydrate());
    // A restored session is recognised by the status "loading"; any other status counts as nothing
    // restored.
    if (store.value().status != qm::AuthStatus::loading)
        return std::nullopt;
    return store.value().toJsonText();
}

// The preference store of this process: an INI file in its private home.
void setPreference(const QString &key, const QString &value)
{
    // Opened once per process, so values stay in the store between inputs. Each check therefore
    // writes its own key before it reads.
    static const bool opened = [] {
        qm::Prefs::initWith(std::make_unique<QSettings>(QDir::home().filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        return true;
    }();
    (void)opened;
    // Waits for the write to finish, so the caller's next read sees this value.
    QCoro::waitFor(qm::Prefs::set(key, value));
}

void mobileConfig(const QString &text)
{
    setPreference(QStringLiteral("qm.mobileConfig"), text);
    const auto cached = qm::config_gate::cachedMobileConfig();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Holds in both directions: "{}" must give a configuration, while "[1]" and broken text must
    // give none.
    require(cached.has_value() == doc.isObject(), "prefs", QStringLiteral("a cached configuration from no JSON map"));
    const qm::config_gate::Outcome outcome = qm::config_gate::decide(cached, false, false, QStringLiteral("1.3.2"));
    // Without a cached configuration the decision has to be the page, so damaged text cannot block
    // the start.
    require(cached || outcome == qm::config_gate::Outcome::page, "prefs", QStringLiteral("no configuration held the window"));
    if (cached)
        callAllViews(*cached);
}

void assistantRecord(const QString &text)
{
    // Signed out, the chat is the one of "no organisation".
    keychain();
    setPreference(QStringLiteral("qm.assistant.-"), text);
    // Drops the state built for an earlier input; the read below then builds it from the text just
    // stored.
    qm::providers::appContainer->invalidate(qm::assistant_controller::assistantProvider);
    const qm::AssistantState s = qm::providers::appContainer->read(qm::assistant_controller::assistantProvider).value();
    // Whatever the record says, the engine must come out as one of these two names.
    require(s.engine == QLatin1String("server") || s.engine == QLatin1String("claude"), "prefs",
            QStringLiteral("the engine \"%1\"").arg(s.engine));
    require(!s.busy, "prefs", QStringLiteral("a stored chat that starts busy"));
}

void theme(const QString &text)
{
    setPreference(QStringLiteral("qm.theme"), text);
    const qm::AppThemeMode mode = qm::ThemeModeController::fromPreference();
    // The match is exact: "light" and "system" stand for themselves, while "Light", an empty text
    // or anything else expects dark.
    const qm::AppThemeMode expected = text == QLatin1String("light") ? qm::AppThemeMode::light
        : text == QLatin1String("system")                            ? qm::AppThemeMode::system
                                                                     : qm::AppThemeMode::dark;
    require(mode == expected, "prefs", QStringLiteral("the theme \"%1\"").arg(text));
}

void language(const QString &text)
{
    setPreference(QStringLiteral("qm.lang"), text);
    const QString code = QCoro::waitFor(qm::I18n::init());
    // Only a known code names a bundle file.
    require(qm::i18n::isLocale(code) && code == qm::I18n::current(), "prefs", QStringLiteral("the language \"%1\"").arg(code));
    // A known code must be kept as chosen. For an unknown text it is left open which known code is
    // used instead.
    require(code == text || !qm::i18n::isLocale(text), "prefs", QStringLiteral("the choice \"%1\" not kept").arg(text));
}

} // namespace

void session(QByteArrayView data)
{
    const QString text = QString::fromUtf8(data);
    const std::optional<QByteArray> restored = hydrate(text);
    // Parses the converted text and not the raw bytes: fromUtf8 replaces invalid sequences, and
    // both sides must judge the same characters.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        require(!restored && keychain().deleted, "session", QStringLiteral("a damaged entry was kept"));
        return;
    }
    if (!restored) {
        // Refused only for a value of the wrong type, and then deleted.
        require(keychain().deleted, "session", QStringLiteral("an unusable entry was kept"));
        return;
    }
    require(!keychain().deleted, "session", QStringLiteral("a usable entry was deleted"));
    // Read before the second hydrate() below, which clears and refills this same store.
    const qm::AuthState &s = qm::AuthStore::instance().value();
    const QJsonValue token = doc.object().value(QStringLiteral("token"));
    // A string must come back unchanged; a missing token or one of another type must leave the
    // state without one.
    require(token.isString() ? s.token == token.toString() : !s.token, "session", QStringLiteral("the token was not restored as stored"));
    // What was restored is stored the same way again.
    require(hydrate(QString::fromUtf8(*restored)) == restored, "session", QStringLiteral("the restored session reads back otherwise"));
}

void prefs(QByteArrayView data)
{
    // The first byte chooses the preference.
    if (data.isEmpty())
        return;
    const QString text = QString::fromUtf8(data.sliced(1));
    // A first byte of 6 leaves 2 and picks the theme. An input of one byte tests the chosen
    // preference with an empty text.
    switch (static_cast<unsigned char>(data.front()) % 4) {
    case 0: mobileConfig(text); break;
    case 1: assistantRecord(text); break;
    case 2: theme(text); break;
    default: language(text); break;
    }
}

void serviceUrl(QByteArrayView data)
{
    const QString text = QString::fromUtf8(data);
    // An empty result means the override was refused, and there is nothing further to check.
    const QString accepted = qm::Env::acceptedOverride(text);
    if (accepted.isEmpty())
        return;
    // The API path is appended with its own leading slash, so one at the end here would double it.
    require(!accepted.endsWith(QLatin1Char('/')), "service_url", QStringLiteral("\"%1\" ends with \"/\"").arg(accepted));
    // Requests go to the origin that was accepted: https, or http to this machine.
    const QUrl origin(accepted);
    // Joined as text and parsed afresh, so a part of the accepted text that changes the meaning of
    // what follows shows up in the checks below.
    const QUrl request(accepted + QStringLiteral("/api/mobile/v1/") + QStringLiteral("sites/x"));
    require(request.isValid(), "service_url", QStringLiteral("\"%1\" gives an invalid address").arg(accepted));
    // A port that is not written reads as -1 on both sides, so default ports compare equal.
    require(request.scheme() == origin.scheme() && request.host() == origin.host() && request.port() == origin.port()
                && request.userInfo().isEmpty(),
            "service_url", QStringLiteral("\"%1\" sends requests to %2").arg(accepted, request.toString()));
    const QString scheme = request.scheme().toLower();
    // A host name does not parse as an address and gives a null one, which is not loopback; over
    // http a name thus passes only as "localhost".
    const QHostAddress address(request.host());
    require(scheme == QLatin1String("https")
                || (scheme == QLatin1String("http")
                    && (request.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())),
            "service_url", QStringLiteral("\"%1\" sends the token in the clear to %2").arg(accepted, request.host()));
    // An accepted text with a query or fragment would swallow the appended path, and the request's
    // path would then lack this ending.
    require(request.path().endsWith(QLatin1String("/api/mobile/v1/sites/x")), "service_url",
            QStringLiteral("\"%1\" loses the API path: %2").arg(accepted, request.toString()));
}

} // namespace qmfuzz
