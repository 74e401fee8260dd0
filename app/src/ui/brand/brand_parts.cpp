/*
 * Composes the brand row, the page header and the severity and plan badges from the kit's widgets,
 * and paints the word mark and the underline itself. The badges and the dot get their colours from
 * two functions that turn a string into a tone; a value they do not list ends up neutral, so it
 * still shows.
 */
#include "ui/brand/brand_parts.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "ui/brand/brand_mark.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/primitives/app_text.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace qm::ui {

namespace {

// "Quill" in the title style's colour, "mor" in cyan.
class WordMark : public KitWidget {
public:
    WordMark() { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QSize sizeHint() const override
    {
        const TextBox b = box();
        // The spare pixel matches the extra width that paintEvent() gives the text.
        return {int(std::ceil(b.naturalWidth())) + 1, int(std::ceil(b.heightOfLines(1)))};
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return QStringLiteral("Quillmor"); }

protected:
    // Built anew for each measurement and each paint, so both use the same text and the style of
    // that moment.
    TextBox box() const
    {
        TextStyle s = AppText::styleOf(this, TextVariant::title, TextWeight::black);
        // Set before the spans are made from s.font, so that both halves of the word get the
        // spacing.
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
        TextSpan a{QStringLiteral("Quill"), s.font, s.color, {}, {}, {}};
        TextSpan b{QStringLiteral("mor"), s.font, QColor::fromRgba(0xFF22D3EE), {}, {}, {}};
        TextBox box;
        box.setWrap(false);
        box.setSpans({a, b}, s);
        return box;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TextBox b = box();
        b.paint(&p, QPointF(0, (height() - b.heightOfLines(1)) / 2), b.naturalWidth() + 1);
    }
};

} // namespace

BrandRow::BrandRow(qreal size, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The children are made without a parent; the layout hands them to this row, which then owns
    // them.
    row->addWidget(new BrandMark(size), 0, Qt::AlignVCenter);
    row->addWidget(new WordMark, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Tone severityTone(const QString &severity)
{
    if (severity == QLatin1String("critical"))
        return Tone::danger;
    if (severity == QLatin1String("serious") || severity == QLatin1String("warning"))
        return Tone::warning;
    if (severity == QLatin1String("info"))
        return Tone::info;
    return Tone::neutral;
}

Tone planTone(const QString &plan)
{
    if (plan == QLatin1String("agency"))
        return Tone::magenta;
    if (plan == QLatin1String("pro"))
        return Tone::violet;
    if (plan == QLatin1String("starter"))
        return Tone::cyan;
    return Tone::neutral;
}

// The translation key is put together here, as in "severity.critical", so a search for the whole
// key does not lead to this use.
SeverityBadge::SeverityBadge(const QString &severity, QWidget *parent)
    : AppBadge(Text::tr(QStringLiteral("severity.") + severity), severityTone(severity), false, parent)
{
}

SeverityDot::SeverityDot(const QString &severity, QWidget *parent) : Dot(severityTone(severity), true, parent) {}

// Must stay in step with PlanBadge, which derives its text and tone in the same way.
BadgeFace planFace(const QString &plan) { return BadgeFace(plan.toUpper(), planTone(plan)); }

PlanBadge::PlanBadge(const QString &plan, QWidget *parent) : AppBadge(plan.toUpper(), planTone(plan), false, parent) {}

void PlanBadge::setPlan(const QString &plan)
{
    const QString shown = plan.toUpper();
    if (shown != shownText())
        setText(shown);
    // Set even when the text stays: going from "pro" to "PRO" shows the same letters, but the tone
    // compares the plan as given and turns from violet to neutral.
    setTone(planTone(plan));
}

Header::Header(std::optional<Text> eyebrow, Text title, std::optional<Text> subtitle, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    if (eyebrow)
        col->addWidget(new AppText(*eyebrow, TextVariant::mono));
    col->addWidget(new AppText(title, TextVariant::display));
    // Decided once, at construction: a subtitle that is empty then gets no line, and so no spacing
    // either.
    if (subtitle && !subtitle->str().isEmpty())
        col->addWidget((new AppText(*subtitle, TextVariant::body))->setMuted());
    // The left side takes all the spare width; the trailing view gets none of it.
    row->addWidget(left, 1, Qt::AlignTop);
    if (trailing) {
        // Moves the trailing view further down when an eyebrow pushes the title lower. Without a
        // trailing view the offset stays 0.
        m_offset = eyebrow ? 18 : 6;
        // The holder carries the offset as its top margin, so the trailing view's own margins are
        // left alone.
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        v->setContentsMargins(0, m_offset, 0, 0);
        v->addWidget(trailing);
        row->addWidget(holder, 0, Qt::AlignTop);
    }
}

Underline::Underline(qreal width, QWidget *parent) : KitWidget(parent), m_width(width)
{
    // m_width is already set here, and within the constructor the call reaches this class's own
    // sizeHint().
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The height is the gap of 6 and the bar of 4 from paintEvent(); change them together.
QSize Underline::sizeHint() const { return {int(std::ceil(m_width)), 10}; }

void Underline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the exact width, not the widget's rounded one: at 40.5 the widget is 41 wide, and the
    // gradient still ends with the bar.
    const QRectF bar(0, 6, m_width, 4);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, QColor::fromRgba(0xFF22D3EE));
    g.setColorAt(0.5, QColor::fromRgba(0xFFC8FF3D));
    g.setColorAt(1, QColor::fromRgba(0xFFEC4899));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A radius of 2 is half the bar's height, which makes its ends fully round.
    p.drawRoundedRect(bar, 2, 2);
}

} // namespace qm::ui
