#include "app/desktop_frame.h"
#include "app/side_parts.h"
#include "core/api/models_account.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/store.h"
#include "core/navigation.h"
#include "core/state/watcher.h"
#include "ui/focus_carry.h"
#include "ui/primitives/app_text.h"
#include "ui/scroll_bar.h"
#include "ui/tall_fill.h"
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {

namespace {

DesktopFrame::SlotFactory &updateCardFactory()
{
    static DesktopFrame::SlotFactory f;
    return f;
}

// The scroll position of the sidebar on screen. Each shell has a frame of its own, and a
// navigation may show another one: it takes the place the last one was left at, so the
// entries stay under the pointer.
int &sidebarScroll()
{
    static int offset = 0;
    return offset;
}

class SidebarPanel : public ui::KitWidget {
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.fillRect(rect(), t.deskSidebar());
        ui::fillTall(p, QRect(width() - 1, 0, 1, height()), t.line);
    }
};

class Hairline : public ui::KitWidget {
public:
    explicit Hairline(QWidget *parent = nullptr) : KitWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), th().line);
    }
};

// Kept for the run, not per frame: a frame built while a cell reloads is handed its
// previous value, and shows it only when it is this organisation's.
desktop_frame::LoadedFor &meLoadedFor()
{
    static desktop_frame::LoadedFor f;
    return f;
}

desktop_frame::LoadedFor &sitesLoadedFor()
{
    static desktop_frame::LoadedFor f;
    return f;
}

QString currentOrgKey() { return desktop_frame::orgKey(AuthStore::instance().value()); }

template <class T>
bool sidebarSettled(const state::AsyncValue<T> &v)
{
    return v.hasValue() && !v.isLoading() && !v.hasError();
}

QWidget *headingWidget(const QString &label)
{
    auto *box = new QWidget;
    box->setObjectName(label); // kept by its text while the list is built again
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(10, 14, 10, 6);
    auto *text = new ui::AppText(label, ui::TextVariant::mono);
    text->setSize(10.5)->setWeight(ui::TextWeight::semibold)->setLetterSpacing(0.8)->setColor(&AppTheme::textFaint);
    text->setMaxLines(1);
    l->addWidget(text);
    return box;
}

} // namespace

void DesktopFrame::setUpdateCardFactory(SlotFactory factory) { updateCardFactory() = std::move(factory); }

DesktopFrame::DesktopFrame(QString path, QWidget *page, QWidget *parent) : KitWidget(parent), m_path(std::move(path))
{
    setObjectName(QStringLiteral("DesktopFrame"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);

    m_sidebar = new SidebarPanel(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(240);
    auto *column = new QVBoxLayout(m_sidebar);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    m_header = new OrgHeader([this] { navigation::open(this, QStringLiteral("/org-switcher")); });
    column->addWidget(m_header);

    auto *scroll = m_scroll = new QScrollArea;
    ui::KitScrollBar::dress(scroll);
    scroll->setFocusPolicy(Qt::NoFocus); // its entries are the Tab stops
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(8, 6, 8, 8);
    m_listLayout->setSpacing(1);
    scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the sidebar panel paints behind it
    column->addWidget(scroll, 1);

    if (const SlotFactory &factory = updateCardFactory()) {
        // The card carries its own margin, so a hidden card leaves no gap.
        if (QWidget *card = factory())
            column->addWidget(card);
    }
    column->addWidget(new Hairline);
    m_user = new UserRow([this] { navigation::open(this, QStringLiteral("/settings")); });
    column->addWidget(m_user);

    m_row->addWidget(m_sidebar);
    setPage(page);

    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_placing && isVisible())
            sidebarScroll() = value;
    });
    // A wheel, a drag or a click on the bar: the user's own place from now on.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_followPlace = false; });
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_followPlace)
            keepPlace();
    });

    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::meProvider, [this](const state::AsyncValue<QJsonObject> &v) {
        m_me = v.valueOr(QJsonObject());
        meLoadedFor().heard(sidebarSettled(v), currentOrgKey());
        rebuildList();
    });
    watcher->watch(providers::sitesProvider, [this](const state::AsyncValue<providers::Rows> &v) {
        m_sites = v.valueOr({});
        sitesLoadedFor().heard(sidebarSettled(v), currentOrgKey());
        rebuildList();
    });
    watcher->watch(store::canWriteProvider, [this](const state::AsyncValue<bool> &v) {
        m_canWrite = v.valueOr(false);
        rebuildList();
    });
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &v) {
        const AuthState auth = v.valueOr(AuthState::initial());
        m_header->setLabel(desktop_frame::orgLabel(auth));
        const QString plan = auth.org ? OrgSummary(*auth.org).plan() : QString();
        m_user->setUser(desktop_frame::userName(auth), desktop_frame::userCaption(plan, main::appVersion()));
        rebuildList(); // another organisation's counters and sites go at once
    });
    // Listed once all the cells have answered, not once per cell with the others still empty.
    m_listReady = true;
    rebuildList();
}

