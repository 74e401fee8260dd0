#include "features/assistant/assistant_controller.h"
#include "core/api/calls_assistant.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "desktop/cli_bridge.h"
#include "features/assistant/assistant_events.h"
#include <QJsonArray>
#include <QPointer>

namespace qm {

namespace {

const QString kArea = QStringLiteral("assistant");

QString pickModel(const AsConfig &config, const QString &current)
{
    for (const AsModel &m : config.models)
        if (m.id == current)
            return current;
    for (const AsModel &m : config.models)
        if (m.isDefault)
            return m.id;
    return config.models.isEmpty() ? QString() : config.models.first().id;
}

QJsonObject requestBody(const QList<AsMsg> &history, const QString &model, const std::optional<QJsonObject> &command)
{
    QJsonArray chat;
    for (const AsMsg &m : history)
        if (!m.error)
            chat.append(QJsonObject{{QStringLiteral("role"), m.role}, {QStringLiteral("content"), m.content}});
    QJsonObject body{{QStringLiteral("messages"), chat},
                     {QStringLiteral("model"), model.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(model)},
                     {QStringLiteral("locale"), I18n::current()}};
    if (command)
        body.insert(QStringLiteral("command"), *command);
    return body;
}

} // namespace

AssistantState AssistantController::build(state::Ref &ref)
{
    ++m_build;
    _org = ref.watch(store::orgIdProvider).valueOr(QStringLiteral("-"));
    ref.onDispose([this] {
        // First: the aborted request may end its turn right inside cancel().
        ++m_build;
        if (_handle)
            _handle->cancel();
    });
    // A long record is read as a long list reply is: one scan of its text, then each
    // message's members decoded alone, with no document of the whole record built. In an
    // envelope of its own, so that the record's members all read as its own; a record that is
    // no JSON map has no messages.
    const std::optional<QString> text = Prefs::get(_key());
    const std::optional<api::JsonRows::Lists> record = text
        ? api::JsonRows::scanEach("{\"ok\":true,\"data\":" + text->toUtf8() + '}', {QStringLiteral("messages")}, AsMsg::members())
        : std::nullopt;
    AssistantState s;
    const QJsonObject others = record ? record->others : QJsonObject();
    if (record) {
        const api::JsonRows &messages = record->rows.first();
        s.messages.reserve(messages.size());
        for (int i = 0; i < messages.size(); ++i)
            s.messages << AsMsg::fromRow(messages, i);
    }
    const QJsonValue model = others.value(QStringLiteral("model"));
    s.model = model.isString() ? model.toString() : QString();
    s.engine = others.value(QStringLiteral("engine")) == QJsonValue(QStringLiteral("server")) ? QStringLiteral("server")
                                                                                              : QStringLiteral("claude");
    return s;
}

QString AssistantController::_key() const { return QStringLiteral("qm.assistant.") + _org; }

QCoro::Task<> AssistantController::loadConfig()
{
    QPointer<AssistantController> self(this);
    const quint64 build = m_build;
    const bool available = co_await CliBridge::claudeAvailable();
    if (!self || m_build != build)
        co_return;
    const QString engine = available ? state().engine : QStringLiteral("server");
    setState(state().copyWith({.engine = engine, .claudeAvailable = available}));
    if (state().config)
        co_return;
    try {
        const QJsonObject reply = co_await api::assistantConfig();
        if (!self || m_build != build || state().config)
            co_return;
        AsConfig config = AsConfig::fromJson(reply);
        const QString model = pickModel(config, state().model);
        setState(state().copyWith({.config = std::move(config), .model = model}));
    } catch (...) {
        // Left without configuration; the next call asks again.
    }
}

void AssistantController::send(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || state().busy)
        return;
    QList<AsMsg> list = state().messages;
    list << AsMsg::user(trimmed);
    async::detach(_run(list, list, std::nullopt), kArea);
}

void AssistantController::command(const QString &name)
{
    if (state().busy)
        return;
    const QString domain = state().chosenSite().value_or(AsSite{}).domain;
    QString text = i18n::tr(QStringLiteral("assistant.commands.") + name);
    if (!domain.isEmpty())
        text += QStringLiteral(" · ") + domain;
    const QList<AsMsg> history = state().messages;
    QList<AsMsg> list = history;
    list << AsMsg::user(text);
    const QJsonObject args{{QStringLiteral("site"), domain}, {QStringLiteral("language"), I18n::current()}};
    const QJsonObject cmd{{QStringLiteral("name"), name}, {QStringLiteral("args"), args}};
    async::detach(_run(history, list, cmd), kArea);
}

