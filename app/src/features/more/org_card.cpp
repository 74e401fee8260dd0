/*
 * Fills, lays out and paints one organisation row as a single widget, with no child widget per
 * part. Refilling decides whether the parts' sizes may have changed and tells assistive technology
 * what differs. The rectangles for one width are computed on demand and kept until a change drops
 * them, and both the reserved height and the painting come from them. Anything new that takes up
 * room must therefore be counted in the layout, in both size hints and in the comparison made
 * while refilling.
 */
#include "features/more/org_card.h"
#include "core/api/models.h"
#include "core/theme.h"
#include "features/more/people_pieces.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qm::more {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

namespace {

constexpr int kTile = 40;
constexpr qreal kTileRadius = 12;
constexpr int kGap = 12;
constexpr int kTextGap = 2;

// Edge length of the mark. Zero means it takes no room, and the callers then drop the gap in front
// of it too.
int markSize(OrgCard::Mark mark)
{
    switch (mark) {
    case OrgCard::Mark::none: return 0;
    case OrgCard::Mark::current: return 20;
    case OrgCard::Mark::switching: return 18;
    }
    return 0;
}

// Rounded up, so that a fractional text height is not cut off by the whole-pixel rectangles.
int textHeight(const ui::TextBox &box, int width) { return int(std::ceil(box.heightForWidth(width))); }

} // namespace

OrgCard::OrgCard(std::function<void(const QString &)> onPick, QWidget *parent) : ui::GlassCard(nullptr, parent), m_onPick(std::move(onPick))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setHue(Hue::lime);
    // The id is read at the moment of the tap, so a refilled card picks the organisation it shows
    // now. Before the first refill the id is null and a tap does nothing.
    setOnTap([this] {
        if (!m_id.isNull() && m_onPick)
            m_onPick(m_id);
    });
    // The colours are the theme's when painting; the fonts stay.
    m_nameStyle = AppText::styleOf(this, TextVariant::label);
    m_roleStyle = AppText::styleOf(this, TextVariant::caption);
}

// Leaves the kept layout alone: callers must call changed() when a text may take up different
// room.
void OrgCard::setTexts(const QString &name, const QString &role)
{
    m_name.setText(name, m_nameStyle);
    m_role.setText(role, m_roleStyle);
}

void OrgCard::refill(const In &in)
{
    const OrgSummary org(in.org);
    // The old values are taken before anything is overwritten, since the comparisons below need
    // them.
    const QString before = isVisible() ? accessibleText() : QString();
    const QSize planBefore = m_plan.size();
    const QString nameBefore = m_name.text(), roleBefore = m_role.text();
    const Mark markBefore = m_mark;
    const bool currentBefore = m_current;
    m_id = org.id();
    setObjectName(m_id);
    m_letter = initialOf(org.name());
    // The code is kept beside the translated text so that languageChanged() can translate it
    // again.
    m_roleCode = org.role();
    setTexts(org.name(), Text::tr(QStringLiteral("org.role.") + m_roleCode).str());
    const ui::BadgeFace plan = ui::planFace(org.plan());
    m_plan.setText(plan.text());
    m_plan.setTone(plan.tone());
    m_mark = in.mark;
    m_current = in.isCurrent;
    setVariant(in.isCurrent ? ui::CardVariant::outline : ui::CardVariant::glass);
    setChoice(in.isCurrent);
    // A new layout is needed only when a text, the badge size or the mark size differs. Going from
    // no mark to the current mark, for instance, takes 12 + 20 = 32 pixels from the texts. A new
    // letter needs only the repaint below.
    if (m_name.text() != nameBefore || m_role.text() != roleBefore || m_plan.size() != planBefore
        || markSize(m_mark) != markSize(markBefore))
        changed();
    update();
    // A card built for a row coming into view is read when it shows.
    if (!isVisible())
        return;
    if (accessibleText() != before)
        notifyAccessibleText();
    if (m_current != currentBefore || m_mark != markBefore) {
        // The bits set here name the states that may have changed, not their new values.
        QAccessible::State states;
        states.checked = true;
        states.busy = true;
        notifyAccessibleState(states);
    }
}

void OrgCard::changed()
{
    // The default width of -1 matches no real width, so the next laid() call computes afresh.
    // Without this the same width would return the old rectangles.
    m_laid = Laid{};
    updateGeometry();
}

void OrgCard::languageChanged()
{
    const QString before = accessibleText();
    setTexts(m_name.text(), Text::tr(QStringLiteral("org.role.") + m_roleCode).str());
    changed();
    if (accessibleText() != before)
        notifyAccessibleText();
}

