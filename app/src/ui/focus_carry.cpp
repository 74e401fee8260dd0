#include "ui/focus_carry.h"
#include <QAccessible>
#include <QApplication>
#include <QLayout>

namespace qm::ui {

namespace {

QList<QWidget *> tabStopsOf(QWidget *root)
{
    QList<QWidget *> out;
    if (!root)
        return out;
    if (root->focusPolicy() & Qt::TabFocus)
        out << root;
    for (QWidget *w : root->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root))
            out << w;
    return out;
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
    const QList<QWidget *> stops = tabStopsOf(view);
    m_index = stops.indexOf(focused);
    if (m_index < 0)
        return;
    m_identity = identityOf(focused);
    m_nth = 0;
    for (qsizetype i = 0; i < m_index; ++i)
        m_nth += identityOf(stops[i]) == m_identity;
}

void FocusSpot::restoreIn(QWidget *view) const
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
    (target ? target : m_container.data())->setFocus(Qt::OtherFocusReason);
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
