#pragma once
#include "core/state/provider.h"
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include <concepts>
#endif
#include <memory>
#include <optional>
#include <stdexcept>

namespace qm::state {

template <class C>
class NotifierProvider;
namespace detail {
template <class C>
class NotifierDef;
}

// A controller that owns a cell's state. build() gives the first state (and runs again when
// a watched cell changes); setState() replaces it and tells the listeners.
//
//   class CacheEpoch : public Notifier<int> {
//   public:
//       int bump() { const int before = state(); setState(before + 1); return before; }
//   protected:
//       int build(Ref &) override { return 0; }
//   };
//   const NotifierProvider<CacheEpoch> cacheEpochProvider({.name = QStringLiteral("cacheEpochProvider")});
//   container.notifier(cacheEpochProvider).bump();
template <class State>
class Notifier {
public:
    using StateType = State;

    virtual ~Notifier() = default;
    Notifier(const Notifier &) = delete;
    Notifier &operator=(const Notifier &) = delete;

    const State &state() const { return m_element->state().value(); }
    void setState(State next) { m_element->setState(AsyncValue<State>::data(std::move(next))); }

protected:
    Notifier() = default;
    virtual State build(Ref &ref) = 0;
    // The Ref of the current build (stale after the cell is disposed).
    Ref &ref()
    {
        if (!m_ref)
            throw std::logic_error("the notifier has not been built");
        return *m_ref;
    }

private:
    template <class C>
    friend class detail::NotifierElement;

    detail::ValueElement<State> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

namespace detail {

template <class C>
class NotifierElement final : public ValueElement<typename C::StateType> {
public:
    using State = typename C::StateType;

    NotifierElement(ContainerCore &core, std::shared_ptr<const NotifierDef<C>> def) : ValueElement<State>(core, def), m_def(std::move(def))
    {
    }

    C &controller()
    {
        if (!m_controller)
            throw std::logic_error("the notifier could not be created");
        return *m_controller;
    }

protected:
    void runBuild() override
    {
        std::shared_ptr<BuildScope> scope = this->scope();
        try {
            if (!m_controller) {
                m_controller = m_def->create();
                static_cast<Notifier<State> &>(*m_controller).m_element = this;
            }
            Notifier<State> &base = *m_controller;
            base.m_ref.emplace(scope);
            State first = base.build(*base.m_ref);
            if (scope->element)
                this->succeed(std::move(first));
        } catch (...) {
            if (scope->element)
                this->buildFailed(std::current_exception());
        }
    }

private:
    std::shared_ptr<const NotifierDef<C>> m_def;
    std::unique_ptr<C> m_controller;
};

template <class C>
class NotifierDef final : public ProviderDefBase {
public:
    NotifierDef(ProviderOptions options, std::function<std::unique_ptr<C>()> create)
        : ProviderDefBase(std::move(options)), create(std::move(create))
    {
    }

    std::unique_ptr<ElementBase> createElement(ContainerCore &core, std::shared_ptr<const ProviderDefBase> self) const override
    {
        return std::make_unique<NotifierElement<C>>(core, std::static_pointer_cast<const NotifierDef<C>>(self));
    }

    const std::function<std::unique_ptr<C>()> create;
};

} // namespace detail

// A notifier cell; watched and listened to like any Provider of its state.
template <class C>
class NotifierProvider : public Provider<typename C::StateType> {
public:
    explicit NotifierProvider(ProviderOptions options = {}) requires std::default_initializable<C>
        : NotifierProvider([] { return std::make_unique<C>(); }, std::move(options))
    {
    }
    explicit NotifierProvider(std::function<std::unique_ptr<C>()> create, ProviderOptions options = {})
        : Provider<typename C::StateType>(std::make_shared<const detail::NotifierDef<C>>(std::move(options), std::move(create)))
    {
    }
};

} // namespace qm::state
