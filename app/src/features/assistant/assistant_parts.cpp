/*
 * Builds the visible pieces of the assistant page: the welcome view with its command cards, the
 * chat bubbles and notes, and the working box with its dots and steps. Composite views are child
 * widgets in layouts, while cards, boxes and dots draw themselves with the theme read at paint
 * time. Texts wrap, so heights are derived from widths, and measuring must use the same fonts and
 * widths as painting. Animations write their progress into a field and ask for a repaint. A tap on
 * a card leaves through the callback handed to the welcome view.
 */
#include "features/assistant/assistant_parts.h"
#include "features/assistant/as_orb.h"
#include "ui/blur.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/glow_layer.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_text.h"
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace qm::assistant_view {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

constexpr qreal kBodySize = 14;
constexpr int kStepsShown = 5;

// Mixes each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b, and alpha
// 0.12 towards 1 at t = 0.5 gives 0.56. t is not clamped, so callers keep it within 0 to 1.
QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A box painted behind its one child: fill, border and corner radii.
class Box : public ui::KitWidget {
public:
    using Paint = std::function<void(QPainter &, const QRectF &, const Box &)>;
    Box(QWidget *child, QMargins padding, Paint paint, QWidget *parent = nullptr)
        : ui::KitWidget(parent), m_child(child), m_paint(std::move(paint))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding);
        // The layout makes this box the child's parent, so m_child is a borrowed pointer that
        // needs no delete.
        layout->addWidget(child);
    }
    bool paintsSurface() const override { return true; }
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on the outline. Moved in by half a pixel, the border fills the
        // outermost pixels instead of being cut in half at the widget's edge.
        m_paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), *this);
    }

private:
    QWidget *m_child;
    Paint m_paint;
};

// The user's bubble as wide as its text, up to the room there is.
class FitBox : public Box {
public:
    using Box::Box;
    QSize sizeHint() const override
    {
        // The cast is unchecked: a FitBox must be built around a SelectableText.
        const auto *text = static_cast<const SelectableText *>(child());
        const QMargins m = layout()->contentsMargins();
        // A text 100 px wide with side margins of 14 asks for 129 px. The height is then taken for
        // that same width, so that the hint matches the wrapping it will get.
        const int w = text->naturalWidth() + m.left() + m.right() + 1;
        return {w, heightForWidth(w)};
    }
};

QPainterPath userBubblePath(const QRectF &r)
{
    // Rounded 18 everywhere but the bottom right (6), where the bubble points at its sender.
    const qreal big = 18, small = 6;
    QPainterPath path;
    // Runs clockwise from the top left. Qt counts positive angles counterclockwise, hence the
    // sweeps of -90, and each arc's rectangle is twice its radius in size. The first arc goes from
    // the top of its circle (90) to the right (0), where the next line begins.
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
    path.lineTo(r.right(), r.bottom() - small);
    path.arcTo(QRectF(r.right() - 2 * small, r.bottom() - 2 * small, 2 * small, 2 * small), 0, -90);
    path.lineTo(r.left() + big, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * big, 2 * big, 2 * big), 270, -90);
    path.lineTo(r.left(), r.top() + big);
    path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
    path.closeSubpath();
    return path;
}

// Step rows of the working box: done ones with a check, the last one with a dot.
class StepRow : public QWidget {
public:
    StepRow(const QString &label, bool current, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QWidget *mark;
        if (current) {
            mark = new CurrentDot;
        } else {
            mark = new ui::IconView(ui::Icon("check"), 14, &AppTheme::success);
        }
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *text = (new AppText(label, TextVariant::body))->setSize(13)->setMaxLines(1);
        if (!current)
            text->setMuted();
        row->addWidget(text, 1);
    }

private:
    // Fills the same 14 px square as the check icon, so the labels of done and current rows line
    // up. The dot is 7 px across, centred in it.
    class CurrentDot : public ui::KitWidget {
    public:
        CurrentDot() { setFixedSize(14, 14); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(th().primary);
            p.drawEllipse(QPointF(7, 7), 3.5, 3.5);
        }
    };
};

} // namespace

// --- SelectableText

