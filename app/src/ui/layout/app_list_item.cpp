/*
 * Measures, paints and handles input for a list row, and stacks rows into a titled card.
 * geometryFor() turns a width into the text position and height that the size hints and
 * paintEvent() use; place() repeats its arithmetic at the sides to position the two child widgets.
 * New texts and language changes go through restyle(), which refills the text boxes before asking
 * for a new layout. Mouse, keyboard and assistive presses all end in accessiblePress().
 */
#include "ui/layout/app_list_item.h"
#include "ui/focus_ring.h"
#include "ui/layout/app_divider.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/tiles.h"
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace qm::ui {

namespace {
constexpr qreal kSide = 16;
constexpr qreal kVert = 13;
constexpr qreal kTile = 38;
} // namespace

AppListItem::AppListItem(Options options, QWidget *parent) : KitWidget(parent), m_opt(std::move(options))
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    m_title.setMaxLines(2);
    m_subtitle.setMaxLines(2);
    m_leading = m_opt.leading;
    m_trailing = m_opt.trailing;
    // The row becomes the owner of both side views. From here on the code reads the guarded
    // m_leading and m_trailing, which turn null if a view is deleted elsewhere; the raw pointers
    // left in m_opt would not.
    if (m_leading)
        m_leading->setParent(this);
    if (m_trailing)
        m_trailing->setParent(this);
    if (m_opt.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    restyle();
}

// An explicit option wins over the default, so a row with onTap and chevron = false can be tapped
// but shows no arrow.
bool AppListItem::showsChevron() const { return m_opt.chevron.value_or(bool(m_opt.onTap)); }

QColor AppListItem::titleColor() const { return m_opt.danger ? th().danger : th().text; }

QColor AppListItem::iconColor() const
{
    // The order decides: a colour set by the caller beats the danger colour, which beats the hue.
    const AppTheme &t = th();
    if (m_opt.iconColor.isSet())
        return m_opt.iconColor.resolve(t);
    if (m_opt.danger)
        return t.danger;
    return t.hueText(effectiveHue());
}

void AppListItem::restyle()
{
    // The texts must be in the boxes before updateGeometry(), because the height is measured from
    // them.
    m_title.setText(m_opt.title.str(), AppText::styleOf(this, TextVariant::label, TextWeight::semibold, titleColor()));
    const QString sub = m_opt.subtitle ? m_opt.subtitle->str() : QString();
    m_subtitle.setText(sub, AppText::styleOf(this, TextVariant::caption, std::nullopt, th().textMuted));
    updateGeometry();
    place();
    update();
}

void AppListItem::setTexts(Text title, std::optional<Text> subtitle)
{
    // Compared before and after, so that refilling a row with the same texts announces nothing.
    const QString before = accessibleText();
    m_opt.title = std::move(title);
    m_opt.subtitle = std::move(subtitle);
    restyle();
    if (before != accessibleText())
        notifyAccessibleText();
}

void AppListItem::languageChanged()
{
    const QString before = m_title.text();
    restyle();
    if (before != m_title.text())
        notifyAccessibleText();
}

bool AppListItem::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        // A leading or trailing view changed its size.
        updateGeometry();
        place();
    }
    return KitWidget::event(e);
}

// With an icon, no side views and a chevron, width 360 gives textX = 16 + 38 + 12 = 66, a right
// edge of 360 - 16 - 24 = 320 and textW = 254. A 20 px title alone is lower than the tile, so the
// height is 2 * 13 + 38 = 64.
AppListItem::Geometry AppListItem::geometryFor(qreal width) const
{
    Geometry g;
    qreal x = kSide;
    qreal sideH = 0;
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        g.leadW = s.width();
        sideH = std::max<qreal>(sideH, s.height());
        x += g.leadW + 12;
    } else if (!m_opt.icon.isNull()) {
        g.leadW = kTile;
        sideH = kTile;
        x += kTile + 12;
    }
    qreal right = width - kSide;
    // The chevron's 20 px and a gap of 4; place() takes off the same 24, and the two must change
    // together.
    if (showsChevron())
        right -= 20 + 4;
    if (m_trailing) {
        const QSize s = m_trailing->sizeHint();
        g.trailW = s.width();
        sideH = std::max<qreal>(sideH, s.height());
        right -= g.trailW + 8;
    }
    g.textX = x;
    // At least 1, so that a very narrow row never measures text at a zero or negative width.
    g.textW = std::max<qreal>(1, right - x);
    g.middleH = m_title.heightForWidth(g.textW);
    if (!m_subtitle.text().isEmpty())
        g.middleH += 2 + m_subtitle.heightForWidth(g.textW);
    // Rounded up, since heightForWidth() cuts to int and would otherwise lose a fraction of the
    // last line.
    g.height = std::ceil(2 * kVert + std::max(g.middleH, sideH));
    return g;
}

QSize AppListItem::sizeHint() const
{
    const int w = 360;
    return {w, heightForWidth(w)};
}

