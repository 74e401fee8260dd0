/*
 * Builds the chat page and keeps it in step with the controller's state. A watcher hands each
 * state that has a value to render(), which updates the header, note, welcome, message list,
 * working view and composer in one pass. User actions go the other way, through small callbacks
 * into the controller, and the page changes when a new state arrives. showEvent() and
 * eventFilter() call render() again with the last state when the window crosses the wide
 * breakpoint. Scrolling to the end is put off to the event loop, because the list's height is
 * known only after layout.
 */
#include "features/assistant/assistant_screen.h"
#include "core/async.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/assistant/as_orb.h"
#include "features/assistant/assistant_composer.h"
#include "features/assistant/assistant_controller.h"
#include "features/assistant/assistant_parts.h"
#include "ui/first_frame.h"
#include "ui/layout/lazy_list.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/scroll_bar.h"
#include "ui/text_controller.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qm {

namespace assistant_view {

// The top of the page: the orb, the title, the state of the turn and the clear button.
class ChatHeader : public ui::KitWidget {
public:
    // The clear action is passed in, so the header needs no controller. The text column takes all
    // of the row's stretch, which keeps the button at the right edge however short the status is.
    explicit ChatHeader(std::function<void()> onClear)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 12, 16, 12);
        row->setSpacing(12);
        m_orb = new AsOrb(34);
        row->addWidget(m_orb, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(
            (new ui::AppText(ui::Text::tr(QStringLiteral("assistant.brand")), ui::TextVariant::heading))->setSize(16)->setMaxLines(1));
        auto *status = new QHBoxLayout;
        status->setSpacing(6);
        m_dot = new StatusDot;
        status->addWidget(m_dot, 0, Qt::AlignVCenter);
        m_status = (new ui::AppText(ui::Text::tr(QStringLiteral("assistant.ready")), ui::TextVariant::caption))
                       ->setMuted()
                       ->setSize(12)
                       ->setMaxLines(1);
        status->addWidget(m_status, 1);
        texts->addLayout(status);
        row->addLayout(texts, 1);
        m_clear = new ui::IconButton(ui::Icon("cleaning_services"), 20, &AppTheme::textMuted,
                                     ui::Text::tr(QStringLiteral("assistant.clear")), std::move(onClear));
        row->addWidget(m_clear, 0, Qt::AlignVCenter);
    }

    // Runs on every render(). While a turn runs, the status counts the steps so far: two steps
    // give n = 2. The clear button shows only for an idle chat that has messages.
    void showState(const AssistantState &s)
    {
        m_orb->setSpinning(s.busy);
        m_dot->setWorking(s.busy);
        m_status->setText(s.busy ? ui::Text::tr(QStringLiteral("assistant.working"), {{QStringLiteral("n"), s.steps.size()}})
                                 : ui::Text::tr(QStringLiteral("assistant.ready")));
        m_clear->setVisible(!s.messages.isEmpty() && !s.busy);
    }

    AsOrb *orb() const { return m_orb; }
    ui::AppText *status() const { return m_status; }
    ui::IconButton *clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), th().line);
    }

private:
    class StatusDot : public ui::KitWidget {
    public:
        StatusDot() { setFixedSize(8, 8); }
        void setWorking(bool working)
        {
            m_working = working;
            update();
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_working ? th().primary : th().success);
            p.drawEllipse(QRectF(1, 1, 6, 6));
        }

    private:
        bool m_working = false;
    };

    AsOrb *m_orb;
    StatusDot *m_dot;
    ui::AppText *m_status;
    ui::IconButton *m_clear;
};

} // namespace assistant_view

namespace {
constexpr int kChatMaxWidth = 860;
constexpr int kScrollMs = 250;
constexpr int kItemGap = 18;

// Both bubble classes carry Q_OBJECT, which qobject_cast needs to tell them apart. Any other
// widget gives null, which the list's rebind in syncMessages() takes as no match.
const AsMsg *messageOf(const QWidget *bubble)
{
    if (const auto *b = qobject_cast<const assistant_view::AssistantBubble *>(bubble))
        return &b->message();
    if (const auto *b = qobject_cast<const assistant_view::UserBubble *>(bubble))
        return &b->message();
    return nullptr;
}
const QString kScreenArea = QStringLiteral("assistant");
} // namespace