SelectableText::SelectableText(QString text, ui::ColorRef color, QWidget *parent) : ui::KitWidget(parent), m_color(std::move(color))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(text, this);
    // Left to detect the format, a label may render text that looks like HTML as rich text. Plain
    // text shows tags as they were typed.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setCursor(Qt::IBeamCursor);
    m_label->setFont(ui::fonts::sans(kBodySize, ui::TextWeight::regular));
    layout->addWidget(m_label);
    restyle();
}

QString SelectableText::text() const { return m_label->text(); }

// The widest line, checked with the label itself: selectable text wraps in a text document,
// which may need a few pixels more than the font's advances give.
int SelectableText::naturalWidth() const
{
    // A width no text is expected to reach, so that only the text's own line breaks split it.
    const int unbounded = 1 << 20;
    int w = m_label->fontMetrics()
                .boundingRect(QRect(0, 0, unbounded, unbounded), Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, m_label->text())
                .width();
    // The height without any wrapping; a text with its own line breaks has several lines here too.
    const int oneLine = m_label->heightForWidth(unbounded);
    // Widens pixel by pixel until the label stops wrapping: if the font gives 120 and the label
    // needs 122, two rounds return 122. It gives up after 16 px and returns the width reached.
    for (int extra = 0; extra < 16 && m_label->heightForWidth(w) > oneLine; ++extra)
        ++w;
    return w;
}

void SelectableText::themeChanged() { restyle(); }

bool SelectableText::event(QEvent *e)
{
    // Built before it is put into the page, it had no theme to take its colour from: it
    // takes it again once it stands in the page, before it is first shown.
    if (e->type() == QEvent::Polish)
        restyle();
    return ui::KitWidget::event(e);
}

void SelectableText::restyle()
{
    QPalette pal = m_label->palette();
    const QColor c = m_color.resolve(th());
    // Both roles are set, so the colour holds whichever of them the label draws its text with.
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    m_label->setPalette(pal);
}

// --- ChatNote

ChatNote::ChatNote(Text text, QWidget *parent) : ui::KitWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget((new AppText(std::move(text), TextVariant::body))->setSize(13)->setMuted());
}

void ChatNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(th().line, 1));
    p.setBrush(kit().cardFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// --- CommandCard

namespace {
// Room kept free above the resting card. On hover the card moves up into it, so it never paints
// outside its widget.
constexpr qreal kLift = 2;
constexpr qreal kTile = 34;
constexpr qreal kCardPad = 14;
constexpr qreal kCardRadius = 14;
constexpr int kHoverMs = 160;
constexpr qreal kTitleGap = 3;
constexpr int kDescLines = 3;
} // namespace

CommandCard::CommandCard(ui::Icon icon, Text title, Text description, std::function<void()> onTap, QWidget *parent)
    : ui::KitWidget(parent),
      m_icon(std::move(icon)),
      m_title(std::move(title)),
      m_description(std::move(description)),
      m_onTap(std::move(onTap)),
      m_anim(new QVariantAnimation)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleDescription(m_description.str()); // the line drawn under the title
    // The description wraps: the card is as tall as its texts need at its width.
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    m_anim->setDuration(kHoverMs);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // m_hover runs from 0 to 1 and is the one value behind the card's lift, its colours and the
    // glow's opacity.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toReal();
        if (m_glow)
            m_glow->setLayerOpacity(m_hover);
        update();
    });
}

CommandCard::~CommandCard()
{
    // The animation was created without a parent, so nothing else deletes it. It goes first, while
    // the members its callback uses are still alive.
    delete m_anim;
    m_anim = nullptr;
}

// Builds a fresh box from the given style on each call. Height calculation and painting both get
// their boxes through here, so the room reserved fits the text drawn; a size changed in only one
// place would break that.
ui::TextBox paintedText(const QString &text, qreal px, ui::TextWeight weight, qreal lineHeight, int maxLines)
{
    ui::TextStyle s;
    s.font = ui::fonts::sans(px, weight);
    s.size = px;
    s.lineHeight = lineHeight;
    ui::TextBox b;
    b.setMaxLines(maxLines);
    b.setText(text, s);
    return b;
}

