#include "secure_storage_plugin.h"
#include <engine/plugin_base.h>
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>
#include <memory>

namespace {

const QString kService = QStringLiteral("Quillmor");

// "No entry" is an answer; a missing, locked or refusing backend is a failure.
[[noreturn]] void fail(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::OtherError:
        throw engine::ChannelError(QStringLiteral("unavailable"), job.errorString());
    default:
        throw engine::ChannelError(QStringLiteral("failed"), job.errorString());
    }
}

template <class JobT>
std::unique_ptr<JobT> makeJob(const QString &key)
{
    auto job = std::make_unique<JobT>(kService);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

class SecureStoragePlugin final : public engine::PluginBase {
public:
    explicit SecureStoragePlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/secure_storage")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        const QString key = args.value(QStringLiteral("key")).toString();
        if (key.isEmpty())
            throw engine::ChannelError(QStringLiteral("invalid_arguments"), QStringLiteral("a key is needed"));
        if (method == QLatin1String("read") || method == QLatin1String("containsKey")) {
            auto job = makeJob<QKeychain::ReadPasswordJob>(key);
            job->start();
            co_await qCoro(job.get(), &QKeychain::Job::finished);
            if (job->error() == QKeychain::EntryNotFound)
                co_return method == QLatin1String("read") ? QVariant() : QVariant(false);
            if (job->error() != QKeychain::NoError)
                fail(*job);
            co_return method == QLatin1String("read") ? QVariant(job->textData()) : QVariant(true);
        }
        if (method == QLatin1String("write")) {
            auto job = makeJob<QKeychain::WritePasswordJob>(key);
            job->setTextData(args.value(QStringLiteral("value")).toString());
            job->start();
            co_await qCoro(job.get(), &QKeychain::Job::finished);
            if (job->error() != QKeychain::NoError)
                fail(*job);
            co_return QVariant();
        }
        if (method == QLatin1String("delete")) {
            auto job = makeJob<QKeychain::DeletePasswordJob>(key);
            job->start();
            co_await qCoro(job.get(), &QKeychain::Job::finished);
            if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
                fail(*job);
            co_return QVariant();
        }
        unknownMethod(method);
    }
};
} // namespace

void RegisterSecureStoragePlugin(engine::PluginRegistrar *registrar) { new SecureStoragePlugin(registrar); }
