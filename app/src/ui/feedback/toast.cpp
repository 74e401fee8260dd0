/*
 * Shows short messages as children of the root view and keeps them in one shared list, whose order
 * sets each toast's place in the stack. Toast::_show() makes room, appends the new view and starts
 * its life timer; the timer, a tap and an accessible press all end in Toast::_remove(), which lets
 * the remaining toasts move up. Each view works out its geometry from its index, the top bar's
 * clearance and the entrance progress, and watches the root for resizes and new children.
 */
#include "ui/feedback/toast.h"
#include "ui/blur.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/glow_layer.h"
#include "ui/icon.h"
#include "ui/layout/app_screen.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace qm {

namespace {
constexpr qreal kPad = 12;
constexpr qreal kIcon = 20;
constexpr qreal kGap = 10;
constexpr qreal kRadius = 12;
} // namespace

// The root owns the views and may delete them at any time, so the list holds guarded pointers and
// its readers must expect null entries.
QList<QPointer<ui::ToastView>> &Toast::_entries()
{
    static QList<QPointer<ui::ToastView>> entries;
    return entries;
}

QList<ui::ToastView *> Toast::entries()
{
    QList<ui::ToastView *> out;
    for (const auto &e : _entries())
        if (e)
            out.append(e);
    return out;
}

void Toast::success(const QString &text) { _show(ToastKind::success, text); }
void Toast::error(const QString &text) { _show(ToastKind::error, text); }
void Toast::info(const QString &text) { _show(ToastKind::info, text); }

void Toast::_show(ToastKind kind, const QString &text)
{
    QWidget *root = feedback::rootNavigatorKey().currentState();
    if (!root || text.isEmpty())
        return;
    // Entries of views deleted along with their root are dropped first, so they do not take up
    // places under the limit.
    _entries().removeAll(nullptr);
    // `>=` leaves room for the one about to be added: at a limit of 3, a full list shrinks to 2
    // and is back at 3 after the append.
    while (_entries().size() >= ui::metrics::toastMax)
        _remove(_entries().first());
    auto *view = new ui::ToastView(kind, text, root);
    _entries().append(view);
    // Must follow the append: during construction the view was not in the list yet and index()
    // fell back to 0.
    view->relayout();
    view->show();
    view->raise();
    // With the view as context, the timer dies with it; if the toast was removed but not yet
    // deleted, _remove() no longer finds it and does nothing.
    QTimer::singleShot(ui::metrics::toastLifeMs, view, [view] { _remove(view); });
    // An error would ask for a medium haptic impact; desktops have none.
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(view, QAccessible::Alert);
        QAccessible::updateAccessibility(&ev);
    }
}

void Toast::_remove(ui::ToastView *entry)
{
    auto &list = _entries();
    const qsizetype at = list.indexOf(entry);
    if (at < 0)
        return;
    list.removeAt(at);
    if (entry) {
        entry->hide();
        // Deletion waits for the event loop, because the call can come from the toast's own mouse
        // handler or timer.
        entry->deleteLater();
    }
    // The toasts after the removed one now have an index one lower, so each is placed again.
    for (const auto &e : list)
        if (e) {
            e->updateClearance();
            e->relayout();
        }
}

void Toast::clearAll()
{
    // A null entry is found and taken out as well, so every pass shortens the list and the loop
    // ends.
    while (!_entries().isEmpty())
        _remove(_entries().first());
}

namespace ui {

ToastView::ToastView(ToastKind kind, QString text, QWidget *root) : KitWidget(root), m_kind(kind), m_text(std::move(text))
{
    setCursor(Qt::PointingHandCursor);
    m_box.setText(m_text, AppText::styleOf(this, TextVariant::body));
    root->installEventFilter(this);
    updateClearance();
    m_c = new QVariantAnimation(this);
    m_c->setDuration(metrics::toastEntranceMs);
    m_c->setStartValue(0.0);
    m_c->setEndValue(1.0);
    m_c->setEasingCurve(QEasingCurve::Linear);
    connect(m_c, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        relayout();
        update();
    });
    m_c->start();
}

int ToastView::index() const
{
    const auto entries = Toast::entries();
    const qsizetype i = entries.indexOf(const_cast<ToastView *>(this));
    return i < 0 ? 0 : int(i);
}

