/*
 * Keeps an on/off value and draws it as a knob on a track. User input arrives at toggle, which
 * changes the value through setOn unless the switch is controlled, then calls the owner's
 * callback. setOn is the one place that changes the value after construction, and it moves the
 * knob, informs assistive technology and emits the signal. The logical value and the drawn
 * position are separate, so the value is already new while the knob still slides.
 */
#include "ui/primitives/toggle_switch.h"
#include "ui/focus_ring.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace qm::ui {

// The initial value is read from m_options, not from the moved-from parameter, which works because
// m_options is declared before m_on and m_pos. The knob starts at its end position without a
// slide.
ToggleSwitch::ToggleSwitch(Options options, QWidget *parent)
    : KitWidget(parent), m_options(std::move(options)), m_on(m_options.on), m_pos(m_on ? 1.0 : 0.0)
{
    setFixedSize(44, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Only the filled look has an animation; a null m_anim makes setOn jump straight to the new
    // position.
    if (m_options.look == SwitchLook::filled) {
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(140);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_pos = v.toReal();
            update();
        });
    }
}

void ToggleSwitch::setOn(bool on)
{
    // Setting the current value again emits nothing, so an owner can call setOn from its own
    // change handler without a loop.
    if (on == m_on)
        return;
    m_on = on;
    if (m_anim) {
        m_anim->stop();
        // Starts from where the knob is now: flipped back at 0.4, it slides from 0.4 instead of
        // jumping to an end.
        m_anim->setStartValue(m_pos);
        m_anim->setEndValue(on ? 1.0 : 0.0);
        m_anim->start();
    } else {
        m_pos = on ? 1.0 : 0.0;
        update();
    }
    QAccessible::State changed;
    // This marks which state changed, not its new value, so it is true when switching off as well.
    changed.checked = true;
    notifyAccessibleState(changed);
    Q_EMIT toggled(on);
}

void ToggleSwitch::toggle()
{
    // Worked out before setOn flips m_on. A controlled switch keeps its old value and passes on
    // the wanted one.
    const bool next = !m_on;
    auto fn = m_options.onChanged; // the owner may rebuild the row this switch is on
    if (!m_options.controlled)
        setOn(next);
    // Comes last because the callback may destroy this switch; no member may be used after it.
    if (fn)
        fn(next);
}

void ToggleSwitch::addAccessibleState(QAccessible::State &s) const
{
    s.checkable = true;
    s.checked = m_on;
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = th();
    if (!isEnabled())
        p.setOpacity(0.45);
    if (m_options.look == SwitchLook::outlined)
        paintOutlined(p, t);
    else
        paintFilled(p, t);
}

void ToggleSwitch::paintOutlined(QPainter &p, const AppTheme &t)
{
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_on ? Qt::NoPen : QPen(t.border, 1));
    p.setBrush(m_on ? t.primary : t.surface2);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 26 the track is 42 by 24 and the knob 18 wide, with its left edge at 4 when off and
    // 22 when on.
    const qreal d = track.height() - 6;
    const qreal x = m_on ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? t.onPrimary : t.textMuted);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus())
        paintFocusRing(&p, QRectF(rect()).adjusted(-2, -2, 2, 2), height() / 2.0 + 2, focusRingColor(t));
}

void ToggleSwitch::paintFilled(QPainter &p, const AppTheme &t)
{
    const QRectF track(1, 1, width() - 2, height() - 2);
    const qreal r = track.height() / 2;
    QColor fill = t.line;
    // Each channel, alpha included, moves linearly from the line colour to the primary one, in
    // step with the knob.
    if (m_pos > 0)
        fill = QColor::fromRgbF(t.line.redF() + (t.primary.redF() - t.line.redF()) * m_pos,
                                t.line.greenF() + (t.primary.greenF() - t.line.greenF()) * m_pos,
                                t.line.blueF() + (t.primary.blueF() - t.line.blueF()) * m_pos,
                                t.line.alphaF() + (t.primary.alphaF() - t.line.alphaF()) * m_pos);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const qreal knob = track.height() - 6;
    // The knob travels 42 - 18 - 6 = 18 px, so halfway through the slide its left edge is at 4 + 9
    // = 13.
    const qreal x = track.left() + 3 + (track.width() - knob - 6) * m_pos;
    // Follows m_on, not m_pos, so the knob changes colour at once, while the track fades.
    p.setBrush(m_on ? t.onPrimary : (t.isDark ? t.textMuted : QColor(Qt::white)));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus())
        paintFocusRing(&p, rect(), r + 2, focusRingColor(t));
}

void ToggleSwitch::changeEvent(QEvent *e)
{
    KitWidget::changeEvent(e);
    // Qt also sends this event when a parent is enabled or disabled, so the cursor follows that
    // too.
    if (e->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ToggleSwitch::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void ToggleSwitch::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        toggle();
}

void ToggleSwitch::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        toggle();
    else
        KitWidget::keyPressEvent(e);
}

} // namespace qm::ui
