#include "secure_storage_plugin.h"
#include <engine/plugin_base.h>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <qt6keychain/keychain.h>
#include <coroutine>
#include <functional>
#include <memory>

namespace {

const QString kService = QStringLiteral("Quillmor");

// What a finished job said.
struct Outcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text; // a read's
};

// "No entry" is an answer; a missing, locked or refusing backend is a failure.
[[noreturn]] void fail(const Outcome &o)
{
    switch (o.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::OtherError: throw engine::ChannelError(QStringLiteral("unavailable"), o.errorString);
    default: throw engine::ChannelError(QStringLiteral("failed"), o.errorString);
    }
}

// The jobs run on a thread of their own: the keychain takes several round trips over the
// bus (and loads its library on the first), and each is handled there as it comes, not
// after whatever the UI thread is doing then (at start-up: building the first pages).
QObject *keychainThread()
{
    static QObject *const context = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        auto *ctx = new QObject;
        ctx->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, ctx, &QObject::deleteLater);
        thread->start();
        // Ended while the application object is still whole.
        qAddPostRoutine([] {
            QThread *t = keychainThread()->thread();
            t->quit();
            t->wait();
            delete t;
        });
        return ctx;
    }();
    return context;
}

// Makes the job on the keychain's thread, runs it there and gives what it said to `done`,
// there.
void run(std::function<QKeychain::Job *()> make, std::function<void(Outcome)> done)
{
    QMetaObject::invokeMethod(keychainThread(), [make = std::move(make), done = std::move(done)] {
        QKeychain::Job *job = make();
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
            Outcome o{job->error(), job->errorString(), {}};
            if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
                o.text = read->textData();
            done(std::move(o));
            job->deleteLater();
        });
        job->start();
    });
}

// A job's outcome on its way to the coroutine that waits for it on the UI thread.
struct Pending {
    Outcome outcome; // written on the keychain's thread before the hand-over
    std::coroutine_handle<> waiting;
};

class ResumeEvent final : public QEvent {
public:
    explicit ResumeEvent(std::shared_ptr<Pending> pending) : QEvent(kind()), pending(std::move(pending)) {}
    static QEvent::Type kind()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    std::shared_ptr<Pending> pending;
};

// Lives on the UI thread, where the coroutines wait.
class Resumer final : public QObject {
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != ResumeEvent::kind())
            return;
        static_cast<ResumeEvent *>(event)->pending->waiting.resume();
    }
};

Resumer *resumer()
{
    static Resumer *const object = new Resumer; // first made at registration, on the UI thread
    return object;
}

// Awaits a job's outcome. The waiting coroutine goes on ahead of the work queued on the UI
// thread already: at start-up that is the layout and the first paint of the whole first
// page, and the stored session's answer decides which page that is and what it loads.
class Answer {
public:
    explicit Answer(std::function<QKeychain::Job *()> make) : m_make(std::move(make)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_pending->waiting = waiting;
        run(std::move(m_make), [pending = m_pending](Outcome o) {
            pending->outcome = std::move(o);
            QCoreApplication::postEvent(resumer(), new ResumeEvent(pending), Qt::HighEventPriority);
        });
    }
    Outcome await_resume() { return std::move(m_pending->outcome); }

private:
    std::function<QKeychain::Job *()> m_make;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
};

template <class JobT>
std::function<QKeychain::Job *()> makeJob(const QString &key, std::function<void(JobT *)> set = {})
{
    return [key, set = std::move(set)]() -> QKeychain::Job * {
        auto *job = new JobT(kService);
        job->setKey(key);
        if (set)
            set(job);
        return job;
    };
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
            // Made before the co_await: g++ 12 destroys some temporaries of a co_await
            // expression twice.
            Answer answer(makeJob<QKeychain::ReadPasswordJob>(key));
            const Outcome o = co_await answer;
            if (o.error == QKeychain::EntryNotFound)
                co_return method == QLatin1String("read") ? QVariant() : QVariant(false);
            if (o.error != QKeychain::NoError)
                fail(o);
            co_return method == QLatin1String("read") ? QVariant(o.text) : QVariant(true);
        }
        if (method == QLatin1String("write")) {
            const QString value = args.value(QStringLiteral("value")).toString();
            Answer answer(
                makeJob<QKeychain::WritePasswordJob>(key, [value](QKeychain::WritePasswordJob *job) { job->setTextData(value); }));
            const Outcome o = co_await answer;
            if (o.error != QKeychain::NoError)
                fail(o);
            co_return QVariant();
        }
        if (method == QLatin1String("delete")) {
            Answer answer(makeJob<QKeychain::DeletePasswordJob>(key));
            const Outcome o = co_await answer;
            if (o.error != QKeychain::NoError && o.error != QKeychain::EntryNotFound)
                fail(o);
            co_return QVariant();
        }
        unknownMethod(method);
    }
};
} // namespace

void RegisterSecureStoragePlugin(engine::PluginRegistrar *registrar)
{
    new SecureStoragePlugin(registrar);
    resumer();
}
