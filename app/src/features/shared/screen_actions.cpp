#include "features/shared/screen_actions.h"
#include "core/links.h"
#include "ui/layout/app_screen.h"
#include <QScrollArea>

namespace qm::screens {

namespace {
QCoro::Task<> openIgnoringResult(QWidget *context, QString path)
{
    // The context is only read before the first suspension.
    co_await OpenRoute::openRoute(context, std::move(path));
}
} // namespace

void open(QWidget *context, const QString &path) { async::detach(openIgnoringResult(context, path), QStringLiteral("screens")); }

void showPageFill(ui::AppScreen *screen)
{
    if (QScrollArea *area = screen->scrollArea(); area && area->widget())
        area->widget()->setAutoFillBackground(false);
}

void releaseChildren(ui::AppScreen *screen)
{
    for (QWidget *child : screen->children())
        QObject::disconnect(child, &QObject::destroyed, screen, nullptr);
}

} // namespace qm::screens
