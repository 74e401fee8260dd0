#include "ui/layout/app_screen.h"
#include "core/navigation.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/scroll_bar.h"
#include "ui/toolkit_texts.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm::ui {

namespace {

class TopBar : public KitWidget {
public:
    using KitWidget::KitWidget;
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const KitPalette k = kit();
        p.fillRect(rect(), k.pageBg);
        p.fillRect(QRect(0, height() - 1, width(), 1), k.cardBorder);
    }
};

// Gives the padded column at most 1264 px, centred; the rest stays empty. `reserved`: the
// width beside the box that its page keeps for the scroll bar, taken from the cap too, so
// that the column stands where it would stand without that width kept.
class CapBox : public QWidget {
public:
    CapBox(QWidget *column, bool capped, int reserved)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (capped) {
            column->setMaximumWidth(int(metrics::pageMaxWidth) - reserved);
            row->addStretch(1);
            row->addWidget(column, 1000);
            row->addStretch(1);
        } else {
            row->addWidget(column, 1);
        }
        // Transparent, not "no background": Qt counts a widget without a system background
        // as opaque and skips painting the page below it, leaving the previous page's pixels.
    }

    // As a scroll area's content it paints the page's colour itself and is opaque, so that a
    // scroll step moves the pixels already painted and repaints only the strip that comes
    // into view, not the page and every row below it.
    void paintPage()
    {
        m_paintsPage = true;
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        if (!m_paintsPage)
            return;
        QPainter p(this);
        p.fillRect(e->rect(), KitPalette::of(this).pageBg);
    }

private:
    bool m_paintsPage = false;
};

} // namespace

AppScreen::AppScreen(Options options, const QList<QWidget *> &children, QWidget *parent) : KitWidget(parent), m_opt(std::move(options))
{
    build();
    for (QWidget *c : children)
        addChild(c);
}

AppScreen::AppScreen(const QList<QWidget *> &children, QWidget *parent) : AppScreen(Options{}, children, parent) {}

// The children are held by guarded pointers: they may go before or after the frame.
AppScreen::~AppScreen() = default;

void AppScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (m_opt.title) {
        m_bar = new TopBar(this);
        m_bar->setFixedHeight(int(metrics::topBarHeight));
        auto *row = new QHBoxLayout(m_bar);
        row->setContentsMargins(int(metrics::topBarInset), 0, int(metrics::topBarInset), 0);
        row->setSpacing(0);
        const bool modal = m_opt.modal;
        m_leading = new IconButton(modal ? Icon("close") : Icon("arrow_back"), 20, &AppTheme::textMuted,
                                   Text::of([modal] { return toolkitText(modal ? ToolkitText::close : ToolkitText::back); }),
                                   [this] { navigation::closePage(this); });
        row->addWidget(m_leading);
        auto *gap = new QWidget(m_bar);
        gap->setObjectName(QStringLiteral("leadingGap"));
        row->addWidget(gap);
        m_title = new AppText(*m_opt.title, TextVariant::heading);
        m_title->setSize(metrics::topBarTitleSize)->setWeight(TextWeight::semibold)->setLetterSpacing(-0.2)->setMaxLines(1);
        row->addWidget(m_title, 1, Qt::AlignVCenter);
        if (m_opt.onRefresh) {
            auto refresh = m_opt.onRefresh;
            m_refresh = new IconButton(Icon("refresh"), 20, &AppTheme::textMuted,
                                       Text::of([] { return toolkitText(ToolkitText::refresh); }), [refresh] { refresh(); });
            row->addWidget(m_refresh);
        }
        outer->addWidget(m_bar);
        refreshLeading();
    }

    if (m_opt.scroll) {
        m_scroll = new QScrollArea(this);
        KitScrollBar::dress(m_scroll);
    }
    // A padded page keeps the scroll bar's width always, out of its right inset: a bar that
    // came when the page grew past the window would narrow it, and the whole page would be
    // laid out and painted again at the new width. The bar paints nothing while there is
    // nothing to scroll, so a page that fits looks as it would without it.
    const int reserved = m_scroll && m_opt.padded ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    if (reserved > 0)
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_column = new QWidget;
    m_items = new QVBoxLayout(m_column);
    m_items->setSpacing(int(metrics::pageGap));
    if (m_opt.padded)
        m_items->setContentsMargins(int(metrics::pagePadLeft), int(metrics::pagePadTop), int(metrics::pagePadRight) - reserved,
                                    int(metrics::pagePadBottom));
    else
        m_items->setContentsMargins(0, 0, 0, 0);
    // Above the children: the space that centres them, none when not centred.
    m_lead = new QSpacerItem(0, 0);
    m_items->addItem(m_lead);
    m_items->addStretch(1);
    setCentered(m_opt.centered);

    auto *cap = new CapBox(m_column, m_opt.padded, reserved);
    if (m_scroll) {
        // No Tab stop of its own: the page keys below scroll it.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(cap);
        cap->setAutoFillBackground(false); // set by setWidget; the box paints the page
        cap->paintPage();
        outer->addWidget(m_scroll, 1);
    } else {
        outer->addWidget(cap, 1);
    }
}

