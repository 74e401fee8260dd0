/*
 * Stands in for the platform end of two method channels, so that tray and window code can run in a
 * test without a desktop. After install, a call from the application reaches a handler that first
 * logs it, then updates the public fields or answers from them. Events go the other way, from the
 * test through the same messenger to the application. The fields are plain and open: a test may
 * set them beforehand to steer the answers, or read them afterwards.
 */
#pragma once
// In-memory platform sides of the tray and window channels: they log each call as
// "channel method args" and keep the state a test asks about.
#include <engine/channel_error.h>
#include <engine/messenger.h>
#include <engine/method_channel.h>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qmtest {

class MemoryShellChannels {
public:
    QStringList log;
    // When false, setIcon fails; the other tray calls still succeed.
    bool trayAvailable = true;
    bool preventClose = false;
    bool visible = true;
    QVariantList menu;
    QString toolTip;
    std::function<void(const QString &)> onCall; // told after every call

    // Call this before trayEvent or windowEvent, which send through the messenger stored here. The
    // handlers hold a pointer to this object, so it must neither move nor end while they can still
    // be called.
    void install(engine::Messenger *messenger)
    {
        m_messenger = messenger;
        messenger->setHandler(QStringLiteral("quillmor/tray"), engine::Side::Platform,
                              [this](const QString &method, const QVariant &args) { return tray(this, method, args.toMap()); });
        messenger->setHandler(QStringLiteral("quillmor/window"), engine::Side::Platform,
                              [this](const QString &method, const QVariant &args) { return window(this, method, args.toMap()); });
    }

    // Events as the plugins send them.
    QCoro::Task<QVariant> trayEvent(QString event, QString key = {})
    {
        QVariantMap args{{QStringLiteral("event"), event}};
        // An event without a key leaves the entry out altogether rather than sending an empty
        // string.
        if (!key.isEmpty())
            args.insert(QStringLiteral("key"), key);
        return engine::MethodChannel(QStringLiteral("quillmor/tray"), m_messenger, engine::Side::Platform)
            .invoke(QStringLiteral("onEvent"), args);
    }
    QCoro::Task<QVariant> windowEvent(QString event)
    {
        const QVariantMap args{{QStringLiteral("event"), event}};
        return engine::MethodChannel(QStringLiteral("quillmor/window"), m_messenger, engine::Side::Platform)
            .invoke(QStringLiteral("onEvent"), args);
    }

    // The labels of the menu, "-" for a separator.
    QStringList menuLabels() const
    {
        // Only the top level is listed; an item's own children, if it has some, are not visited.
        QStringList out;
        for (const QVariant &v : menu) {
            const QVariantMap m = v.toMap();
            out << (m.value(QStringLiteral("type")) == QLatin1String("separator") ? QStringLiteral("-")
                                                                                  : m.value(QStringLiteral("label")).toString());
        }
        return out;
    }

private:
    // Gives for example: window setPreventClose {"value":true}, or just "window show" when there
    // are no arguments. The JSON keys come out sorted, so the text does not depend on the order in
    // which the caller inserted them.
    static QString line(const QString &channel, const QString &method, const QVariantMap &args)
    {
        QString out = channel + QLatin1Char(' ') + method;
        if (!args.isEmpty())
            out += QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(args)).toJson(QJsonDocument::Compact));
        return out;
    }

    // Runs before the handler changes a field or throws, so onCall still sees the state from
    // before the call.
    void told(const QString &entry)
    {
        log << entry;
        if (onCall)
            onCall(entry);
    }

    // A static coroutine that takes its arguments by value: the frame owns its copies and does not
    // lean on the lambda's references.
    static QCoro::Task<QVariant> tray(MemoryShellChannels *self, QString method, QVariantMap args)
    {
        // The menu is logged without its items to keep the entry short and fixed; they can be read
        // from the menu field.
        if (method == QLatin1String("setContextMenu"))
            self->told(QStringLiteral("tray setContextMenu"));
        else
            self->told(line(QStringLiteral("tray"), method, args));
        // The refused call is already in the log. The exception is kept in the task and reaches
        // whoever awaits it.
        if (method == QLatin1String("setIcon") && !self->trayAvailable)
            throw engine::ChannelError(QStringLiteral("unavailable"), QStringLiteral("the desktop offers no tray"));
        if (method == QLatin1String("setContextMenu"))
            self->menu = args.value(QStringLiteral("items")).toList();
        if (method == QLatin1String("setToolTip"))
            self->toolTip = args.value(QStringLiteral("text")).toString();
        co_return QVariant();
    }

    static QCoro::Task<QVariant> window(MemoryShellChannels *self, QString method, QVariantMap args)
    {
        self->told(line(QStringLiteral("window"), method, args));
        if (method == QLatin1String("setPreventClose"))
            self->preventClose = args.value(QStringLiteral("value")).toBool();
        else if (method == QLatin1String("isPreventClose"))
            co_return self->preventClose;
        else if (method == QLatin1String("show"))
            self->visible = true;
        else if (method == QLatin1String("hide"))
            self->visible = false;
        else if (method == QLatin1String("isVisible"))
            co_return self->visible;
        // A method without a branch above is still logged and answers with a null value, so new
        // calls do not fail here.
        co_return QVariant();
    }

    engine::Messenger *m_messenger = nullptr;
};

} // namespace qmtest