AssistantScreen::AssistantScreen(QWidget *parent) : ui::AuroraBackground(0.6, parent)
{
    m_input = new ui::TextController(QString(), this);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_header = new assistant_view::ChatHeader([this] { controller().clear(); });
    page->addWidget(m_header);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::KitScrollBar::dress(m_scroll);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the messages and the composer are the stops
    auto *content = new QWidget;
    auto *center = new QHBoxLayout(content);
    center->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget;
    // The column stops growing at this width, and AlignTop keeps a short chat at the top of a tall
    // viewport.
    m_column->setMaximumWidth(kChatMaxWidth);
    center->addWidget(m_column, 1, Qt::AlignTop);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(28, 12, 28, 24);
    column->setSpacing(0);
    m_items = new QVBoxLayout;
    m_items->setSpacing(kItemGap);
    column->addLayout(m_items);
    column->addStretch(1);
    m_scroll->setWidget(content);
    page->addWidget(m_scroll, 1);

    // The order of adding is the order on screen. The note keeps index 0 even while hidden, and
    // render() relies on that when it inserts the welcome at index 1.
    m_note = new assistant_view::ChatNote(ui::Text::tr(QStringLiteral("assistant.readOnly")));
    m_note->hide();
    m_items->addWidget(m_note);
    m_list = new ui::LazyList({.spacing = kItemGap, .estimatedRowHeight = 120}, {});
    m_list->hide();
    m_items->addWidget(m_list);
    m_working = new assistant_view::WorkingView;
    m_working->hide();
    m_items->addWidget(m_working);

    assistant_view::Composer::Actions actions;
    actions.send = [this] { _send(); };
    actions.stop = [this] { controller().stop(); };
    actions.setEngine = [this](const QString &v) { controller().setEngine(v); };
    // This call returns a task, so it is detached with the screen's area name; the actions around
    // it are plain calls.
    actions.setClaudeModel = [this](const QString &v) { async::detach(controller().setClaudeModel(v), kScreenArea); };
    actions.setModel = [this](const QString &v) { controller().setModel(v); };
    actions.setSite = [this](const QString &v) { controller().setSite(v); };
    m_composer = new assistant_view::Composer(m_input, actions);
    page->addWidget(m_composer);

    // Watching starts only now because render() uses the header, the list, the working view and
    // the composer, which must all exist by then.
    m_watcher = new state::Watcher(this);
    m_watcher->watch(assistant_controller::assistantProvider, [this](const state::AsyncValue<AssistantState> &v) {
        if (v.hasValue())
            render(v.value());
    });
    // Right after the page is built, not inside its construction.
    QTimer::singleShot(0, this, [this] { async::detach(controller().loadConfig(), kScreenArea); });
    ui::logFirstFrameOnScreen(this, "[assistant] first frame on screen");
}

AssistantScreen::~AssistantScreen()
{
    // The animation is created without a parent, so the page has to delete it.
    delete m_scrollAnim;
    m_scrollAnim = nullptr;
    // m_window is a QPointer and reads as null if the window has already been destroyed.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool AssistantScreen::scrolling() const { return m_scrollAnim && m_scrollAnim->state() == QAbstractAnimation::Running; }

AssistantController &AssistantScreen::controller() const
{
    return providers::appContainer->notifier(assistant_controller::assistantProvider);
}

QWidget *AssistantScreen::header() const { return m_header; }

bool AssistantScreen::isWide() const
{
    // The window's width decides, not the page's own, so anything beside the page counts too. It
    // must be asked again after the page moves to another window.
    const QWidget *w = window();
    return (w ? w->width() : width()) >= ui::metrics::wideBreakpoint;
}

QList<QWidget *> AssistantScreen::chatItems() const
{
    QList<QWidget *> out;
    // The layout also holds hidden widgets, so each is tested. The list is replaced by its built
    // rows, which keeps the result in screen order.
    for (int i = 0; i < m_items->count(); ++i) {
        QWidget *w = m_items->itemAt(i)->widget();
        if (w == m_list) {
            for (QWidget *row : m_list->shownRows())
                if (!row->isHidden())
                    out << row;
        } else if (w && !w->isHidden()) {
            out << w;
        }
    }
    return out;
}

void AssistantScreen::showEvent(QShowEvent *e)
{
    AuroraBackground::showEvent(e);
    // The page can be shown in a different window than before, so the resize filter moves along
    // with it. The old window must lose it, or its resizes would still reach this page.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    // The width may have crossed the breakpoint while the page was hidden or in another window.
    if (m_last && m_wide != isWide())
        render(*m_last);
    if (m_scrollWhenShown)
        _toEnd();
    // Only the first show takes the focus; coming back to the page leaves it where it is.
    if (!m_focused) {
        m_focused = true;
        m_composer->edit()->setFocus();
    }
}

bool AssistantScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A resize within the same layout costs nothing here: with a breakpoint of 900, going from
    // 1000 to 950 is ignored, while 950 to 880 renders again.
    if (watched == m_window && event->type() == QEvent::Resize && m_last && m_wide != isWide())
        render(*m_last);
    return AuroraBackground::eventFilter(watched, event);
}