void AppScreen::addChild(QWidget *child) { insertChild(int(m_children.size()), child); }

void AppScreen::insertChild(int index, QWidget *child)
{
    m_children.removeAll(nullptr);
    index = std::clamp(index, 0, int(m_children.size()));
    m_items->insertWidget(1 + index, child); // after the centring space
    m_children.insert(index, child);
}

void AppScreen::setCentered(bool centered)
{
    m_opt.centered = centered;
    m_lead->changeSize(0, 0, QSizePolicy::Minimum, centered ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    m_items->setStretch(0, centered ? 1 : 0);
    m_items->invalidate();
}

QList<QWidget *> AppScreen::pageChildren() const
{
    QList<QWidget *> out;
    for (const auto &c : m_children)
        if (c)
            out.append(c);
    return out;
}

bool AppScreen::showsLeadingButton() const { return m_leading && !m_leading->isHidden(); }

void AppScreen::refreshLeading()
{
    if (!m_bar)
        return;
    const bool show = m_opt.modal || navigation::canClosePage(this);
    m_leading->setVisible(show);
    if (auto *gap = m_bar->findChild<QWidget *>(QStringLiteral("leadingGap")))
        gap->setFixedWidth(show ? 4 : 12);
}

void AppScreen::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    // The column takes its length now, not a few posted layout requests later: with the bar
    // kept, no bar coming does it, and the first frame would show the column squeezed into
    // the window's height.
    if (m_scroll)
        m_scroll->setWidgetResizable(true);
    refreshLeading();
    // A modal page takes the keyboard with it: focus starts on its close button.
    if (m_opt.modal && m_leading) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused))
            m_leading->setFocus(Qt::OtherFocusReason);
    }
}

void AppScreen::keyPressEvent(QKeyEvent *e)
{
    // Escape does what the close button of a modal page does.
    if (e->key() == Qt::Key_Escape && m_opt.modal && m_leading && m_leading->isVisible()) {
        m_leading->accessiblePress();
        return;
    }
    // The page holds the focus after a navigation; its keys scroll the column.
    if (m_scroll && !(e->modifiers() & ~Qt::KeypadModifier)) {
        const std::optional<QAbstractSlider::SliderAction> move = [&]() -> std::optional<QAbstractSlider::SliderAction> {
            switch (e->key()) {
            case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
            case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
            case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
            case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
            case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
            case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
            default: return std::nullopt;
            }
        }();
        if (move) {
            m_scroll->verticalScrollBar()->triggerAction(*move);
            return;
        }
    }
    KitWidget::keyPressEvent(e);
}

bool AppScreen::focusNextPrevChild(bool next)
{
    // Tab from the page's frame (where a navigation leaves the keyboard) enters the page,
    // wherever its controls stand in the window's chain.
    if (next && hasFocus()) {
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                return true;
            }
    }
    return KitWidget::focusNextPrevChild(next);
}

QString AppScreen::accessibleText() const
{
    if (m_title)
        return m_title->shownText();
    return m_opt.name ? m_opt.name->str() : QString();
}

void AppScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kit().pageBg);
}

} // namespace qm::ui