// Keeps the result for one width only. The returned reference points into that store, so its
// content changes with a call for another width or with changed().
const OrgCard::Laid &OrgCard::laid(int width) const
{
    if (m_laid.width == width)
        return m_laid;
    const int pad = int(ui::metrics::cardPadding);
    const QSize plan = m_plan.size();
    const int mark = markSize(m_mark);
    const int inner = std::max(0, width - 2 * pad);
    // With 300 pixels inside the padding, a badge 50 wide and a mark of 20, the texts get 300 - 40
    // - 12 - 12 - 50 - 32 = 154. A card too narrow for its fixed parts gives them 0, not a
    // negative width.
    const int texts = std::max(0, inner - kTile - kGap - kGap - plan.width() - (mark > 0 ? kGap + mark : 0));
    const int nameH = textHeight(m_name, texts);
    const int roleH = textHeight(m_role, texts);
    const int column = nameH + kTextGap + roleH;
    const int row = std::max({kTile, column, plan.height(), mark});
    const auto centred = [&](int x, int w, int h) { return QRect(pad + x, pad + (row - h) / 2, w, h); };
    Laid l;
    l.width = width;
    l.height = row + 2 * pad;
    l.tile = centred(0, kTile, kTile);
    // Name and role are centred as one column, then the rectangle is cut to the name alone.
    // Heights of 20 and 16 make a column of 38, which starts 1 pixel down in a row of 40, with the
    // role at 23.
    l.name = centred(kTile + kGap, texts, column);
    l.name.setHeight(nameH);
    l.role = QRect(l.name.left(), l.name.top() + nameH + kTextGap, texts, roleH);
    const int planX = kTile + kGap + texts + kGap;
    l.plan = centred(planX, plan.width(), plan.height());
    if (mark > 0)
        l.mark = centred(planX + plan.width() + kGap, mark, mark);
    m_laid = l;
    return m_laid;
}

QSize OrgCard::sizeHint() const
{
    const int pad = int(ui::metrics::cardPadding);
    const int mark = markSize(m_mark);
    // Rounded up so that the longer text fits on its line at the hinted width.
    const int texts = int(std::ceil(std::max(m_name.naturalWidth(), m_role.naturalWidth())));
    const int w = 2 * pad + kTile + kGap + texts + kGap + m_plan.size().width() + (mark > 0 ? kGap + mark : 0);
    return {w, heightForWidth(w)};
}

QSize OrgCard::minimumSizeHint() const
{
    const int pad = int(ui::metrics::cardPadding);
    const int mark = markSize(m_mark);
    // The texts may shrink to nothing, so only the gaps around them count. The height covers the
    // tile alone; the real one comes from heightForWidth().
    const int w = 2 * pad + kTile + kGap + kGap + m_plan.size().width() + (mark > 0 ? kGap + mark : 0);
    return {w, 2 * pad + kTile};
}

QString OrgCard::accessibleText() const
{
    QStringList parts;
    for (const QString &t : {m_name.text(), m_role.text(), m_plan.text()})
        if (!t.isEmpty())
            parts << t;
    return parts.join(QLatin1Char(' '));
}

void OrgCard::addAccessibleState(QAccessible::State &s) const
{
    GlassCard::addAccessibleState(s);
    if (m_mark == Mark::switching)
        s.busy = true;
}

void OrgCard::paintEvent(QPaintEvent *e)
{
    // The card's own face comes first, as the parts are drawn over it.
    GlassCard::paintEvent(e);
    const Laid &l = laid(width());
    const AppTheme &t = th();
    QPainter p(this);
    p.save();
    InitialTile::paint(p, QRectF(l.tile), m_letter, kTileRadius, this);
    p.restore();
    m_name.setColor(t.text);
    m_name.paint(&p, l.name.topLeft(), l.name.width());
    m_role.setColor(t.textMuted);
    m_role.paint(&p, l.role.topLeft(), l.role.width());
    p.save();
    // The badge is given only a size and paints from the origin, so the painter is moved to its
    // place.
    p.translate(l.plan.topLeft());
    m_plan.paint(p, l.plan.size(), this);
    p.restore();
    if (m_mark != Mark::none) {
        p.setRenderHint(QPainter::Antialiasing);
        const bool busy = m_mark == Mark::switching;
        ui::paintIcon(&p, l.mark, ui::Icon(busy ? "sync" : "check_circle"), markSize(m_mark), busy ? t.textMuted : t.success);
    }
}

} // namespace qm::more
