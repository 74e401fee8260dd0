#pragma once
#include "core/state/provider.h"
#include <QString>
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include <concepts>
#endif
#include <type_traits>
#include <utility>
#include <vector>

namespace qm::state {

namespace detail {
template <class Arg>
QString argText(const Arg &arg)
{
    if constexpr (std::is_convertible_v<const Arg &, QString>)
        return QString(arg);
    else if constexpr (std::is_arithmetic_v<Arg>)
        return QString::number(arg);
    else
        return QStringLiteral("…");
}
} // namespace detail

// One cell per argument value. Arguments are compared with ==, so a record type only needs
// `bool operator==(const X &) const = default;`.
//
//   const Family<QString, QJsonObject> siteProvider(
//       [](Ref &ref, const QString &id) -> QCoro::Task<QJsonObject> { ... },
//       {.autoDispose = true, .name = QStringLiteral("siteProvider")});
//   container.read(siteProvider(id));
template <class Arg, class T>
class Family {
public:
    using Async = std::function<QCoro::Task<T>(Ref &, const Arg &)>;
    using Sync = std::function<T(Ref &, const Arg &)>;

    template <class F>
    requires std::invocable<F &, Ref &, const Arg &>
    explicit Family(F build, ProviderOptions options = {}) : m_shared(std::make_shared<Shared>())
    {
        using R = std::invoke_result_t<F &, Ref &, const Arg &>;
        if constexpr (std::is_same_v<R, QCoro::Task<T>>) {
            m_shared->async = Async(std::move(build));
        } else {
            static_assert(!detail::isTaskOf<R> && std::is_convertible_v<R, T>, "a build gives the cell's type, or QCoro::Task of it");
            m_shared->sync = Sync(std::move(build));
        }
        m_shared->options = std::move(options);
    }

    // The cell of `arg`: the same one for equal arguments while it is alive or held.
    Provider<T> operator()(const Arg &arg) const
    {
        auto &cells = m_shared->cells;
        std::erase_if(cells, [](const auto &c) { return c.second.expired(); });
        for (const auto &[key, weak] : cells) {
            if (key == arg)
                return Provider<T>(weak.lock());
        }
        ProviderOptions options = m_shared->options;
        if (!options.name.isEmpty())
            options.name += QLatin1Char('(') + detail::argText(arg) + QLatin1Char(')');
        std::shared_ptr<const detail::ProviderDefBase> def;
        if (m_shared->async) {
            def = std::make_shared<const detail::BuildDef<T>>(
                std::move(options), [build = m_shared->async, arg](Ref &ref) { return build(ref, arg); }, nullptr);
        } else {
            def = std::make_shared<const detail::BuildDef<T>>(std::move(options), nullptr,
                                                              [build = m_shared->sync, arg](Ref &ref) { return build(ref, arg); });
        }
        cells.emplace_back(arg, def);
        return Provider<T>(def);
    }

    // The cells of this family that exist now.
    std::vector<Provider<T>> alive() const
    {
        std::vector<Provider<T>> out;
        for (const auto &c : m_shared->cells) {
            if (auto def = c.second.lock())
                out.push_back(Provider<T>(std::move(def)));
        }
        return out;
    }

private:
    struct Shared {
        Async async;
        Sync sync;
        ProviderOptions options;
        std::vector<std::pair<Arg, std::weak_ptr<const detail::ProviderDefBase>>> cells;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace qm::state
