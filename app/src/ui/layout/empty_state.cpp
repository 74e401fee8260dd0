#include "ui/layout/empty_state.h"
#include "ui/focus_ring.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/tiles.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include "ui/fonts.h"

namespace qm::ui {

namespace {

// "Label →" in the accent colour; the whole area takes the tap.
class ActionLink : public KitWidget {
public:
    ActionLink(Text label, std::function<void()> onTap) : m_label(std::move(label)), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        const qreal w = 12 + fm.horizontalAdvance(m_label.str()) + 4 + 14;
        return {int(std::ceil(w)), int(std::ceil(14 * 1.35 + 4))};
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Link; }
    QString accessibleText() const override { return m_label.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override
    {
        auto fn = m_onTap;
        if (fn)
            fn();
    }

protected:
    QFont font() const { return fonts::sans(14, TextWeight::semibold); }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = font();
        const QFontMetricsF fm(f);
        const qreal lineH = 14 * 1.35;
        const qreal baseline = (lineH - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        p.setFont(f);
        p.setPen(t.accent);
        const QString text = m_label.str();
        p.drawText(QPointF(12, baseline), text);
        const qreal x = 12 + fm.horizontalAdvance(text) + 4;
        paintIcon(&p, QRectF(x, (lineH - 14) / 2, 14, 14), Icon("arrow_forward"), 14, t.accent);
        if (hasFocus()) {
            paintFocusRing(&p, QRectF(6, 0, width() - 6, height()), 6, focusRingColor(t));
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            accessiblePress();
    }
    void mousePressEvent(QMouseEvent *) override {}
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            accessiblePress();
        else
            KitWidget::keyPressEvent(e);
    }
    void languageChanged() override { updateGeometry(); }

private:
    Text m_label;
    std::function<void()> m_onTap;
};

Hue hueOf(EmptyTone tone)
{
    switch (tone) {
    case EmptyTone::brand: return Hue::violet;
    case EmptyTone::danger: return Hue::danger;
    case EmptyTone::warning: return Hue::warning;
    }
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
    if (o.text && !o.text->str().isEmpty()) {
        m_hasText = true;
        outer->addWidget((new AppText(*o.text, TextVariant::body))->setMuted()->setAlign(Qt::AlignHCenter));
    }
    if (o.actionLabel && o.onAction) {
        auto *button = new AppButton(*o.actionLabel, ButtonVariant::aurora, ButtonSize::sm, o.onAction);
        outer->addWidget(button, 0, Qt::AlignHCenter);
        m_action = button;
    }
}

Section::Section(Options o, const QList<QWidget *> &children, QWidget *parent)
    : VCol({}, 12, CrossAxis::stretch, parent)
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
    row->addWidget(titles, 1, Qt::AlignBottom);
    if (o.actionLabel && o.onAction) {
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 4);
        m_action = new ActionLink(*o.actionLabel, o.onAction);
        v->addWidget(m_action);
        row->addWidget(holder, 0, Qt::AlignBottom);
    }
    addChild(head);
    for (QWidget *c : children)
        addChild(c);
}

} // namespace qm::ui
