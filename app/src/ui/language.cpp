#include "ui/language.h"
#include "core/format.h"
#include <QLocale>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace qm::ui {

QString displayUpper(const QString &text) { return QLocale(format::intlLocale()).toUpper(text); }

void announceLanguageChange()
{
    if (!QCoreApplication::instance())
        return;
    QEvent ev(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &ev);
}

namespace {
QPointer<LocaleController> &followed()
{
    static QPointer<LocaleController> c;
    return c;
}
} // namespace

LocaleController *followedLocale() { return followed(); }

void followLocale(LocaleController *controller)
{
    if (!controller || followed() == controller)
        return;
    followed() = controller;
    QObject::connect(controller, &LocaleController::changed, controller, [] { announceLanguageChange(); });
}

} // namespace qm::ui
