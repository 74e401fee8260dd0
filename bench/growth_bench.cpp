// The pages that grow with a heavy user's data, each at its large size against the same
// page at a small size in the same run: the organisation switcher (opening it with 500
// organisations against 3, and one switch until the page shows it), the to-do tab (opening
// 5,000 tasks against 10, and one approve until the page shows the task gone), the
// notifications (first opening of 10,000 against 10) and the fix screen's review card (a
// diff of 20,000 lines against 20, and against 400, from git's output to the card painted).
// Every round gets a reply of its own (other names and texts), so no cache of an earlier
// round answers it. Each run is a process of its own; the parent runs three and prints, per
// figure, the ratio's min / median / max and the medians in ms of the last run.
#include "bench_run.h"
#include "card_lists.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/state/app_container.h"
#include "core/theme.h"
#include "desktop/project_fix.h"
#include "features/fix/diff_card.h"
#include "features/more/org_switcher_screen.h"
#include "features/notifications/notifications_screen.h"
#include "features/todo/todo_screen.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/glass_card.h"
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct Page {
    bench::PageRoot root;

    Page()
    {
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        new qm::ThemeHost(&root, qm::AppThemeMode::dark);
        root.resize(1360, 860);
        root.show();
        bench::waitUntil([this] { return root.isVisible(); }, 2000, "the window to show");
    }

    void clear()
    {
        while (QLayoutItem *item = root.layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The time from `clock`'s start to the first frame that shows `done` (µs).
    qint64 frameUntil(const QElapsedTimer &clock, const std::function<bool()> &done, const char *what)
    {
        const qint64 t = root.frameUntil(clock, done, 60000);
        if (t >= 0)
            return t;
        std::fprintf(stderr, "%s: not shown within 60 s\n", what);
        bench::fail("a page never showed its data");
    }

    // Builds the page and paints frames until one shows `done`.
    qint64 open(const std::function<QWidget *()> &make, const std::function<bool(QWidget *)> &done, const char *what)
    {
        clear();
        QElapsedTimer clock;
        clock.start();
        QWidget *page = make();
        root.layout()->addWidget(page);
        const qint64 t = frameUntil(
            clock, [&] { return done(page); }, what);
        settle();
        return t;
    }

    QWidget *page() const { return root.layout()->itemAt(0)->widget(); }

    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

bool shownIn(QWidget *root, QWidget *w)
{
    return w->isVisibleTo(root) && QRect(w->mapTo(root, QPoint(0, 0)), w->size()).intersects(root->rect());
}

// The page's list holds `rows` and its first row is in view.
bool listShows(QWidget *page, int rows)
{
    for (const auto *l : page->findChildren<qm::ui::LazyList *>()) {
        if (l->count() != rows || !l->isVisibleTo(page->window()))
            continue;
        const auto shown = l->shownRows();
        return !shown.isEmpty() && shownIn(page->window(), shown.first());
    }
    return false;
}

QWidget *shownNamed(QWidget *page, const QString &name)
{
    for (QWidget *w : page->findChildren<QWidget *>(name))
        if (shownIn(page->window(), w))
            return w;
    return nullptr;
}

// --- the organisation switcher ---

// The organisations the stand-in made, named for the round, in the sign-in state.
void setOrgs(const QList<QJsonObject> &made, int n, int round)
{
    QList<QJsonObject> orgs;
    for (int i = 0; i < n; ++i) {
        QJsonObject o = made[i];
        o.insert("name", QStringLiteral("%1 · tur %2").arg(o.value("name").toString()).arg(round));
        orgs << o;
    }
    qm::AuthStore::instance().setOrgs(orgs);
}

// Opens the switcher over `n` organisations and switches to the second one: the time until
// its card shows it current and the user reloaded after the switch is handled (then back
// to the first, not measured, so every round starts from the same place). Each switch
// reloads the user once; `reloads` counts them, so that no reload of a round lands in the
// next one.
void orgSwitcher(Page &page, qm::standin::Server &server, const QList<QJsonObject> &made, int n, int round, qsizetype &reloads,
                 std::vector<qint64> &open, std::vector<qint64> &pick)
{
    page.clear();
    Page::settle();
    setOrgs(made, n, round);
    const QString first = made[0].value("id").toString();
    const QString second = made[1].value("id").toString();
    const auto reloaded = [&server, &reloads] { return server.requests(QStringLiteral("me"), QStringLiteral("GET")).size() >= reloads; };
    // A list of `n` with its first card in view, or (a page without a virtual list) `n` cards
    // with the first one in view.
    const auto shows = [n, first](QWidget *p) {
        if (listShows(p, n))
            return true;
        if (p->findChild<qm::ui::LazyList *>() || !shownNamed(p, first))
            return false;
        int cards = 0;
        for (const auto *card : p->findChildren<qm::ui::GlassCard *>())
            cards += card->isVisibleTo(p) && !card->objectName().isEmpty() ? 1 : 0;
        return cards == n;
    };
    open.push_back(page.open([] { return new qm::OrgSwitcherScreen; }, shows, "the switcher"));
    auto *screen = static_cast<qm::OrgSwitcherScreen *>(page.page());
    QElapsedTimer clock;
    clock.start();
    reloads += 1;
    qm::async::detach(screen->pick(second), QStringLiteral("bench"));
    page.frameUntil(
        clock,
        [&] {
            // The card reads as checked, and no longer busy, once it shows the current mark.
            QWidget *card = shownNamed(screen, second);
            QAccessibleInterface *read = card ? QAccessible::queryAccessibleInterface(card) : nullptr;
            const bool marked = read && read->state().checked && !read->state().busy;
            return !screen->switching() && marked && reloaded();
        },
        "the switch");
    Page::settle();
    page.root.repaint();
    pick.push_back(clock.nsecsElapsed() / 1000);
    reloads += 1;
    bench::finish(qm::session::switchOrg(first), "the switch back");
    // The reloads after the switches are answered before one asked after them: once that
    // one is in, no reload of this round lands on the next round's list.
    bench::waitUntil(reloaded, 10000, "the user reloaded");
    reloads += 1;
    bench::finish(qm::session::refreshMe(), "the user reloaded once more");
    Page::settle();
}

// --- the to-do tab ---

QJsonValue todoDoc(int n, int round, int skip)
{
    QJsonObject doc = bench::cards::documentOf(QStringLiteral("todo"), n).toObject();
    QJsonArray tasks;
    const QJsonArray all = doc.value("tasks").toArray();
    for (qsizetype i = skip; i < all.size(); ++i) {
        QJsonObject t = all[i].toObject();
        t.insert("id", QStringLiteral("%1_r%2").arg(t.value("id").toString()).arg(round));
        t.insert("title", QStringLiteral("%1 (tur %2)").arg(t.value("title").toString()).arg(round));
        tasks.append(t);
    }
    doc.insert("tasks", tasks);
    return doc;
}

int rowsOf(const QJsonValue &doc)
{
    const QJsonObject o = doc.toObject();
    const int tasks = int(o.value("tasks").toArray().size());
    // The selection bar is a row too.
    return tasks + int(o.value("content").toArray().size() + o.value("social").toArray().size()) + (tasks >= 2 ? 1 : 0);
}

void todo(Page &page, qm::standin::Server &server, int n, int round, std::vector<qint64> &open, std::vector<qint64> &approve)
{
    using qm::standin::Script;
    // The last round's page goes first: invalidated while it is shown, it would fetch the
    // new reply beside the page measured.
    page.clear();
    server.clearScripts();
    const QJsonValue before = todoDoc(n, round, 0);
    const QJsonValue after = todoDoc(n, round, 1);
    const QString firstId = before.toObject().value("tasks").toArray().first().toObject().value("id").toString();
    const QString nextId = after.toObject().value("tasks").toArray().first().toObject().value("id").toString();
    server.script(Script::answer(bench::cards::pathOf(QStringLiteral("todo")), 200, QJsonObject{{"ok", true}, {"data", before}}).repeat(0));
    qm::providers::appContainer->invalidate(qm::providers::tasksProvider);
    const int rows = rowsOf(before);
    open.push_back(page.open([] { return new qm::TodoScreen; }, [rows](QWidget *p) { return listShows(p, rows); }, "the to-do tab"));
    auto *screen = static_cast<qm::TodoScreen *>(page.page());
    // After the approve the service answers without the task.
    server.clearScripts();
    server.script(Script::answer(bench::cards::pathOf(QStringLiteral("todo")), 200, QJsonObject{{"ok", true}, {"data", after}}).repeat(0));
    server.script(Script::answer(QStringLiteral("tasks/%1/approve").arg(firstId), 200, QJsonObject{{"ok", true}, {"data", QJsonObject{}}}));
    QElapsedTimer clock;
    clock.start();
    qm::async::detach(screen->taskAction(firstId, QStringLiteral("approve")), QStringLiteral("bench"));
    approve.push_back(page.frameUntil(
        clock, [&] { return !shownNamed(screen, firstId) && shownNamed(screen, nextId) && !screen->busyKey(); }, "the approve"));
    // The reload after the approve lands in this round, not in the next one's opening.
    const auto pending = qm::providers::tasksProvider(qm::providers::TasksArg{std::nullopt, QStringLiteral("pending")});
    bench::waitUntil([&] { return !qm::providers::appContainer->read(pending).isLoading(); }, 20000, "the reload after the approve");
    Page::settle();
}

// --- the notifications ---

QJsonObject notificationsDoc(int n, int round)
{
    static const char *const events[] = {"uptime.down", "issue.new", "crawl.done", "keyword.moved", "content.review"};
    static const char *const severities[] = {"critical", "serious", "warning", "info"};
    QJsonArray items;
    for (int i = 0; i < n; ++i) {
        QString body = QStringLiteral("Tur %1: taramada %2 sayfa bulundu.").arg(round).arg(i);
        if (i % 3 == 0)
            body += QStringLiteral(" Ayrıntılar sitenin sorunlar sayfasında; düzeltilenler bir sonraki taramada kapanır.");
        items.append(QJsonObject{
            {"id", QStringLiteral("ntf_b%1_r%2").arg(i).arg(round)},
            {"event", events[i % 5]},
            {"severity", severities[i % 4]},
            {"title", QStringLiteral("Bildirim %1: %2 sitesinde değişiklik").arg(i).arg(round)},
            {"body", i % 7 == 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(body)},
            {"href", i % 2 == 0 ? QJsonValue(QStringLiteral("/sites/5e1a00000006/issues/broken_links")) : QJsonValue(QJsonValue::Null)},
            {"createdAt",
             QStringLiteral("2026-12-%1T%2:30:00Z").arg(1 + (i / 24) % 14, 2, 10, QLatin1Char('0')).arg(i % 24, 2, 10, QLatin1Char('0'))},
            {"readAt", i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("2026-12-15T09:00:00Z"))}});
    }
    return QJsonObject{{"items", items}, {"unread", (n + 3) / 4}, {"total", n}};
}

void notifications(Page &page, qm::standin::Server &server, int n, int round, std::vector<qint64> &open)
{
    page.clear();
    server.clearScripts();
    server.script(
        qm::standin::Script::answer(QStringLiteral("notifications"), 200, QJsonObject{{"ok", true}, {"data", notificationsDoc(n, round)}})
            .repeat(0));
    qm::providers::appContainer->invalidate(qm::providers::notificationsProvider);
    open.push_back(page.open([] { return new qm::NotificationsScreen; }, [n](QWidget *p) { return listShows(p, n); }, "the notifications"));
}

// --- the fix screen's review card ---

QString diffText(int lines, int round)
{
    QString out = QStringLiteral("diff --git a/src/pages/urun-%1.html b/src/pages/urun-%1.html\n"
                                 "index 3f2a1c0..9b8e7d1 100644\n--- a/src/pages/urun-%1.html\n+++ b/src/pages/urun-%1.html\n")
                      .arg(round);
    for (int i = 0; i < lines; ++i) {
        if (i % 40 == 0)
            out += QStringLiteral("@@ -%1,40 +%1,40 @@ <section class=\"urun\">\n").arg(i + 1);
        else if (i % 5 == 1)
            out += QStringLiteral("-  <meta name=\"description\" content=\"Eski açıklama %1, tur %2\">\n").arg(i).arg(round);
        else if (i % 5 == 2)
            out += QStringLiteral("+  <meta name=\"description\" content=\"Kuzey Ege zeytinyağı, soğuk sıkım %1 (tur %2)\">\n")
                       .arg(i)
                       .arg(round);
        else
            out += QStringLiteral("   <p>Satır %1: ürün açıklaması ve fiyat bilgisi burada durur.</p>\n").arg(i);
    }
    return out;
}

// Whether a widget has been painted whole since it was watched: a first frame may paint a
// card's lines alone and the card around them (its glass, its header) a frame later.
class PaintedWhole : public QObject {
public:
    bool seen(QWidget *w)
    {
        if (!m_watched.contains(w)) {
            m_watched.insert(w);
            w->installEventFilter(this);
        }
        return m_done.contains(w);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Its first visible pixel in the part painted: a frame painting only a part further
        // down is not its first whole one.
        if (e->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(e)->region().contains(static_cast<QWidget *>(o)->visibleRegion().boundingRect().topLeft()))
            m_done.insert(o);
        return false;
    }

private:
    QSet<QObject *> m_watched, m_done;
};

void diff(Page &page, int lines, int round, std::vector<qint64> &open)
{
    // As git writes it: the bytes, not yet text.
    const QByteArray text = diffText(lines, round).toUtf8();
    PaintedWhole painted;
    open.push_back(page.open(
        [&text] {
            // In a scrolling page as on the fix screen: a column of its own would grow the
            // window to the card's height and paint all of it.
            QList<QWidget *> cards;
            for (const qm::FileDiff &file : qm::project_fix::parseDiff(text, qm::fix::DiffCard::kMaxLines))
                cards << new qm::fix::DiffCard(file);
            return new qm::ui::AppScreen(cards);
        },
        [&painted](QWidget *p) {
            const auto cards = p->findChildren<qm::fix::DiffCard *>();
            if (cards.isEmpty() || !cards.first()->linesView())
                return false;
            // The card's glass, its header and the lines in view painted.
            qm::fix::DiffCard *card = cards.first();
            QWidget *header = card->findChild<qm::ui::Tappable *>();
            QWidget *lines = card->linesView()->viewport();
            const bool whole = painted.seen(card) & painted.seen(header) & painted.seen(lines);
            return whole && shownIn(p->window(), lines);
        },
        "the diff card"));
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figure {
    const char *name;
    std::vector<qint64> big, small;
};

// One run: prints "RESULT name big-µs small-µs" per figure.
int runOnce(const QStringList &only)
{
    bench::SignedInRun run(std::chrono::milliseconds(0));
    qm::standin::Server &server = run.server;
    Page page;
    const auto wanted = [&only](const char *what) { return only.isEmpty() || only.contains(QLatin1String(what)); };
    std::vector<Figure> figures;

    if (wanted("orgs")) {
        server.addOrgs(QStringLiteral("demo@quillmor.example"), 500);
        bench::finish(qm::session::refreshMe(), "the user with 500 organisations");
        const QList<QJsonObject> made = qm::AuthStore::instance().value().orgs;
        if (made.size() < 500)
            bench::fail("the organisations");
        qsizetype reloads = server.requests(QStringLiteral("me"), QStringLiteral("GET")).size();
        Figure open{"org switcher: open, 500 vs 3 organisations", {}, {}};
        Figure pick{"org switcher: one switch until shown, 500 vs 3", {}, {}};
        for (int r = 0; r < kRounds; ++r) {
            orgSwitcher(page, server, made, 3, 2 * r, reloads, open.small, pick.small);
            orgSwitcher(page, server, made, 500, 2 * r + 1, reloads, open.big, pick.big);
        }
        page.clear();
        qm::AuthStore::instance().setOrgs(made);
        figures.push_back(open);
        figures.push_back(pick);
    }
    if (wanted("todo")) {
        Figure open{"to-do: open, 5000 vs 10 tasks", {}, {}};
        Figure approve{"to-do: one approve until shown, 5000 vs 10 tasks", {}, {}};
        for (int r = 0; r < kRounds; ++r) {
            todo(page, server, 10, 2 * r, open.small, approve.small);
            todo(page, server, 5000, 2 * r + 1, open.big, approve.big);
        }
        page.clear();
        figures.push_back(open);
        figures.push_back(approve);
    }
    if (wanted("notifications")) {
        Figure open{"notifications: first open, 10000 vs 10", {}, {}};
        for (int r = 0; r < kRounds; ++r) {
            notifications(page, server, 10, 2 * r, open.small);
            notifications(page, server, 10000, 2 * r + 1, open.big);
        }
        page.clear();
        figures.push_back(open);
    }
    if (wanted("diff")) {
        Figure open{"fix review card: 20000 vs 20 diff lines", {}, {}};
        // Both cards as tall as the window and more: what the diff's length costs apart from
        // the rows in view, which a card of 20 lines has fewer of.
        Figure full{"fix review card: 20000 vs 400 diff lines", {}, {}};
        for (int r = 0; r < kRounds; ++r) {
            diff(page, 20, 3 * r, open.small);
            diff(page, 20000, 3 * r + 1, open.big);
            diff(page, 400, 3 * r + 2, full.small);
        }
        full.big = open.big;
        page.clear();
        figures.push_back(open);
        figures.push_back(full);
    }
    for (const Figure &f : figures)
        std::printf("RESULT %s|%lld|%lld\n", f.name, static_cast<long long>(median(f.big)), static_cast<long long>(median(f.small)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--run"))
        return runOnce(args.mid(1));

    // Optional: the figures to run (orgs, todo, notifications, diff).
    constexpr int kRuns = 3;
    std::map<std::string, std::vector<double>> ratios;
    std::map<std::string, std::pair<double, double>> last;
    std::vector<std::string> order;
    for (int run = 0; run < kRuns; ++run) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--run")} + args);
        p.waitForFinished(1800000);
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (!line.startsWith("RESULT "))
                continue;
            const QList<QByteArray> v = line.mid(7).split('|');
            if (v.size() != 3)
                continue;
            const std::string name = v[0].toStdString();
            if (!ratios.count(name))
                order.push_back(name);
            const double big = v[1].toDouble(), small = v[2].toDouble();
            ratios[name].push_back(big / std::max(1.0, small));
            last[name] = {big / 1000, small / 1000};
        }
    }
    std::printf("growth: each at its large size against its small one, median of %d rounds per run, %d runs, window 1360 x 860, %s\n",
                kRounds, kRuns, qgetenv("QT_QPA_PLATFORM").constData());
    for (const std::string &name : order) {
        std::vector<double> r = ratios[name];
        std::sort(r.begin(), r.end());
        std::printf("growth: %-52s ratio %.2f / %.2f / %.2f (min / median / max; aim <= 1.5); last run %.1f ms vs %.1f ms\n", name.c_str(),
                    r.front(), r[r.size() / 2], r.back(), last[name].first, last[name].second);
    }
    return order.empty() ? 1 : 0;
}
