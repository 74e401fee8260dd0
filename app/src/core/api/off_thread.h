#pragma once
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>

namespace qm::api {

// Runs `work` on the application's thread pool and resumes the awaiting coroutine on its
// own thread with the result (or the exception `work` threw). For work on data of
// megabytes, such as decoding a reply, that would otherwise hold the UI thread: no
// painting and no other reply while it runs. `work` owns what it uses (values, implicitly
// shared data) and touches nothing that lives on the UI thread.
//
// A coroutine of a batch-compiled source keeps `work` in a named std::function, built
// before the co_await.
template <class T>
QCoro::Task<T> offThread(std::function<T()> work)
{
    const auto promise = std::make_shared<QPromise<T>>();
    const QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace qm::api