ui::TextBox CommandCard::titleBox() const { return paintedText(m_title.str(), 14, ui::TextWeight::semibold, 1.3, 1); }

ui::TextBox CommandCard::descriptionBox() const
{
    return paintedText(m_description.str(), 12.5, ui::TextWeight::regular, 1.35, kDescLines);
}

// What is left beside both paddings, the icon tile and the 12 px gap: 320 - 28 - 34 - 12 = 246.
// Cards narrower than 74 px give 0 rather than a negative width.
qreal CommandCard::textWidth(qreal width) const { return std::max<qreal>(0, width - 2 * kCardPad - kTile - 12); }

int CommandCard::heightForWidth(int width) const
{
    const qreal w = textWidth(width);
    const qreal texts = titleBox().heightForWidth(w) + kTitleGap + descriptionBox().heightForWidth(w);
    // The taller of tile and texts decides. Texts of 55 px give 55 + 28 + 2 = 85, while texts
    // lower than the tile give 34 + 28 + 2 = 64. Rounding up keeps a fraction of a line from being
    // cut off.
    return int(std::ceil(std::max(kTile, texts) + 2 * kCardPad + kLift));
}

QSize CommandCard::sizeHint() const { return {320, heightForWidth(320)}; }
QSize CommandCard::minimumSizeHint() const { return {160, int(kTile + 2 * kCardPad + kLift)}; }

// A command without an entry gets the rocket, so a new one can be shown before it has an icon of
// its own.
ui::Icon CommandCard::iconFor(const QString &command)
{
    if (command == QLatin1String("content_from_gap"))
        return ui::Icon("edit_note");
    if (command == QLatin1String("backlink_outreach"))
        return ui::Icon("link");
    if (command == QLatin1String("agent_tasks"))
        return ui::Icon("checklist");
    if (command == QLatin1String("weekly_report"))
        return ui::Icon("bar_chart");
    return ui::Icon("rocket_launch");
}

void CommandCard::languageChanged()
{
    setAccessibleDescription(m_description.str()); // the line drawn under the title
    notifyAccessibleText();
    update();
}

void CommandCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The glow layer is made on the first hover and then kept, so cards that are never hovered
    // have none. It starts at the current opacity, before the animation's first step.
    if (hovered && !m_glow) {
        m_glow = new ui::GlowLayer(this);
        m_glow->setLayerOpacity(m_hover);
        updateGlow();
    }
    // Starts from the present value instead of 0 or 1: a pointer that leaves at 0.6 fades from 0.6
    // to 0 without a jump.
    m_anim->stop();
    m_anim->setStartValue(m_hover);
    m_anim->setEndValue(hovered ? 1.0 : 0.0);
    m_anim->start();
}

// Does nothing until the first hover has made the layer. The patch depends on the screen's pixel
// ratio and is made anew after each resize.
void CommandCard::updateGlow()
{
    if (!m_glow)
        return;
    const QColor glow = ui::ColorAlpha::op(th().primary, th().isDark ? 0.28 : 0.18);
    m_glow->setPatch(ui::blur::roundedRectPatch(kCardRadius, ui::blur::sigmaOfRadius(16), glow, devicePixelRatioF()),
                     QPointF(0, 4 - kLift));
}

void CommandCard::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateGlow();
}

void CommandCard::enterEvent(QEnterEvent *e)
{
    KitWidget::enterEvent(e);
    setHovered(true);
}

void CommandCard::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    // A press does not outlast the pointer leaving the card.
    m_press.cancel();
    setHovered(false);
}

void CommandCard::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void CommandCard::mouseReleaseEvent(QMouseEvent *e)
{
    // The press helper is told whether the pointer is still over the card, and the tap follows
    // only if it accepts the release.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        tap();
}

void CommandCard::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    KitWidget::keyPressEvent(e);
}

// Without a callback a tap does nothing. The local copy keeps the function alive while it runs,
// even if the card and m_onTap are destroyed by it. Nothing of the card may be touched after the
// call, which is why both callers return straight after tap().
void CommandCard::tap()
{
    if (m_onTap) {
        auto fn = m_onTap; // the tap may rebuild the page and delete this card
        fn();
    }
}

