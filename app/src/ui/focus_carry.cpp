#include "ui/focus_carry.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <algorithm>

namespace qm::ui {

namespace {

// `also`: counted even while it takes no Tab (the focused button while it is busy).
QList<QWidget *> tabStopsOf(QWidget *root, const QWidget *also = nullptr)
{
    QList<QWidget *> out;
    if (!root)
        return out;
    if ((root->focusPolicy() & Qt::TabFocus) || root == also)
        out << root;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (((w->focusPolicy() & Qt::TabFocus) || w == also) && w->isEnabled() && w->isVisibleTo(root))
            out << w;
    return out;
}

// In `root` and not put away: a part moved into a view that is not shown yet counts.
bool standsIn(const QWidget *w, const QWidget *root)
{
    for (; w && w != root; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return w == root;
}

QString identityOf(QWidget *w)
{
    QString name;
    if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w))
        name = i->text(QAccessible::Name);
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('\n') + name;
}

} // namespace

FocusSpot::FocusSpot(QWidget *view)
{
    QWidget *focused = QApplication::focusWidget();
    if (!view || !focused || (focused != view && !view->isAncestorOf(focused)))
        return;
    m_container = view->parentWidget() ? view->parentWidget() : view;
    const QList<QWidget *> stops = tabStopsOf(view, focused);
    m_index = stops.indexOf(focused);
    if (m_index < 0)
        return;
    m_identity = identityOf(focused);
    m_nth = 0;
    for (qsizetype i = 0; i < m_index; ++i)
        m_nth += identityOf(stops[i]) == m_identity;
}

void FocusSpot::restoreIn(QWidget *view, QWidget *instead) const
{
    if (!m_container)
        return;
    QWidget *target = nullptr;
    if (m_index >= 0) {
        const QList<QWidget *> stops = tabStopsOf(view);
        qsizetype nth = m_nth;
        for (QWidget *w : stops)
            if (identityOf(w) == m_identity && nth-- == 0) {
                target = w;
                break;
            }
        if (!target && !stops.isEmpty())
            target = stops.value(std::min(m_index, stops.size() - 1));
    }
    (target ? target : instead ? instead : m_container.data())->setFocus(Qt::OtherFocusReason);
}

FocusHold::FocusHold(QWidget *holder) : m_holder(holder), m_spot(holder)
{
    QWidget *focused = QApplication::focusWidget();
    if (!holder || !focused || focused == holder || !holder->isAncestorOf(focused))
        return;
    m_focused = focused;
    m_held = true;
    for (QWidget *row = focused; row && row != holder; row = row->parentWidget())
        if (auto *list = qobject_cast<LazyList *>(row->parentWidget()); list && list->indexOf(row) >= 0) {
            m_list = list;
            m_row = list->indexOf(row);
            m_inRow = FocusSpot(row);
            break;
        }
    holder->setFocus(Qt::OtherFocusReason);
}

FocusHold::~FocusHold()
{
    if (!m_held || !m_holder || QApplication::focusWidget() != m_holder)
        return;
    // A turn later: the parts moved into the new view show only then (their layout shows
    // them queued), and a hidden control takes no focus.
    QMetaObject::invokeMethod(
        m_holder.data(),
        [holder = m_holder, focused = m_focused, spot = m_spot, list = m_list, row = m_row, inRow = m_inRow] {
            if (!holder || QApplication::focusWidget() != holder)
                return;
            if (focused && standsIn(focused, holder)) {
                focused->setFocus(Qt::OtherFocusReason);
                return;
            }
            // A row that went: the row now at its place (the next item), else the list.
            if (list && standsIn(list, holder)) {
                QWidget *next = list->count() > 0 ? list->rowWidget(std::min(row, list->count() - 1)) : nullptr;
                if (next)
                    inRow.restoreIn(next, list);
                else
                    list->setFocus(Qt::OtherFocusReason);
                return;
            }
            // Else the page's frame, which a reader announces by the page's name.
            QWidget *page = holder;
            for (QWidget *w = holder->parentWidget(); w; w = w->parentWidget())
                if (qobject_cast<AppScreen *>(w)) {
                    page = w;
                    break;
                }
            spot.restoreIn(holder, page);
        },
        Qt::QueuedConnection);
}

void carryFocus(QWidget *from, QWidget *to) { FocusSpot(from).restoreIn(to); }

void replaceView(QLayout *layout, QWidget *old, QWidget *view)
{
    if (view)
        layout->addWidget(view);
    if (old) {
        carryFocus(old, view);
        layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

} // namespace qm::ui
