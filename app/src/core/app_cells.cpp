/*
 * Carries the language and theme controllers' changes into the state container. On its first build
 * a notifier ties its controller's signal to setState, and each build returns the controller's
 * present state, so watchers get the starting value and later switches.
 */
#include "core/app_cells.h"
#include <utility>

namespace qm {

LocaleNotifier::LocaleNotifier() : m_controller(std::make_unique<LocaleController>()) {}
LocaleNotifier::~LocaleNotifier() = default;

QString LocaleNotifier::build(state::Ref &)
{
    // The exchange hands back the old flag, so a rebuild adds no second connection that would call
    // setState twice per change.
    if (!std::exchange(m_connected, true))
        QObject::connect(m_controller.get(), &LocaleController::changed, m_controller.get(),
                         [this](const QString &code) { setState(code); });
    return m_controller->state();
}

ThemeModeNotifier::ThemeModeNotifier() : m_controller(std::make_unique<ThemeModeController>()) {}
ThemeModeNotifier::~ThemeModeNotifier() = default;

AppThemeMode ThemeModeNotifier::build(state::Ref &)
{
    if (!std::exchange(m_connected, true))
        QObject::connect(m_controller.get(), &ThemeModeController::changed, m_controller.get(),
                         [this](AppThemeMode mode) { setState(mode); });
    return m_controller->state();
}

namespace i18n {
const state::NotifierProvider<LocaleNotifier> localeProvider({.name = QStringLiteral("localeProvider")});
}

namespace theme {
const state::NotifierProvider<ThemeModeNotifier> themeModeProvider({.name = QStringLiteral("themeModeProvider")});
}

} // namespace qm