void CommandCard::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    const ui::KitPalette k = kit();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = m_hover;
    // At rest the box spans from 2.5 to height - 0.5; fully hovered it spans from 0.5 to height -
    // 2.5. Its size stays the same, only its position moves.
    const QRectF box = QRectF(0, kLift, width(), height() - kLift).translated(0, -kLift * h).adjusted(0.5, 0.5, -0.5, -0.5);
    // The inner blend is the hovered colour, the card's fill with 6% of the primary colour (10% in
    // dark themes). The outer one fades towards it with the hover value.
    const QColor fill = blend(k.cardFill, blend(k.cardFill, t.primary, t.isDark ? 0.10 : 0.06), h);
    const QColor border = blend(k.cardBorder, ui::ColorAlpha::op(t.primary, 0.55), h);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
    if (hasFocus()) {
        ui::paintFocusRing(&p, box, kCardRadius, ui::focusRingColor(t));
    }

    const QRectF tile(box.left() + kCardPad, box.top() + (box.height() - kTile) / 2, kTile, kTile);
    p.setPen(Qt::NoPen);
    // Tile and icon change together: the tile goes from a faint tint to the full primary colour
    // while the icon goes from primary to white, so the icon stays visible against it.
    p.setBrush(blend(ui::ColorAlpha::op(t.primary, 0.12), t.primary, h));
    p.drawRoundedRect(tile, 10, 10);
    ui::paintIcon(&p, tile, m_icon, 18, blend(t.primary, Qt::white, h));

    const qreal x = tile.right() + 12;
    const qreal w = textWidth(width());
    ui::TextBox title = titleBox();
    ui::TextBox desc = descriptionBox();
    title.setColor(t.text);
    desc.setColor(t.textMuted);
    const qreal titleH = title.heightForWidth(w);
    // Centres title, gap and description as one block: texts of 39 px with the gap, in a box of 61
    // px, leave 11 px above and below.
    const qreal top = box.top() + (box.height() - titleH - kTitleGap - desc.heightForWidth(w)) / 2;
    title.paint(&p, QPointF(x, top), w);
    desc.paint(&p, QPointF(x, top + titleH + kTitleGap), w);
}

// --- WelcomeView

namespace {

// The greeting, drawn with a gradient from the text colour towards the brand blue.
class GradientTitle : public ui::KitWidget {
public:
    GradientTitle(Text text, qreal size) : m_text(std::move(text)), m_font(ui::fonts::sans(size, ui::TextWeight::bold, -0.5))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Measured with the same font and wrapping as in paintEvent. The width is at least 1,
        // since a layout may ask with 0, and 10000 is only a generous limit for the height.
        return QFontMetrics(m_font).boundingRect(QRect(0, 0, std::max(1, w), 10000), Qt::TextWordWrap, m_text.str()).height();
    }
    QSize sizeHint() const override
    {
        const int w = QFontMetrics(m_font).horizontalAdvance(m_text.str()) + 2;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {40, QFontMetrics(m_font).height()}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    QString accessibleText() const override { return m_text.str(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor from = th().text;
        // Across the text itself, not the row it stands in.
        const qreal span = std::min<qreal>(width(), QFontMetricsF(m_font).horizontalAdvance(m_text.str()));
        // For a text of 280 px in a row of 600 px the gradient ends at 280, so the last letter
        // gets the full blue mix. The minimum of 1 keeps the gradient from having no length when
        // the text is empty.
        QLinearGradient g(0, 0, std::max<qreal>(1, span), 0);
        g.setColorAt(0, from);
        g.setColorAt(1, blend(from, QColor::fromRgba(0xFF3987E5), 0.85));
        // QPainter draws text with the pen, so the gradient has to be the pen's brush; the
        // painter's own brush would have no effect on it.
        p.setPen(QPen(QBrush(g), 1));
        p.setFont(m_font);
        p.drawText(rect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text.str());
    }
    void languageChanged() override
    {
        // The new language's greeting may be longer or wrap differently, so the layout has to ask
        // for the size again, not just repaint.
        updateGeometry();
        update();
        notifyAccessibleText();
    }

private:
    Text m_text;
    QFont m_font;
};

} // namespace

WelcomeView::WelcomeView(const QStringList &commands, bool wide, std::function<void(const QString &)> onCommand, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_wide(wide)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, wide ? 28 : 16, 0, 8);
    col->setSpacing(0);
    col->addWidget(new AsOrb(52), 0, Qt::AlignLeft);
    col->addSpacing(18);
    col->addWidget(new GradientTitle(Text::tr(QStringLiteral("assistant.greeting")), wide ? 28 : 23));
    col->addSpacing(8);
    col->addWidget((new AppText(Text::tr(QStringLiteral("assistant.emptyDesc")), TextVariant::body))->setMuted());
    col->addSpacing(22);

