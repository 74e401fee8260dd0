#pragma once
#include "core/state/async_value.h"
#include "core/state/detail/value_element.h"
#include "core/state/options.h"
#include "core/state/ref.h"
#include <QCoro/QCoroTask>
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include <concepts>
#endif
#include <functional>
#include <memory>
#include <type_traits>

namespace qm::state {

namespace detail {

template <class T>
class BuildDef;

template <class T>
class BuildElement final : public ValueElement<T> {
public:
    BuildElement(ContainerCore &core, std::shared_ptr<const BuildDef<T>> def) : ValueElement<T>(core, def), m_def(std::move(def)) {}

protected:
    void runBuild() override;

private:
    std::shared_ptr<const BuildDef<T>> m_def;
};

// A cell's build: asynchronous (a task) or synchronous (a value computed at once).
template <class T>
class BuildDef final : public ProviderDefBase {
public:
    using Async = std::function<QCoro::Task<T>(Ref &)>;
    using Sync = std::function<T(Ref &)>;

    BuildDef(ProviderOptions options, Async async, Sync sync)
        : ProviderDefBase(std::move(options)), async(std::move(async)), sync(std::move(sync))
    {
    }

    std::unique_ptr<ElementBase> createElement(ContainerCore &core, std::shared_ptr<const ProviderDefBase> self) const override
    {
        return std::make_unique<BuildElement<T>>(core, std::static_pointer_cast<const BuildDef<T>>(self));
    }

    const Async async;
    const Sync sync;
};

template <class T>
inline constexpr bool isTaskOf = false;
template <class T>
inline constexpr bool isTaskOf<QCoro::Task<T>> = true;

template <class T, class F>
std::shared_ptr<const BuildDef<T>> makeBuildDef(F f, ProviderOptions options)
{
    using R = std::invoke_result_t<F &, Ref &>;
    if constexpr (std::is_same_v<R, QCoro::Task<T>>) {
        return std::make_shared<const BuildDef<T>>(std::move(options), typename BuildDef<T>::Async(std::move(f)), nullptr);
    } else {
        static_assert(!isTaskOf<R> && std::is_convertible_v<R, T>, "a build gives the cell's type, or QCoro::Task of it");
        return std::make_shared<const BuildDef<T>>(std::move(options), nullptr, typename BuildDef<T>::Sync(std::move(f)));
    }
}

// Runs one asynchronous build. The Ref lives in this frame for as long as the build awaits;
// when the build ends, its result is stored unless the cell has moved on.
template <class T>
QCoro::Task<> driveBuild(std::shared_ptr<BuildScope> scope, std::shared_ptr<const BuildDef<T>> def)
{
    Ref ref(scope);
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await def->async(ref));
    } catch (...) {
        failure = std::current_exception();
    }
    ElementBase *element = scope->element;
    if (!element)
        co_return;
    auto &typed = static_cast<BuildElement<T> &>(*element);
    if (failure)
        typed.buildFailed(failure);
    else
        typed.succeed(std::move(*value));
}

template <class T>
void BuildElement<T>::runBuild()
{
    std::shared_ptr<BuildScope> scope = this->scope();
    if (m_def->sync) {
        Ref ref(scope);
        try {
            T value = m_def->sync(ref);
            if (scope->element)
                this->succeed(std::move(value));
        } catch (...) {
            if (scope->element)
                this->buildFailed(std::current_exception());
        }
        return;
    }
    this->setState(this->state().toLoading());
    driveBuild<T>(std::move(scope), m_def); // runs to its first suspension; owns itself after
}

} // namespace detail

// A cell: its build and options. Copies share one definition, which is the cell's identity:
// declare each cell once (a namespace-scope constant) and pass it around.
//
//   const Provider<QJsonObject> meProvider(
//       [](Ref &ref) -> QCoro::Task<QJsonObject> { ... co_return json; },
//       {.autoDispose = true, .name = QStringLiteral("meProvider")});
//   const Provider<bool> signedInProvider([](Ref &ref) { return ref.watch(authProvider).value().signedIn(); });
//
// A coroutine build must not capture (its captures die at its first suspension): use a
// function or a capture-free lambda, or a capturing plain lambda that calls a coroutine
// function with the state as parameters.
template <class T>
class Provider {
public:
    using value_type = T;

    template <class F>
    requires std::invocable<F &, Ref &>
    explicit Provider(F build, ProviderOptions options = {}) : m_def(detail::makeBuildDef<T>(std::move(build), std::move(options))) {}

    const QString &name() const { return m_def->options.name; }
    const std::shared_ptr<const detail::ProviderDefBase> &def() const { return m_def; }

    friend bool operator==(const Provider &a, const Provider &b) { return a.m_def == b.m_def; }

protected:
    explicit Provider(std::shared_ptr<const detail::ProviderDefBase> def) : m_def(std::move(def)) {}

private:
    template <class A, class U>
    friend class Family;

    std::shared_ptr<const detail::ProviderDefBase> m_def;
};

} // namespace qm::state
