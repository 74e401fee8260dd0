/*
 * Shows the tab branches in one of two layouts: a desktop frame for wide windows, or a column with
 * the current page above a bar of buttons. The router's context is the source of truth: a tap only
 * asks it to change branch, and its change signal then updates the selected button and the frame's
 * path. There is a single navigator widget, moved between the two layouts when the window crosses
 * the breakpoint. The counters on the buttons come separately, from the watched user data.
 */
#include "app/tabs_shell.h"
#include "app/desktop_frame.h"
#include "app/router_view.h"
#include "app/sidebar_model.h"
#include "core/api/models_account.h"
#include "core/api/providers.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qm {

namespace {

struct Tab {
    const char *labelKey;
    const char *icon;
};
// The order matters: a position here is the branch index given to the router and compared with its
// current one, and the counters are set by position too (2 for to-do, 3 for notifications).
constexpr Tab kTabs[] = {
    {"tabs.overview", "grid_view"},          {"tabs.sites", "public"},    {"tabs.todo", "done_all"},
    {"tabs.notifications", "notifications"}, {"tabs.more", "more_horiz"},
};

class TabBar : public ui::KitWidget {
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        QColor fill = t.isDark ? QColor(0x07, 0x0A, 0x14) : QColor(Qt::white);
        fill.setAlpha(0xF5);
        p.fillRect(rect(), fill);
        p.fillRect(QRect(0, 0, width(), 1), t.line);
    }
};

} // namespace

TabButton::TabButton(ui::Icon icon, QString labelKey, std::function<void()> onTap, QWidget *parent)
    : KitWidget(parent), m_icon(std::move(icon)), m_labelKey(std::move(labelKey)), m_onTap(std::move(onTap))
{
    // Named after the key, not the translated label, so the name stays the same in every language.
    setObjectName(QStringLiteral("tab.") + m_labelKey);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString TabButton::label() const { return i18n::tr(m_labelKey); }

// Zero or a negative count gives an empty text, which hides the pill and leaves the count out of
// the accessible text.
QString TabButton::badgeText() const { return m_badge >= 1 ? desktop_frame::badgeText(m_badge) : QString(); }

void TabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void TabButton::setBadge(qint64 badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

void TabButton::accessiblePress()
{
    // Called through a copy, since the tap may change the page and destroy this button, and with
    // it the stored function, while it still runs.
    auto fn = m_onTap;
    if (fn)
        fn();
}

void TabButton::addAccessibleState(QAccessible::State &s) const
{
    s.checkable = true;
    s.checked = m_selected;
    s.selected = m_selected;
}

void TabButton::languageChanged()
{
    // The label is translated again at each read, so nothing stored needs renewing here.
    notifyAccessibleText();
    update();
}

void TabButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_selected ? t.accent : t.textMuted;
    const QFont labelFont = ui::fonts::sans(11, ui::TextWeight::semibold, 0.2);
    const QFontMetricsF fm(labelFont);
    const qreal labelH = fm.height();
    // Icon, a gap of 3 and the label are centred as one block: with a label 14 high the total is
    // 41, so in a button 59 high it starts at 9.
    const qreal total = 24 + 3 + labelH;
    const qreal top = (height() - total) / 2;
    const QRectF icon((width() - 24) / 2.0, top, 24, 24);
    ui::Icon shown = m_icon;
    shown.outlined = !m_selected;
    ui::paintIcon(&p, icon, shown, 24, color);
    p.setFont(labelFont);
    p.setPen(color);
    const QRectF labelBox(4, icon.bottom() + 3, width() - 8, labelH);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(label(), Qt::ElideRight, labelBox.width()));
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        const QFont f = ui::fonts::sans(10, ui::TextWeight::bold);
        // At least as wide as it is high, so a short count gives a circle: text 6 wide needs 14
        // and gets 16, text 20 wide gets 28.
        const qreal w = std::max<qreal>(16, QFontMetricsF(f).horizontalAdvance(badge) + 8);
        const QRectF pill(icon.center().x() + 4, icon.top() - 4, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        p.drawRoundedRect(pill, 8, 8);
        p.setFont(f);
        p.setPen(t.onAccent);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    if (hasFocus()) {
        ui::paintFocusRing(&p, QRectF(rect()).adjusted(1, 1, -1, -1), 10, ui::focusRingColor(t));
    }
}

void TabButton::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void TabButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A press counts only when released inside the button, and then takes the same path as an
    // accessible press.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

TabsShell::TabsShell(router::ShellContext *context, QWidget *parent) : KitWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabsShell"));
    m_modes = new QStackedLayout(this);
    m_frame = new DesktopFrame(context ? context->path() : QStringLiteral("/"), nullptr);
    m_modes->addWidget(m_frame);

    m_narrow = new QWidget;
    auto *column = new QVBoxLayout(m_narrow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TabBar;
    m_bar->setFixedHeight(60);
    auto *row = new QHBoxLayout(m_bar);
    // The top margin of 1 keeps the buttons off the line the bar paints along its upper edge.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < int(std::size(kTabs)); ++i) {
        auto *b = new TabButton(ui::Icon(kTabs[i].icon), QString::fromLatin1(kTabs[i].labelKey), [this, i] { tapped(i); });
        row->addWidget(b, 1);
        m_buttons << b;
    }
    column->addWidget(m_bar);
    m_modes->addWidget(m_narrow);

    if (context)
        connect(context, &router::ShellContext::changed, this, &TabsShell::follow);

    // Set up after the loop above, because the callback reaches into the button list by position.
    auto *watcher = new state::Watcher(m_bar);
    watcher->watch(providers::meProvider, [this](const state::AsyncValue<QJsonObject> &v) {
        // No value yet (first load, or failed without an earlier one): no counters.
        const Me me(v.valueOr(QJsonObject()));
        m_buttons[2]->setBadge(me.pending().total());
        m_buttons[3]->setBadge(me.unread());
    });
    follow();
    applyLayout();
}

