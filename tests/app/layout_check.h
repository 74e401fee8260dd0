#pragma once
// Walks a laid-out widget tree and reports what a user would see as broken: a text whose
// painted glyphs (by font metrics; after the ellipsis when it is shortened) reach past its
// widget, a stat tile's value or the brand's emblem cut by its widget or by a box around
// it, and two visible siblings that cover each other.
#include "ui/brand/orb.h"
#include "ui/charts/stat_tile.h"
#include "ui/glow_layer.h"
#include "ui/primitives/app_text.h"
#include <QAbstractScrollArea>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

namespace apptest {

inline QString describe(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (const auto *t = qobject_cast<const qm::ui::AppText *>(w))
        name += QStringLiteral(" \"%1\"").arg(t->shownText().left(40));
    return name;
}

inline QString pathOf(const QWidget *w, const QWidget *top)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        parts.prepend(QString::fromLatin1(p->metaObject()->className()));
    return parts.join(QLatin1Char('/'));
}

inline QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// Widgets meant to lie over their siblings: the glows and shadows painted beyond a widget.
inline bool isLayer(const QWidget *w) { return qobject_cast<const qm::ui::GlowLayer *>(w) != nullptr; }

// The first box around `w` (up to `top`, short of a scrolled view, whose content may lie
// out of view) that cuts the rectangle, given in w's coordinates; else null.
inline const QWidget *cutBy(const QWidget *w, const QRectF &r, const QWidget *top)
{
    const QRectF tolerant = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (!QRectF(w->rect()).contains(tolerant))
        return w;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return nullptr;
        const QRectF in(QPointF(w->mapTo(p, QPoint(0, 0))) + tolerant.topLeft(), tolerant.size());
        if (!QRectF(p->rect()).contains(in))
            return p;
        if (p == top)
            break;
    }
    return nullptr;
}

inline void checkTree(const QWidget *w, const QWidget *top, QStringList &faults)
{
    if (const auto *v = qobject_cast<const qm::ui::StatValue *>(w)) {
        const QRectF glyphs = v->paintedBounds();
        if (const QWidget *by = cutBy(v, glyphs, top))
            faults << QStringLiteral("stat value cut: \"%1\" glyphs %2 in %3 by %4 at %5")
                          .arg(v->accessibleText(), rectText(glyphs), rectText(QRectF(v->rect())), describe(by), pathOf(v, top));
    }
    if (const auto *orb = qobject_cast<const qm::ui::Orb *>(w)) {
        const QRectF whole(QPointF(0, 0), QSizeF(orb->sizeHint()));
        if (const QWidget *by = cutBy(orb, whole, top))
            faults << QStringLiteral("emblem cut: %1 in %2 by %3 at %4")
                          .arg(rectText(whole), rectText(QRectF(orb->rect())), describe(by), pathOf(orb, top));
    }
    if (const auto *t = qobject_cast<const qm::ui::AppText *>(w)) {
        const qm::ui::TextBox &box = t->box();
        // A shortened text counts by what it paints: the ellipsis line.
        if (!box.text().isEmpty()) {
            const QRectF glyphs = box.paintedBounds(t->width());
            const QRectF own(0, 0, t->width(), t->height());
            if (!own.adjusted(-0.5, -0.5, 0.5, 0.5).contains(glyphs))
                faults << QStringLiteral("text cut: %1 glyphs %2 in %3 at %4")
                              .arg(describe(t), rectText(glyphs), rectText(own), pathOf(t, top));
        }
    }
    QList<const QWidget *> shown;
    for (const QObject *o : w->children()) {
        const auto *c = qobject_cast<const QWidget *>(o);
        if (!c || c->isWindow() || !c->isVisible())
            continue;
        checkTree(c, top, faults);
        if (c->width() > 0 && c->height() > 0 && !isLayer(c))
            shown << c;
    }
    // A scroll area's viewport and bars, and the pages of a stack, are arranged by Qt.
    if (qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QStackedWidget *>(w))
        return;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry() & shown[j]->geometry();
            if (both.width() > 0 && both.height() > 0)
                faults << QStringLiteral("overlap: %1 %2 and %3 %4 in %5")
                              .arg(describe(shown[i]), rectText(shown[i]->geometry()), describe(shown[j]), rectText(shown[j]->geometry()),
                                   pathOf(w, top));
        }
}

} // namespace apptest