    auto *grid = new QGridLayout;
    const int columns = wide ? 2 : 1;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(wide ? 10 : 8);
    // Equal stretch gives the columns equal widths, whatever the lengths of their texts.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    for (int i = 0; i < commands.size(); ++i) {
        // Copied because the callback below runs long after this constructor, when the list passed
        // in may be gone.
        const QString name = commands[i];
        // The command's name completes both translation keys: "weekly_report" reads
        // "assistant.commands.weekly_report" for the title. Each command in the list therefore
        // needs both entries.
        auto *card = new CommandCard(CommandCard::iconFor(name), Text::tr(QStringLiteral("assistant.commands.") + name),
                                     Text::tr(QStringLiteral("assistant.commandsDesc.") + name), [onCommand, name] { onCommand(name); });
        // Fills row by row: with two columns, card 3 stands in row 1, column 1; with one column,
        // in row 3.
        grid->addWidget(card, i / columns, i % columns);
    }
    col->addLayout(grid);
}

// --- bubbles

UserBubble::UserBubble(const AsMsg &message, QWidget *parent) : QWidget(parent), m_message(message)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(48, 0, 0, 0);
    row->setSpacing(0);
    // Takes up the spare width and so pushes the bubble to the right. The left margin of 48 stays
    // free even when a long text uses all the room.
    row->addStretch(1);
    auto *text = new SelectableText(message.content, QColor(Qt::white));
    // The colour is read from the box at each paint, not captured here, so the bubble follows the
    // theme.
    auto *box = new FitBox(text, QMargins(14, 9, 14, 10), [](QPainter &p, const QRectF &r, const Box &b) {
        p.setPen(Qt::NoPen);
        p.setBrush(b.th().primary);
        p.drawPath(userBubblePath(r));
    });
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(box);
}

AssistantBubble::AssistantBubble(const AsMsg &message, QWidget *parent) : QWidget(parent), m_message(message)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 24, 0);
    row->setSpacing(10);
    row->addWidget(new AsOrb(24), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 2, 0, 0);
    col->setSpacing(6);
    // Errors are shown as plain, selectable text, so characters in a service's message are not
    // taken for Markdown. Answers go through the Markdown widget instead.
    if (message.error) {
        // Names the theme's field rather than a colour, so restyle() can resolve it again after a
        // theme change.
        auto *text = new SelectableText(message.content, &AppTheme::text);
        col->addWidget(new Box(text, QMargins(14, 10, 14, 10), [](QPainter &p, const QRectF &r, const Box &b) {
            const QColor danger = b.th().danger;
            p.setPen(QPen(ui::ColorAlpha::op(danger, 0.35), 1));
            p.setBrush(ui::ColorAlpha::op(danger, 0.07));
            p.drawRoundedRect(r, 14, 14);
        }));
    } else {
        auto *md = new ui::MarkdownText(message.content, 14);
        // A right click then reaches the Markdown widget as an ordinary context menu event and, if
        // not accepted there, goes on to this bubble, which offers the copy menu.
        md->setContextMenuPolicy(Qt::DefaultContextMenu);
        col->addWidget(md);
    }
    // Applies to answers and errors alike; a message without meta gets no caption row.
    if (message.meta)
        col->addWidget((new AppText(*message.meta, TextVariant::caption))->setFaint());
    row->addLayout(col, 1);
}

