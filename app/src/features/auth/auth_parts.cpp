/*
 * Builds the frames, columns and rows that the account pages share; they are made without a
 * parent, and the caller places them in its own layout.
 */
#include "features/auth/auth_parts.h"
#include "features/shared/screen_actions.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/layout/app_screen.h"
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace qm::auth {

void backOrLogin(QWidget *page) { screens::closePage(page, QStringLiteral("/login")); }

ui::AppScreen *centredPage() { return new ui::AppScreen(ui::AppScreen::Options{.centered = true}); }

QWidget *centredColumn(const QList<QWidget *> &children, int gap, int maxWidth)
{
    auto *outer = new QWidget;
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(maxWidth);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(gap);
    // addWidget makes the column the parent of each child, so the children are deleted with it
    // from then on.
    for (QWidget *c : children)
        col->addWidget(c);
    row->addStretch(1);
    // The large stretch gives the column nearly the full width until maxWidth stops it: in a row
    // of 1000 pixels with a limit of 440, the two side stretches share the other 560 and centre
    // it.
    row->addWidget(column, 1000);
    row->addStretch(1);
    return outer;
}

QWidget *edgeRow(QWidget *left, QWidget *right)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(right, 0, Qt::AlignVCenter);
    return box;
}

} // namespace qm::auth