void TabsShell::follow()
{
    // A branch without a button of its own leaves all of them unselected; without a context the
    // first is shown as selected.
    const int index = m_context ? m_context->currentIndex() : 0;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
    if (m_context)
        m_frame->setPath(m_context->path());
}

void TabsShell::tapped(int index)
{
    if (!m_context)
        return;
    // The current tab once more returns it to its own root.
    m_context->goBranch(index, index == m_context->currentIndex());
}

void TabsShell::applyLayout()
{
    QWidget *win = window();
    // Measured on the window rather than on this widget, unless it is the window itself: 900 is
    // wide, 899 is narrow.
    const bool wide = (win && win != this ? win->width() : width()) >= kBreakpoint;
    // Resizing within one mode moves nothing. The separate flag lets the very first pass through,
    // as a narrow start would otherwise look already done.
    if (m_laidOut && wide == m_wide)
        return;
    m_laidOut = true;
    m_wide = wide;
    QWidget *nav = m_context ? m_context->navigator() : nullptr;
    if (wide) {
        if (nav)
            m_frame->setPage(nav);
        m_modes->setCurrentWidget(m_frame);
    } else {
        // The frame gives up the page before the column takes it, as the same widget cannot sit in
        // both.
        m_frame->setPage(nullptr);
        if (nav) {
            // Position 0 puts the page above the bar, and the stretch gives it all the height the
            // fixed bar leaves.
            static_cast<QVBoxLayout *>(m_narrow->layout())->insertWidget(0, nav, 1);
            // Qt hides a widget when its parent changes, so it has to be shown again.
            nav->show();
        }
        m_modes->setCurrentWidget(m_narrow);
    }
}

void TabsShell::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    applyLayout();
}

void TabsShell::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    // Checked again here because the constructor may run before the widget is placed in its final
    // window.
    applyLayout();
}

} // namespace qm
