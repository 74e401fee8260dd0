/*
 * Passes screen moves on to the functions set in links::navigator() and copes with those that are
 * not set: a move is then logged as a warning, and location() gives an empty string. open() takes
 * another way, a detached task whose result is dropped.
 */
#include "features/shared/screen_actions.h"
#include "core/links.h"
#include "ui/layout/app_screen.h"
#include <QDebug>
#include <QScrollArea>

namespace qm::screens {

namespace {

void noRouter(const QString &path) { qWarning().noquote() << "[screens] no router to open" << path; }

QCoro::Task<> openIgnoringResult(QWidget *context, QString path)
{
    // The context is only read before the first suspension.
    co_await OpenRoute::openRoute(context, std::move(path));
}
} // namespace

void open(QWidget *context, const QString &path) { async::detach(openIgnoringResult(context, path), QStringLiteral("screens")); }

void go(const QString &path)
{
    if (const auto &go = links::navigator().go)
        go(path);
    else
        noRouter(path);
}

void replace(QWidget *context, const QString &path)
{
    if (const auto &replace = links::navigator().replace)
        replace(context, path);
    else
        noRouter(path);
}

// The fallback opens when pop reports false. With no pop set it is only logged, and go() is not
// tried.
void backOr(QWidget *context, const QString &fallback)
{
    const auto &pop = links::navigator().pop;
    if (!pop)
        noRouter(fallback);
    else if (!pop(context))
        go(fallback);
}

QString location(const QWidget *context)
{
    const auto &location = links::navigator().location;
    return location ? location(context) : QString();
}

void showPageFill(ui::AppScreen *screen)
{
    // QScrollArea turns this fill on for the widget it is given, so the call must come after the
    // content is set.
    if (QScrollArea *area = screen->scrollArea(); area && area->widget())
        area->widget()->setAutoFillBackground(false);
}

void releaseChildren(ui::AppScreen *screen)
{
    for (QWidget *child : screen->children())
        QObject::disconnect(child, &QObject::destroyed, screen, nullptr);
}

} // namespace qm::screens
