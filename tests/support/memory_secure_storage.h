#pragma once
// An in-memory platform side of the secure-storage channel, with a log of the calls and
// switches to fail or to answer late.
#include <engine/channel_error.h>
#include <engine/messenger.h>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <chrono>

namespace qmtest {

class MemorySecureStorage {
public:
    QMap<QString, QString> entries;
    QStringList log;  // "read k", "write k=v", "delete k"
    QString failWith; // when set, every call fails with this ChannelError code
    int delayMs = 0;  // answer each call this late

    void install(engine::Messenger *messenger)
    {
        messenger->setHandler(QStringLiteral("quillmor/secure_storage"), engine::Side::Platform,
                              [this](const QString &method, const QVariant &args) { return handle(this, method, args.toMap()); });
    }

private:
    static QCoro::Task<QVariant> handle(MemorySecureStorage *self, QString method, QVariantMap args)
    {
        const QString key = args.value(QStringLiteral("key")).toString();
        const QString value = args.value(QStringLiteral("value")).toString();
        if (self->delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(std::chrono::milliseconds(self->delayMs));
            co_await timer;
        }
        if (!self->failWith.isEmpty()) {
            self->log << method + QStringLiteral(" failed");
            throw engine::ChannelError(self->failWith, QStringLiteral("scripted failure"));
        }
        if (method == QLatin1String("read")) {
            self->log << QStringLiteral("read ") + key;
            co_return self->entries.contains(key) ? QVariant(self->entries.value(key)) : QVariant();
        }
        if (method == QLatin1String("write")) {
            self->log << QStringLiteral("write ") + key + QLatin1Char('=') + value;
            self->entries.insert(key, value);
            co_return QVariant();
        }
        if (method == QLatin1String("delete")) {
            self->log << QStringLiteral("delete ") + key;
            self->entries.remove(key);
            co_return QVariant();
        }
        if (method == QLatin1String("containsKey"))
            co_return QVariant(self->entries.contains(key));
        throw engine::ChannelError(QStringLiteral("unknown_method"), method);
    }
};

} // namespace qmtest
