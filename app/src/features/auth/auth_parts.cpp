#include "features/auth/auth_parts.h"
#include "features/shared/screen_actions.h"
#include "ui/focus_ring.h"
#include "ui/layout/app_screen.h"
#include "ui/fonts.h"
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

namespace {
bool isPressKey(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
} // namespace

TextLink::TextLink(ui::Text text, ui::ColorRef color, ui::TextWeight weight, qreal size, std::function<void()> onTap,
                   QWidget *parent)
    : KitWidget(parent), m_text(std::move(text)), m_color(std::move(color)), m_weight(weight), m_size(size),
      m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont TextLink::linkFont() const { return ui::fonts::sans(m_size, m_weight); }

QSize TextLink::sizeHint() const
{
    const QFontMetricsF fm(linkFont());
    return {int(std::ceil(fm.horizontalAdvance(m_text.str()) + 4)), int(std::ceil(m_size * 1.45))};
}

void TextLink::accessiblePress()
{
    auto fn = m_onTap;
    if (fn)
        fn();
}

void TextLink::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = linkFont();
    f.setUnderline(m_hovered);
    p.setFont(f);
    p.setPen(m_color.resolveOr(t, t.primary));
    // The baseline of a body text line of the same size, so a link sits level with the text beside it.
    const QFontMetricsF fm(f);
    const qreal baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    p.drawText(QPointF((width() - fm.horizontalAdvance(m_text.str())) / 2, baseline), m_text.str());
    if (hasFocus()) {
        ui::paintFocusRing(&p, rect(), 6, ui::focusRingColor(t));
    }
}

void TextLink::mousePressEvent(QMouseEvent *e) { e->accept(); }
void TextLink::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        accessiblePress();
}
void TextLink::keyPressEvent(QKeyEvent *e)
{
    if (isPressKey(e))
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}
void TextLink::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}
void TextLink::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}
void TextLink::languageChanged()
{
    updateGeometry();
    notifyAccessibleText();
    update();
}

ToggleSwitch::ToggleSwitch(ui::Text accessibleLabel, QWidget *parent)
    : KitWidget(parent), m_label(std::move(accessibleLabel)), m_anim(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_anim->setDuration(140);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_pos = v.toReal();
        update();
    });
}

void ToggleSwitch::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    m_anim->stop();
    m_anim->setStartValue(m_pos);
    m_anim->setEndValue(on ? 1.0 : 0.0);
    m_anim->start();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ev(this, changed);
    QAccessible::updateAccessibility(&ev);
    Q_EMIT toggled(on);
}

void ToggleSwitch::addAccessibleState(QAccessible::State &s) const
{
    s.checkable = true;
    s.checked = m_on;
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, 1, width() - 2, height() - 2);
    const qreal r = track.height() / 2;
    QColor fill = t.line;
    if (m_pos > 0)
        fill = QColor::fromRgbF(t.line.redF() + (t.primary.redF() - t.line.redF()) * m_pos,
                                t.line.greenF() + (t.primary.greenF() - t.line.greenF()) * m_pos,
                                t.line.blueF() + (t.primary.blueF() - t.line.blueF()) * m_pos,
                                t.line.alphaF() + (t.primary.alphaF() - t.line.alphaF()) * m_pos);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const qreal knob = track.height() - 6;
    const qreal x = track.left() + 3 + (track.width() - knob - 6) * m_pos;
    p.setBrush(m_on ? t.onPrimary : (t.isDark ? t.textMuted : QColor(Qt::white)));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus()) {
        ui::paintFocusRing(&p, rect(), r + 2, ui::focusRingColor(t));
    }
}

void ToggleSwitch::mousePressEvent(QMouseEvent *e) { e->accept(); }
void ToggleSwitch::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        setOn(!m_on);
}
void ToggleSwitch::keyPressEvent(QKeyEvent *e)
{
    if (isPressKey(e))
        setOn(!m_on);
    else
        KitWidget::keyPressEvent(e);
}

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
    for (QWidget *c : children)
        col->addWidget(c);
    row->addStretch(1);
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
