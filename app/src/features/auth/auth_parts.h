#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/metrics.h"
#include <QList>
#include <functional>

class QVariantAnimation;

namespace qm::ui {
class AppScreen;
}

namespace qm::auth {

// "common.back" of the recovery pages: close the page when one lies below it, else
// go to "/login".
void backOrLogin(QWidget *page);

// A scrolling, padded page frame whose content sits in the middle of the height.
ui::AppScreen *centredPage();

// The sign-in pages' column: centred, at most `maxWidth` wide.
QWidget *centredColumn(const QList<QWidget *> &children, int gap, int maxWidth = 440);
// A row with `left` at the left edge and `right` at the right edge.
QWidget *edgeRow(QWidget *left, QWidget *right);

} // namespace qm::auth
