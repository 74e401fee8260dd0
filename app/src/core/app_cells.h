#pragma once
#include "core/i18n.h"
#include "core/state/notifier.h"
#include "core/theme.h"
#include <QString>
#include <memory>

// The language and the theme mode as cells of the state container, each made by its
// controller; the root view watches both.
namespace qm {

class LocaleNotifier : public state::Notifier<QString> {
public:
    LocaleNotifier();
    ~LocaleNotifier() override;
    LocaleController &controller() { return *m_controller; }

protected:
    QString build(state::Ref &ref) override;

private:
    std::unique_ptr<LocaleController> m_controller;
    bool m_connected = false;
};

class ThemeModeNotifier : public state::Notifier<AppThemeMode> {
public:
    ThemeModeNotifier();
    ~ThemeModeNotifier() override;
    ThemeModeController &controller() { return *m_controller; }

protected:
    AppThemeMode build(state::Ref &ref) override;

private:
    std::unique_ptr<ThemeModeController> m_controller;
    bool m_connected = false;
};

namespace i18n {
// The current language code; switch it with the notifier's controller().set(code).
extern const state::NotifierProvider<LocaleNotifier> localeProvider;
} // namespace i18n

namespace theme {
// The chosen theme mode; change it with the notifier's controller().set(mode).
extern const state::NotifierProvider<ThemeModeNotifier> themeModeProvider;
} // namespace theme

} // namespace qm