QCoro::Task<> AssistantController::_run(QList<AsMsg> history, QList<AsMsg> messages, std::optional<QJsonObject> command)
{
    QPointer<AssistantController> self(this);
    const quint64 build = m_build;
    const CancelHandle handle;
    _handle = handle;
    setState(state().copyWith({.messages = std::move(messages), .busy = true, .steps = QStringList()}));
    // A turn started before the configuration was loaded (from a screen other than the
    // assistant's) would take the stored engine although Claude Code may be missing: the
    // load, with its fallback to the service, decides first.
    if (!state().config) {
        co_await loadConfig();
        if (!self || m_build != build)
            co_return;
    }
    const QJsonObject body = requestBody(history, state().model, command);

    std::optional<AsMsg> pending;
    std::exception_ptr failure;
    // The agent is stopped by ending its process, and it reports the run so ended itself;
    // a stopped service request says nothing more.
    const bool local = state().engine == QLatin1String("claude");
    bool asked = false;
    const std::function stopped = [&] { return handle.isCancelled() && !local; };
    try {
        // Stopped while the configuration loaded: nothing is asked.
        if (!handle.isCancelled()) {
            asked = true;
            QCoro::AsyncGenerator<QJsonObject> source = local ? _local(history, command) : Api::postNdjson(body, handle);
            for (auto it = co_await source.begin(); it != source.end(); co_await ++it) {
                if (!self)
                    co_return;
                // A stopped request, or a turn of another organisation's chat, is read to its
                // end (so the agent's run cleans up) but shows nothing more.
                if (m_build != build || stopped())
                    continue;
                const QJsonObject &event = *it;
                const QString type = assistant_events::typeOf(event);
                if (type == QLatin1String("step")) {
                    QStringList steps = state().steps;
                    for (const QString &tool : assistant_events::toolsOf(event))
                        steps << _toolLabel(tool);
                    setState(state().copyWith({.steps = std::move(steps)}));
                } else if (type == QLatin1String("done")) {
                    pending = assistant_events::answerOf(event);
                } else if (type == QLatin1String("error")) {
                    pending = assistant_events::errorOf(event);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_build != build)
        co_return;
    // After a stop of the service's request nothing new is said: the failure of the aborted
    // request is the stop itself.
    if (asked && !stopped()) {
        if (failure)
            pending = assistant_events::failureOf(failure);
        else if (!pending)
            pending = assistant_events::endedWithoutAnswer();
    }
    QList<AsMsg> list = state().messages;
    if (pending)
        list << *pending;
    setState(state().copyWith({.messages = std::move(list), .busy = false, .steps = QStringList()}));
    _persist();
}

void AssistantController::_persist()
{
    const AssistantState &s = state();
    QJsonArray messages;
    for (const AsMsg &m : s.messages.mid(std::max<qsizetype>(0, s.messages.size() - kStored)))
        messages.append(m.toJson());
    const QJsonObject record{
        {QStringLiteral("messages"), messages}, {QStringLiteral("model"), s.model}, {QStringLiteral("engine"), s.engine}};
    async::detach(Prefs::setJson(_key(), record), kArea);
}

QString AssistantController::_toolLabel(const QString &name) { return i18n::trOr(QStringLiteral("assistant.tools.") + name, name); }

void AssistantController::stop()
{
    if (_handle)
        _handle->cancel();
    CliBridge::stop();
}

void AssistantController::clear()
{
    setState(state().copyWith({.messages = QList<AsMsg>()}));
    _persist();
}

AssistantState AssistantController::setSite(const QString &id)
{
    setState(state().copyWith({.site = id}));
    return state();
}

void AssistantController::setModel(const QString &id)
{
    setState(state().copyWith({.model = id}));
    _persist();
}

void AssistantController::setEngine(const QString &engine)
{
    setState(state().copyWith({.engine = engine}));
    _persist();
}

QCoro::Task<> AssistantController::setClaudeModel(QString model)
{
    QPointer<AssistantController> self(this);
    co_await CliBridge::setModel(std::move(model));
    if (self)
        setState(state().copyWith());
}

namespace assistant_controller {
const state::NotifierProvider<AssistantController> assistantProvider({.name = QStringLiteral("assistantProvider")});
} // namespace assistant_controller

} // namespace qm