QRect ToastView::restingGeometry() const
{
    const QWidget *root = parentWidget();
    if (!root)
        return {};
    const qreal w = std::max<qreal>(0, root->width() - 2 * metrics::toastSide);
    const qreal textW = std::max<qreal>(1, w - 2 * kPad - kIcon - kGap);
    const qreal h = 2 * kPad + std::max(kIcon, m_box.heightForWidth(textW));
    // The third toast (index 2) below a bar ending at 56 px, with a top gap of 8 and a step of 64,
    // stands at 56 + 8 + 128 = 192.
    const qreal top = m_clearance + metrics::toastTop + metrics::toastStep * index();
    return QRect(int(metrics::toastSide), int(top), int(w), int(std::ceil(h)));
}

void ToastView::updateClearance()
{
    QWidget *root = parentWidget();
    m_clearance = 0;
    if (!root)
        return;
    for (const AppScreen *page : root->findChildren<AppScreen *>()) {
        // The search also finds pages that are kept but hidden, so only visible bars count; of
        // several, the lowest bottom edge wins.
        const QWidget *bar = page->topBar();
        if (bar && bar->isVisible())
            m_clearance = std::max<qreal>(m_clearance, bar->mapTo(root, QPoint(0, bar->height())).y());
    }
}

void ToastView::relayout()
{
    QRect g = restingGeometry();
    // Slides down from 30 % of its height above its place.
    g.translate(0, int(std::lround(-0.3 * g.height() * (1 - m_t))));
    setGeometry(g);
    updateShadow();
    if (m_shadow)
        m_shadow->setLayerOpacity(m_t);
}

void ToastView::freezeEntranceAt(int ms)
{
    // Stopped first, so that no later animation frame overwrites the fixed progress.
    m_c->stop();
    m_t = std::clamp(qreal(ms) / metrics::toastEntranceMs, 0.0, 1.0);
    relayout();
    update();
}

void ToastView::themeChanged()
{
    m_box.setColor(th().text);
    updateShadow();
}

void ToastView::updateShadow()
{
    if (size().isEmpty())
        return;
    if (!m_shadow) {
        m_shadow = new GlowLayer(this);
        // Fading in, the box must not show its own shadow through itself.
        m_shadow->setClipOut(kRadius);
    }
    m_shadow->setPatch(blur::roundedRectPatch(kRadius, blur::sigmaOfRadius(16), QColor(0, 0, 0, 51), devicePixelRatioF()), QPointF(0, 6));
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            updateClearance();
            relayout();
        } else if (event->type() == QEvent::ChildAdded && !m_raising) {
            // Pages and dialogs opened later stay below the toasts.
            m_raising = true;
            // ChildAdded arrives while the new child may still be under construction, so the work
            // waits for the next turn; `m_raising` folds several additions into one pass.
            QTimer::singleShot(0, this, [this] {
                m_raising = false;
                updateClearance();
                relayout();
                // All toasts, oldest first: raising only this one would put it above newer
                // ones, and assistive technology reads them in stacking order.
                for (ToastView *e : Toast::entries())
                    e->raiseOnTop();
            });
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void ToastView::raiseOnTop()
{
    if (m_shadow)
        m_shadow->stackUnder(this);
    raise();
    // raise() lifts only the toast, so the shadow has to be put directly below it again.
    if (m_shadow)
        m_shadow->stackUnder(this);
}

void ToastView::accessiblePress() { Toast::_remove(this); }

void ToastView::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void ToastView::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        Toast::_remove(this);
}

void ToastView::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_t);
    p.setPen(QPen(t.line, 1));
    p.setBrush(t.surface);
    // The half-pixel inset keeps the 1 px line, which is centred on the path, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    Icon icon;
    QColor color;
    switch (m_kind) {
    case ToastKind::success:
        icon = Icon("check_circle");
        color = t.success;
        break;
    case ToastKind::error:
        icon = Icon("error");
        color = t.danger;
        break;
    case ToastKind::info:
        icon = Icon("info");
        color = t.info;
        break;
    }
    // The same sum as in restingGeometry(), so the text wraps into the lines the height was
    // computed for.
    const qreal textW = std::max<qreal>(1, width() - 2 * kPad - kIcon - kGap);
    const qreal textH = m_box.heightForWidth(textW);
    // The lower of icon and text is centred on the taller: beside text 44 px high, the 20 px icon
    // starts at 12 + (44 - 20) / 2 = 24.
    const qreal rowH = std::max(kIcon, textH);
    paintIcon(&p, QRectF(kPad, kPad + (rowH - kIcon) / 2, kIcon, kIcon), icon, kIcon, color);
    m_box.setColor(t.text);
    m_box.paint(&p, QPointF(kPad + kIcon + kGap, kPad + (rowH - textH) / 2), textW);
}

} // namespace ui
} // namespace qm
