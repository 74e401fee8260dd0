#include "ui/language.h"
#include <QCoreApplication>
#include <QEvent>

namespace qm::ui {

void announceLanguageChange()
{
    if (!QCoreApplication::instance())
        return;
    QEvent ev(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &ev);
}

void followLocale(LocaleController *controller)
{
    if (!controller)
        return;
    QObject::connect(controller, &LocaleController::changed, controller, [] { announceLanguageChange(); });
}

} // namespace qm::ui