void AssistantScreen::render(const AssistantState &s)
{
    // The argument can be m_last itself, when a resize or a show renders again; assigning it to
    // itself changes nothing.
    m_last = s;
    const bool wide = isWide();
    // On the first render m_wide is empty, which compares unequal to either bool, so the change
    // counts as true.
    const bool wideChanged = m_wide != wide;
    m_wide = wide;

    m_header->showState(s);
    const int side = wide ? 28 : 16;
    m_column->layout()->setContentsMargins(side, 12, side, 24);

    m_note->setVisible(s.config && s.config->readOnly);

    const bool welcome = s.messages.isEmpty() && !s.busy;
    const QStringList commands = s.config ? s.config->commands : AsConfig::defaultCommands();
    // A welcome is fixed once built, so a new width class or another command list means dropping
    // it here and building a fresh one below. Otherwise the existing one is kept across renders.
    if (!welcome || wideChanged || (m_welcome && m_welcome->commands() != commands)) {
        if (m_welcome) {
            // Later: a card's own tap may be what emptied the welcome.
            m_items->removeWidget(m_welcome);
            m_welcome->hide();
            m_welcome->deleteLater();
            // Cleared at once, since the deferred delete leaves the pointer set and the block
            // below would then build no replacement.
            m_welcome = nullptr;
        }
    }
    if (welcome && !m_welcome) {
        m_welcome = new assistant_view::WelcomeView(commands, wide, [this](const QString &name) { controller().command(name); });
        m_items->insertWidget(1, m_welcome);
    }

    syncMessages(s.messages);

    m_working->setVisible(s.busy);
    if (s.busy)
        m_working->setSteps(s.steps);

    m_composer->showState(s, wide);

    // Only a change of these three moves the view to the end. A fourth message or a new step
    // scrolls, while a render caused by a resize leaves the reader's position alone.
    const auto key = std::make_tuple(s.messages.size(), s.steps.size(), s.busy);
    if (m_scrollKey != key) {
        m_scrollKey = key;
        _toEnd();
    }
}

void AssistantScreen::syncMessages(const QList<AsMsg> &messages)
{
    // Most state changes, such as a new step, leave the messages alone, and returning here spares
    // the list a reset.
    if (messages == m_messages && m_list->count() == messages.size())
        return;
    // Must be stored before setRows(): the callbacks read this member by index, also later when
    // scrolling brings more rows into view.
    m_messages = messages;
    // A bubble that still shows its message stays (with a selection in it); only those in
    // view and near it are built.
    m_list->setRows({.count = int(m_messages.size()),
                     .build = [this](int i) -> QWidget * {
                         const AsMsg &m = m_messages[i];
                         if (m.role == QLatin1String("user"))
                             return new assistant_view::UserBubble(m);
                         return new assistant_view::AssistantBubble(m);
                     },
                     .rebind =
                         [this](QWidget *row, int i) {
                             // True keeps the row, which needs equal role, content, meta and error
                             // flag, not just the same index.
                             const AsMsg *shows = messageOf(row);
                             return shows && *shows == m_messages[i];
                         }});
    m_list->setVisible(!m_messages.isEmpty());
}

void AssistantScreen::_send()
{
    // Trimming serves only the test for blank input; the text goes out as typed, outer spaces
    // included.
    const QString text = m_input->text();
    if (text.trimmed().isEmpty())
        return;
    controller().send(text);
    m_input->clear();
}

void AssistantScreen::_toEnd()
{
    // After the new items are laid out and drawn.
    QTimer::singleShot(0, this, [this] {
        if (!m_scroll->isVisible()) {
            // A turn started from another page: the list goes to its end when it shows.
            m_scrollWhenShown = true;
            return;
        }
        m_scrollWhenShown = false;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // Made once and reused. It runs from 0 to 1 instead of between scroll positions, so the
        // target can move while it plays.
        if (!m_scrollAnim) {
            m_scrollAnim = new QVariantAnimation;
            m_scrollAnim->setDuration(kScrollMs);
            m_scrollAnim->setEasingCurve(QEasingCurve::OutCubic);
            m_scrollAnim->setStartValue(0.0);
            m_scrollAnim->setEndValue(1.0);
        }
        m_scrollAnim->stop();
        // Drops the handler of the previous glide. Without this, each call would add another one,
        // and they would pull the bar from different starting points.
        m_scrollAnim->disconnect(this);
        // Fixed for the whole glide. From 200 with a maximum of 1000, an eased value of 0.5 gives
        // 600; if the maximum has grown to 1200 by then, it gives 700.
        const int from = bar->value();
        // The end is read on every frame: the list may still grow while it scrolls.
        connect(m_scrollAnim, &QVariantAnimation::valueChanged, this,
                [bar, from](const QVariant &v) { bar->setValue(from + int(std::lround((bar->maximum() - from) * v.toReal()))); });
        m_scrollAnim->start();
    });
}

} // namespace qm
