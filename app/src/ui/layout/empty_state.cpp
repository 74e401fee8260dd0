/*
 * Builds two widget trees in their constructors: a centred placeholder column, and a column that
 * sets a heading row above the caller's widgets. Optional parts are left out rather than hidden,
 * so the members set during construction tell hasAction() and hasText() what exists.
 */
#include "ui/layout/empty_state.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/tiles.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm::ui {

namespace {

Hue hueOf(EmptyTone tone)
{
    switch (tone) {
    case EmptyTone::brand: return Hue::violet;
    case EmptyTone::danger: return Hue::danger;
    case EmptyTone::warning: return Hue::warning;
    }
    // Reached only by a value outside the enumerators, which then draws as brand does.
    return Hue::violet;
}

} // namespace

EmptyState::EmptyState(Options o, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 32, 16, 32);
    outer->setSpacing(12);
    outer->addWidget(new HueTile(hueOf(o.tone), 64, o.icon, 30), 0, Qt::AlignHCenter);
    outer->addWidget((new AppText(o.title, TextVariant::heading))->setAlign(Qt::AlignHCenter));
    // A text that is set but empty counts as absent: no blank row is added and hasText() stays
    // false.
    if (o.text && !o.text->str().isEmpty()) {
        m_hasText = true;
        outer->addWidget((new AppText(*o.text, TextVariant::body))->setMuted()->setAlign(Qt::AlignHCenter));
    }
    // A label without a callback, or the reverse, gives no button, and m_action stays null.
    if (o.actionLabel && o.onAction) {
        auto *button = new AppButton(*o.actionLabel, ButtonVariant::aurora, ButtonSize::sm, o.onAction);
        outer->addWidget(button, 0, Qt::AlignHCenter);
        m_action = button;
    }
}

Section::Section(Options o, const QList<QWidget *> &children, QWidget *parent) : VCol({}, 12, CrossAxis::stretch, parent)
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *titles = new QWidget;
    auto *col = new QVBoxLayout(titles);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (o.eyebrow)
        col->addWidget(new AppText(*o.eyebrow, TextVariant::mono));
    col->addWidget(new AppText(o.title, TextVariant::title));
    // Stretch 1 gives the titles the spare width, which pushes the link to the far end.
    row->addWidget(titles, 1, Qt::AlignBottom);
    if (o.actionLabel && o.onAction) {
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        // Lifts the link 4 px above the bottom edge it shares with the titles.
        v->setContentsMargins(0, 0, 0, 4);
        m_action = new AppLink({.text = *o.actionLabel, .onTap = o.onAction, .variant = LinkVariant::action});
        v->addWidget(m_action);
        row->addWidget(holder, 0, Qt::AlignBottom);
    }
    addChild(head);
    for (QWidget *c : children)
        addChild(c);
}

} // namespace qm::ui