QSize AppListItem::minimumSizeHint() const
{
    // One line of title beside whatever stands at the sides.
    qreal side = 0;
    if (m_leading)
        side = m_leading->sizeHint().height();
    else if (!m_opt.icon.isNull())
        side = kTile;
    if (m_trailing)
        side = std::max<qreal>(side, m_trailing->sizeHint().height());
    return {120, int(std::ceil(2 * kVert + std::max(side, m_title.heightOfLines(1))))};
}

int AppListItem::heightForWidth(int width) const { return int(geometryFor(width).height); }

// The row has no layout of its own, so the side views get their hinted size here, centred
// vertically. It has to run again whenever the row's size, or a view's, changes.
void AppListItem::place()
{
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        m_leading->setGeometry(int(kSide), (height() - s.height()) / 2, s.width(), s.height());
    }
    if (m_trailing) {
        const QSize s = m_trailing->sizeHint();
        qreal right = width() - kSide;
        if (showsChevron())
            right -= 24;
        m_trailing->setGeometry(int(right - s.width()), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void AppListItem::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    place();
}

QString AppListItem::accessibleText() const
{
    QString t = m_title.text();
    if (!m_subtitle.text().isEmpty())
        t += QStringLiteral(", ") + m_subtitle.text();
    return t;
}

void AppListItem::accessiblePress()
{
    if (m_opt.onTap) {
        // Runs a copy: the handler may delete this row, and m_opt.onTap with it, while it is still
        // executing.
        auto fn = m_opt.onTap;
        fn();
    }
}

void AppListItem::mousePressEvent(QMouseEvent *e) { m_press.press(e, bool(m_opt.onTap)); }

void AppListItem::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

void AppListItem::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    m_press.cancel();
}

void AppListItem::keyPressEvent(QKeyEvent *e)
{
    if (m_opt.onTap && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        accessiblePress();
        return;
    }
    KitWidget::keyPressEvent(e);
}

void AppListItem::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_press.held())
        p.fillRect(rect(), kit().rowPressed);
    if (hasFocus()) {
        paintFocusRing(&p, QRectF(rect()).adjusted(1, 0, -1, 0), 10, focusRingColor(t));
    }
    const Geometry g = geometryFor(width());
    // Same condition as in geometryFor(): a leading view takes the place of the icon tile.
    if (!m_leading && !m_opt.icon.isNull())
        SoftTile::paint(&p, QRectF(kSide, (height() - kTile) / 2, kTile, kTile), t, effectiveHue(), m_opt.icon, iconColor());
    m_title.setColor(titleColor());
    m_subtitle.setColor(t.textMuted);
    // Centres title and subtitle as one block: with height 64 and middleH 20 the title starts at y
    // = 22.
    qreal y = (height() - g.middleH) / 2;
    m_title.paint(&p, QPointF(g.textX, y), g.textW);
    if (!m_subtitle.text().isEmpty()) {
        y += m_title.heightForWidth(g.textW) + 2;
        m_subtitle.paint(&p, QPointF(g.textX, y), g.textW);
    }
    if (showsChevron())
        paintIcon(&p, QRectF(width() - kSide - 20, (height() - 20) / 2.0, 20, 20), Icon("chevron_right"), 20, t.textFaint);
}

AppListItem *listRow(Text title, std::optional<Text> subtitle, Icon icon, Hue hue, std::function<void()> onTap)
{
    // Created without a parent; the caller has to put it into a layout or a group, which then owns
    // it.
    return new AppListItem(
        {.title = std::move(title), .subtitle = std::move(subtitle), .icon = std::move(icon), .hue = hue, .onTap = std::move(onTap)});
}

ListGroup::ListGroup(std::optional<Text> title, const QList<QWidget *> &children, QWidget *parent) : VCol({}, 8, CrossAxis::stretch, parent)
{
    if (title) {
        auto *holder = new QWidget;
        auto *h = new QVBoxLayout(holder);
        h->setContentsMargins(4, 0, 4, 0);
        h->addWidget(new AppText(*title, TextVariant::mono));
        addChild(holder);
    }
    // The body and its layout must exist before the first addRow(), which appends to them.
    m_body = new QWidget;
    auto *col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(0);
    auto *card = new GlassCard(m_body);
    card->setPadded(false);
    addChild(card);
    for (QWidget *c : children)
        addRow(c);
}

void ListGroup::addRow(QWidget *row)
{
    auto *col = static_cast<QVBoxLayout *>(m_body->layout());
    // A divider goes before each row except the first, so three rows get two dividers and none
    // trails at the end.
    if (m_rows > 0)
        col->addWidget(new AppDivider(68));
    col->addWidget(row);
    ++m_rows;
}

// Direct children only, so that a divider inside a row's own content is not counted.
int ListGroup::dividerCount() const { return int(m_body->findChildren<AppDivider *>(Qt::FindDirectChildrenOnly).size()); }

} // namespace qm::ui