void AssistantBubble::contextMenuEvent(QContextMenuEvent *e)
{
    // Answers are painted Markdown, which cannot be selected: the whole answer can be copied.
    QMenu menu(this);
    // The action holds its own copy of the message's source, so the clipboard gets the Markdown as
    // written, not the rendered text.
    const QString content = m_message.content;
    menu.addAction(i18n::tr(QStringLiteral("assistant.copy")), [content] { QGuiApplication::clipboard()->setText(content); });
    menu.exec(e->globalPos());
}

// --- Dots

namespace {
constexpr int kDotsMs = 1200;
constexpr qreal kDot = 4;
constexpr qreal kDotGap = 3;
} // namespace

Dots::Dots(QWidget *parent) : ui::KitWidget(parent) { setFixedSize(sizeHint()); }

Dots::~Dots()
{
    // The animation has no parent and is deleted here; if the dots were never shown it is still
    // null, which delete accepts.
    delete m_c;
    m_c = nullptr;
}

qreal Dots::lift(qreal t, int i) { return 3 * std::max(0.0, std::sin(2 * std::numbers::pi * t - 0.6 * i)); }

// The animation is made on the first show and started again on each later one. It loops without
// end, so hideEvent has to stop it, or hidden dots would keep asking for repaints.
void Dots::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    if (!m_c) {
        m_c = new QVariantAnimation;
        m_c->setDuration(kDotsMs);
        m_c->setStartValue(0.0);
        m_c->setEndValue(1.0);
        m_c->setLoopCount(-1);
        connect(m_c, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toReal();
            update();
        });
    }
    m_c->start();
}

void Dots::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    if (m_c)
        m_c->stop();
}

void Dots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::ColorAlpha::op(th().text, 0.7));
    // Resting centre of the dots, with 3 px free beneath them. The lift is subtracted because y
    // grows downwards; the centres stand 7 px apart, at x = 2, 9 and 16.
    const qreal base = height() - 3 - kDot / 2;
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(kDot / 2 + i * (kDot + kDotGap), base - lift(m_t, i)), kDot / 2, kDot / 2);
}

// --- WorkingView

class WorkingBox : public ui::KitWidget {
public:
    WorkingBox()
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(14, 11, 14, 12);
        m_layout->setSpacing(7);
    }
    bool paintsSurface() const override { return true; }

    // Rebuilds the whole box from the full list of steps, so calls may repeat or shorten the list
    // freely. The dots are new each time too, and their wave starts over.
    void setSteps(const QStringList &steps)
    {
        // takeAt hands over the layout item but leaves its widget alone, so both are deleted, the
        // widget first because it is reached through the item.
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto *first = new QWidget;
        auto *row = new QHBoxLayout(first);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Dots, 0, Qt::AlignVCenter);
        const Text title = steps.isEmpty() ? Text::tr(QStringLiteral("assistant.thinking"))
                                           : Text::tr(QStringLiteral("assistant.working"), {{QStringLiteral("n"), steps.size()}});
        row->addWidget((new AppText(title, TextVariant::body))->setSize(13)->setWeight(ui::TextWeight::medium)->setMaxLines(1), 1);
        m_layout->addWidget(first);
        // Shows only the last five: of 8 steps, those at index 3 to 7, with the dot on 7, while
        // the title still counts all 8. With fewer than five the start stays at 0.
        const qsizetype from = std::max<qsizetype>(0, steps.size() - kStepsShown);
        for (qsizetype i = from; i < steps.size(); ++i)
            m_layout->addWidget(new StepRow(steps[i], i == steps.size() - 1));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kit().cardBorder, 1));
        p.setBrush(kit().cardFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QVBoxLayout *m_layout;
};

WorkingView::WorkingView(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 24, 0);
    row->setSpacing(10);
    row->addWidget(new AsOrb(24, true), 0, Qt::AlignTop);
    m_box = new WorkingBox;
    row->addWidget(m_box, 0, Qt::AlignTop);
    row->addStretch(1);
    // Fills the box at once, so it shows the thinking line before the first step arrives.
    m_box->setSteps({});
}

void WorkingView::setSteps(const QStringList &steps) { m_box->setSteps(steps); }

} // namespace qm::assistant_view