void DesktopFrame::setPage(QWidget *page)
{
    if (m_page == page)
        return;
    if (m_page)
        m_row->removeWidget(m_page);
    m_page = page;
    if (page) {
        m_row->addWidget(page, 1);
        page->show();
    }
}

void DesktopFrame::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_followPlace = true;
    rebuildList();
}

bool DesktopFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The update card takes height from the list: an entry reached by the keyboard is
    // scrolled fully into view, wherever the focus came from. Focus put there any other
    // way (given back after a rebuild, left over by a page that went) moves no list.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_scroll->ensureWidgetVisible(static_cast<QWidget *>(watched), 0, 4);
    }
    return KitWidget::eventFilter(watched, event);
}

void DesktopFrame::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    m_followPlace = true;
    keepPlace();
}

void DesktopFrame::keepPlace()
{
    if (!isVisible())
        return;
    m_placing = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(sidebarScroll());
    const QList<SideItem *> shown = items();
    const auto selected = std::find_if(shown.cbegin(), shown.cend(), [](SideItem *i) { return i->entry().selected; });
    if (selected != shown.cend()) {
        m_listLayout->activate();
        m_scroll->ensureWidgetVisible(*selected, 0, 4);
    }
    m_placing = false;
    // Once the list has its full height, where the selected entry brought it is the
    // sidebar's place; before, a short list only clamps it.
    if (m_list->height() >= m_listLayout->totalMinimumSize().height())
        sidebarScroll() = bar->value();
}

QList<SideItem *> DesktopFrame::items() const
{
    QList<SideItem *> out;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto *item = qobject_cast<SideItem *>(m_listLayout->itemAt(i)->widget()))
            out << item;
    }
    return out;
}

void DesktopFrame::navigate(const desktop_frame::SideEntry &entry)
{
    if (entry.nav == desktop_frame::SideEntry::Nav::go)
        navigation::go(entry.target);
    else if (entry.nav == desktop_frame::SideEntry::Nav::push)
        navigation::open(this, entry.target);
}

void DesktopFrame::rebuildList()
{
    if (!m_listReady)
        return;
    const QString org = currentOrgKey();
    const QList<desktop_frame::SideEntry> next =
        desktop_frame::entries(m_path, meLoadedFor().belongsTo(org) ? m_me : QJsonObject(),
                               sitesLoadedFor().belongsTo(org) ? m_sites : api::JsonRows(), m_canWrite);
    if (next == m_entries && !m_listLayout->isEmpty())
        return;
    m_entries = next;
    // The entries change under the scroll bar: no place is taken from the half-built list.
    m_placing = true;
    const ui::FocusSpot spot(m_list);
    // An entry that stays (by its name; a heading by its text) keeps its widget: a new
    // place or selection repaints those that changed, not the whole list.
    QHash<QString, QWidget *> kept;
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            const auto *side = qobject_cast<SideItem *>(w);
            QWidget *&slot = kept[side ? side->entry().name : QStringLiteral("heading:") + w->objectName()];
            if (slot) { // a name twice: only one of them can stay
                slot->hide();
                slot->deleteLater();
            }
            slot = w;
        }
        delete item;
    }
    for (const desktop_frame::SideEntry &e : std::as_const(m_entries)) {
        const bool heading = e.kind == desktop_frame::SideEntry::Kind::heading;
        QWidget *w = kept.take(heading ? QStringLiteral("heading:") + e.label : e.name);
        if (heading) {
            m_listLayout->addWidget(w ? w : headingWidget(e.label));
            continue;
        }
        auto onTap = [this, e] { navigate(e); };
        if (auto *item = qobject_cast<SideItem *>(w)) {
            item->setEntry(e, std::move(onTap));
        } else {
            item = new SideItem(e, std::move(onTap), m_list);
            item->installEventFilter(this);
            w = item;
        }
        m_listLayout->addWidget(w);
    }
    for (QWidget *gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater(); // the tap that led here may still be on the stack
    }
    // The keyboard goes down the list as it stands now, kept entries and new ones alike.
    const QList<SideItem *> listed = items();
    for (qsizetype i = 1; i < listed.size(); ++i)
        QWidget::setTabOrder(listed[i - 1], listed[i]);
    m_listLayout->addStretch(1);
    // Shown and placed before the focus comes back: the focused entry is scrolled into
    // view from where it stands, not from where a new widget starts (a layout leaves out
    // the widgets not shown yet).
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (QWidget *w = m_listLayout->itemAt(i)->widget())
            w->show();
    m_listLayout->activate();
    spot.restoreIn(m_list);
    m_placing = false;
    if (m_followPlace)
        keepPlace();
}

void DesktopFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kit().pageBg);
}

} // namespace qm
