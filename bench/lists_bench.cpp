// The three lists that grow with the service's data (sites, issues, keywords) at 100,
// 1,000 and 10,000 rows, each against a plain QListView over a QStringListModel of the same
// row texts (uniform item sizes, the fast plain form), doing the same work: fetch the rows
// from the stand-in, decode them, show them and paint the first frame that holds them
// (cold), then one search keystroke and clearing it again (the plain side filters through a
// QSortFilterProxyModel), 100 wheel steps down the list (the CPU time of this thread, and
// the steps that took over 50 ms), and the resident memory the open page added. `--grab list
// dark|light width file` saves pictures of our page instead. Each list, size and side runs in a process of its own, so that memory and
// caches do not carry over; the parent prints one line per figure with its ratio.
#include "bench_run.h"
#include "card_lists.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "core/theme.h"
#include "distinct_replies.h"
#include "features/more/leads_screen.h"
#include "features/more/social_screen.h"
#include "features/sites/issue_list.h"
#include "features/sites/issue_screen.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/keywords_screen.h"
#include "features/sites/site_card.h"
#include "features/sites/site_rows.h"
#include "features/sites/sites_screen.h"
#include "features/todo/todo_screen.h"
#include "memory_secure_storage.h"
#include "standin/server.h"
#include "ui/fonts.h"
#include "ui/kit_palette.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/lazy_grid.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/tappable.h"
#include "ui/text_controller.h"
#include <engine/engine.h>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kSite = QStringLiteral("site_bench_list");

const char *const kWords[] = {"Anadolu", "Ege",     "Boğaziçi", "Kuzey",   "Güney", "Yıldız", "Deniz",  "Lale",  "Çınar", "Şafak",
                              "Mavi",    "Bereket", "Atlas",    "Göktürk", "Pembe", "Zeytin", "Kervan", "Pınar", "Ören",  "Toros"};
const char *const kKinds[] = {"Lojistik",          "Otel",      "Klinik",   "Hukuk Bürosu", "Yazılım", "Fırın",
                              "Mimarlık Stüdyosu", "Veteriner", "Restoran", "Kooperatifi"};
const char *const kSeverities[] = {"critical", "serious", "warning", "info"};

QString word(int i) { return QString::fromUtf8(kWords[i % 20]); }
QString kind(int i) { return QString::fromUtf8(kKinds[i % 10]); }

// One keystroke's query: it keeps about a tenth of the rows on both sides.
const QString kSiteQuery = QStringLiteral("lale");
const QString kKeywordQuery = QStringLiteral("lale");

QJsonObject site(int i)
{
    QJsonObject s{{"id", QStringLiteral("site_b%1").arg(i)},
                  {"name", QStringLiteral("%1 %2 %3").arg(word(i), word(i / 20 + 3), kind(i))},
                  {"domain", QStringLiteral("site%1.example.com.tr").arg(i)},
                  {"issueTotals", QJsonObject{{"critical", (i * 7) % 13}, {"serious", (i * 5) % 31}, {"warning", (i * 3) % 90}}},
                  {"gsc", i % 2 == 0},
                  {"ga4", i % 3 == 0}};
    if (i % 17 != 0) {
        s.insert("healthScore", (i * 37) % 101);
        s.insert("lastCrawlAt", QStringLiteral("2026-12-%1T09:30:00Z").arg(1 + i % 14, 2, 10, QLatin1Char('0')));
    }
    return s;
}

QJsonObject issueGroup(int i)
{
    // Titles and hints of varying length, so the rows are of varying height.
    QString hint = QStringLiteral("Arama sonuçlarında gösterilecek özet metni ekleyin (%1).").arg(i);
    if (i % 3 == 0)
        hint += QStringLiteral(" Sayfanın konusunu iki cümlede anlatan, anahtar kelimeyi bir kez geçiren bir metin yeterlidir.");
    return {{"code", QStringLiteral("issue_%1").arg(i)},
            {"title", QStringLiteral("Sorun %1: %2 sayfalarında eksik meta açıklaması").arg(i).arg(word(i))},
            {"hint", hint},
            {"severity", kSeverities[i % 4]},
            {"count", 1 + (i * 11) % 300}};
}

QJsonObject keyword(int i)
{
    QJsonObject k{{"id", QStringLiteral("kw_%1").arg(i)},
                  {"keyword", QStringLiteral("%1 %2 fiyatları %3").arg(word(i).toLower(), kind(i / 20).toLower()).arg(i)},
                  {"volume", 100 + (i * 37) % 9000},
                  {"kd", (i * 13) % 100}};
    if (i % 11 != 0)
        k.insert("position", 1 + (i * 7) % 98);
    if (i % 4 == 0)
        k.insert("change", (i % 8) - 4);
    if (i % 5 == 0) {
        k.insert("aiOverview", true);
        k.insert("aiCited", i % 10 == 0);
    }
    return k;
}

QJsonArray rowsOf(const QString &list, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(list == QLatin1String("sites") ? site(i) : list == QLatin1String("issues") ? issueGroup(i) : keyword(i));
    return out;
}

// The path of the list's reply and its document around the rows.
QString pathOf(const QString &list)
{
    if (bench::cards::isCardList(list))
        return bench::cards::pathOf(list);
    if (list == QLatin1String("sites"))
        return QStringLiteral("sites");
    if (list == QLatin1String("issues"))
        return QStringLiteral("sites/") + kSite;
    return QStringLiteral("sites/") + kSite + QStringLiteral("/keywords");
}

QJsonValue documentOf(const QString &list, const QJsonArray &rows)
{
    if (list == QLatin1String("sites"))
        return rows;
    if (list == QLatin1String("issues"))
        return QJsonObject{{"id", kSite},
                           {"name", "Kuzey Ege"},
                           {"domain", "kuzeyege.com"},
                           {"issues", rows},
                           {"issueTotals", QJsonObject{{"critical", rows.size() / 4}, {"serious", rows.size() / 4}}}};
    return QJsonObject{{"avgPosition", 18.4}, {"buckets", QJsonObject{{"top3", 12}, {"top10", 40}}}, {"keywords", rows}};
}

// The texts the plain side shows: what a row of the list shows, as one line.
QStringList textsOf(const QString &list, const QJsonValue &doc)
{
    if (bench::cards::isCardList(list))
        return bench::cards::textsOf(list, doc);
    const QJsonArray rows = list == QLatin1String("sites") ? doc.toArray()
        : list == QLatin1String("issues")                  ? doc.toObject().value("issues").toArray()
                                                           : doc.toObject().value("keywords").toArray();
    QStringList out;
    out.reserve(rows.size());
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        if (list == QLatin1String("sites"))
            out << o.value("name").toString() + QStringLiteral(" · ") + o.value("domain").toString();
        else if (list == QLatin1String("issues"))
            out << QStringLiteral("[") + o.value("severity").toString() + QStringLiteral("] ") + o.value("title").toString()
                    + QStringLiteral(" — ") + o.value("hint").toString();
        else
            out << o.value("keyword").toString() + QStringLiteral("  ") + QString::number(o.value("position").toDouble());
    }
    return out;
}

qint64 residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE) / 1024;
}

// Shown and inside the window (not built far below the view).
bool shownIn(QWidget *root, QWidget *w)
{
    return w->isVisibleTo(root) && QRect(w->mapTo(root, QPoint(0, 0)), w->size()).intersects(root->rect());
}

// One side of one run: opens its page, tells when the page shows its data and when a
// keystroke's result is shown.
struct Side {
    std::function<QWidget *()> open;
    std::function<bool(QWidget *)> shows;
    std::function<void(QWidget *)> keystroke;
    std::function<bool(QWidget *)> filtered;
    std::function<void(QWidget *)> clearFilter;
    std::function<bool(QWidget *)> unfiltered;
    std::function<void()> forget = [] {};
};

struct Figures {
    std::vector<qint64> first, key, clear;
    qint64 scrollCpuUs = 0;
    int slowSteps = 0;
    qint64 memKiB = 0;
    int widgets = 0;
};

void clear(QWidget *root)
{
    while (QLayoutItem *item = root->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
}

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// The time of the first frame that shows `done` (µs), -1 if none.
qint64 frameUntil(bench::PageRoot *root, QElapsedTimer &clock, const std::function<bool()> &done)
{
    return root->frameUntil(clock, done, 120000);
}

qint64 threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// 100 steps of 120 px down the page's scroll bar, each painted, as wheel steps are.
[[gnu::noinline]] void scrollDown(QWidget *root, QWidget *page, Figures &f)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(page);
    if (!area)
        area = page->findChild<QAbstractScrollArea *>();
    if (!area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    const qint64 start = threadCpuUs();
    for (int step = 0; step < 100; ++step) {
        QElapsedTimer wall;
        wall.start();
        bar->setValue(bar->value() + 120);
        QCoreApplication::processEvents();
        root->repaint();
        if (wall.elapsed() > 50)
            ++f.slowSteps;
    }
    f.scrollCpuUs = threadCpuUs() - start;
    // For a profiler: more steps of the same kind, back at the top whenever the end is reached.
    for (int step = 0, more = qEnvironmentVariableIntValue("QM_BENCH_MORE_STEPS"); step < more; ++step) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 120);
        QCoreApplication::processEvents();
        root->repaint();
    }
}

Figures measure(bench::PageRoot *root, const Side &side, int rounds)
{
    Figures f;
    for (int r = 0; r < rounds; ++r) {
        clear(root);
        side.forget();
        const qint64 before = residentKiB();
        QElapsedTimer clock;
        clock.start();
        QWidget *page = side.open();
        root->layout()->addWidget(page);
        const qint64 first = frameUntil(root, clock, [&] { return side.shows(page); });
        if (first < 0)
            return {};
        // The first round of a process builds its first page of the kind, lays out its first
        // texts and warms the caches: its frame is no figure of the rows it shows.
        if (r > 0)
            f.first.push_back(first);
        settle();
        if (r == 0) {
            f.memKiB = residentKiB() - before;
            f.widgets = int(page->findChildren<QWidget *>().size()) + 1;
        }
        // The card lists have no search: only the first frame and the scrolling count.
        if (!side.keystroke) {
            if (r == 0)
                scrollDown(root, page, f);
            continue;
        }
        QElapsedTimer key;
        key.start();
        side.keystroke(page);
        const qint64 k = frameUntil(root, key, [&] { return side.filtered(page); });
        if (k < 0)
            return {};
        f.key.push_back(k);
        settle();
        // For a profiler: more clearings and keystrokes of the same kind, not measured.
        for (int more = qEnvironmentVariableIntValue("QM_BENCH_MORE_KEYS"); more > 0; --more) {
            side.clearFilter(page);
            frameUntil(root, key, [&] { return side.unfiltered(page); });
            side.keystroke(page);
            frameUntil(root, key, [&] { return side.filtered(page); });
        }
        QElapsedTimer back;
        back.start();
        side.clearFilter(page);
        const qint64 c = frameUntil(root, back, [&] { return side.unfiltered(page); });
        if (c < 0)
            return {};
        f.clear.push_back(c);
        settle();
        if (r == 0)
            scrollDown(root, page, f);
    }
    return f;
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The plain side: the same request through a bare QNetworkAccessManager, decoded, the row
// texts in a QStringListModel behind a proxy, in a QListView.
struct Plain {
    QNetworkAccessManager nam;
    QString origin;
    QString token;

    Side side(const QString &list, const QString &query)
    {
        Side s;
        s.open = [this, list] {
            auto *view = new QListView;
            view->setUniformItemSizes(true);
            // Scrolled in pixels as the pages are: by rows, a step of 120 would go 120 rows
            // and reach the end in a few steps, leaving the rest of the steps no work.
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            QNetworkRequest request(QUrl(origin + QStringLiteral("/api/mobile/v1/") + pathOf(list)));
            request.setRawHeader("accept", "application/json");
            request.setRawHeader("authorization", "Bearer " + token.toUtf8());
            QNetworkReply *reply = nam.get(request);
            QObject::connect(reply, &QNetworkReply::finished, view, [view, reply, list] {
                const QJsonValue data = QJsonDocument::fromJson(reply->readAll()).object().value("data");
                reply->deleteLater();
                auto *model = new QStringListModel(textsOf(list, data), view);
                auto *proxy = new QSortFilterProxyModel(view);
                proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
                proxy->setSourceModel(model);
                view->setModel(proxy);
            });
            return view;
        };
        s.shows = [](QWidget *page) {
            auto *view = static_cast<QListView *>(page);
            return view->model() && view->model()->rowCount() > 0 && view->isVisible();
        };
        s.keystroke = [query](QWidget *page) {
            static_cast<QSortFilterProxyModel *>(static_cast<QListView *>(page)->model())->setFilterFixedString(query);
        };
        s.filtered = [query](QWidget *page) {
            auto *m = static_cast<QListView *>(page)->model();
            return m->rowCount() == 0 || m->index(0, 0).data().toString().contains(query, Qt::CaseInsensitive);
        };
        s.clearFilter = [](QWidget *page) {
            static_cast<QSortFilterProxyModel *>(static_cast<QListView *>(page)->model())->setFilterFixedString(QString());
        };
        s.unfiltered = [](QWidget *page) {
            auto *m = static_cast<QListView *>(page)->model();
            return m->rowCount() == static_cast<QSortFilterProxyModel *>(m)->sourceModel()->rowCount();
        };
        return s;
    }
};

// Our side: the screen the router builds.
Side oursCards(const QString &list, int rows);

Side ours(const QString &list, const QJsonValue &doc)
{
    if (bench::cards::isCardList(list))
        return oursCards(list, int(bench::cards::textsOf(list, doc).size()));
    Side s;
    if (list == QLatin1String("sites")) {
        QList<QJsonObject> all;
        for (const QJsonValue &v : doc.toArray())
            all << v.toObject();
        const int kept = int(qm::sites::filterAndSort(all, kSiteQuery, qm::sites::SiteSort::score).size());
        // The grid on screen with `n` cards and its first card shown (a replaced grid waits
        // hidden for its deletion).
        const auto showsGrid = [](QWidget *page, qsizetype n) {
            for (const auto *grid : page->findChildren<qm::ui::LazyGrid *>()) {
                if (grid->count() != n || !grid->isVisibleTo(page->window()))
                    continue;
                const auto cards = grid->builtTiles();
                return !cards.isEmpty() && shownIn(page->window(), cards.first());
            }
            return false;
        };
        s.open = [] { return new qm::SitesScreen; };
        s.shows = [showsGrid, n = all.size()](QWidget *page) { return showsGrid(page, n); };
        s.keystroke = [](QWidget *page) { static_cast<qm::SitesScreen *>(page)->search()->setText(kSiteQuery); };
        s.filtered = [showsGrid, kept](QWidget *page) { return showsGrid(page, kept); };
        s.clearFilter = [](QWidget *page) { static_cast<qm::SitesScreen *>(page)->search()->setText(QString()); };
        s.unfiltered = s.shows;
        s.forget = [] { qm::providers::appContainer->invalidate(qm::providers::sitesProvider); };
    } else if (list == QLatin1String("issues")) {
        const QJsonArray groups = doc.toObject().value("issues").toArray();
        const QString first = groups.first().toObject().value("title").toString();
        QString firstCritical;
        for (const QJsonValue &g : groups)
            if (g.toObject().value("severity") == QLatin1String("critical")) {
                firstCritical = g.toObject().value("title").toString();
                break;
            }
        const auto showsTitle = [](QWidget *page, const QString &title) {
            for (auto *row : page->findChildren<qm::ui::AppListItem *>())
                if (row->titleText() == title && shownIn(page->window(), row))
                    return true;
            return false;
        };
        s.open = [] { return new qm::IssueScreen(kSite, QStringLiteral("_all")); };
        s.shows = [showsTitle, first](QWidget *page) { return showsTitle(page, first); };
        // The issue list has no search: its keystroke is choosing a severity.
        s.keystroke = [](QWidget *page) { page->findChild<qm::sites::IssueList *>()->setFilter(QStringLiteral("critical")); };
        s.filtered = [showsTitle, firstCritical](QWidget *page) { return showsTitle(page, firstCritical); };
        s.clearFilter = [](QWidget *page) { page->findChild<qm::sites::IssueList *>()->setFilter(QStringLiteral("all")); };
        s.unfiltered = s.shows;
        s.forget = [] { qm::providers::appContainer->invalidate(qm::providers::siteProvider(kSite)); };
    } else {
        const QList<qm::KeywordRow> rows = qm::KeywordsResult(doc.toObject()).keywords();
        const QString first = qm::keyword_rows::visibleRows(rows, QString()).first().keyword();
        const QString firstKept = qm::keyword_rows::visibleRows(rows, kKeywordQuery).first().keyword();
        const auto showsKeyword = [](QWidget *page, const QString &text) {
            for (auto *t : page->findChildren<qm::ui::Tappable *>())
                if (t->accessibleText() == text && shownIn(page->window(), t))
                    return true;
            return false;
        };
        s.open = [] { return new qm::KeywordsScreen(kSite); };
        s.shows = [showsKeyword, first](QWidget *page) { return showsKeyword(page, first); };
        s.keystroke = [](QWidget *page) { static_cast<qm::KeywordsScreen *>(page)->search()->setText(kKeywordQuery); };
        s.filtered = [showsKeyword, firstKept](QWidget *page) { return showsKeyword(page, firstKept); };
        s.clearFilter = [](QWidget *page) { static_cast<qm::KeywordsScreen *>(page)->search()->setText(QString()); };
        s.unfiltered = s.shows;
        s.forget = [] { qm::providers::appContainer->invalidate(qm::providers::keywordsProvider(kSite)); };
    }
    return s;
}

// The card lists' screens: shown when their list holds at least the rows sent (the to-do's
// selection bar and the posts' day headings are rows too) and its first row is in view.
Side oursCards(const QString &list, int rows)
{
    Side s;
    if (list == QLatin1String("todo")) {
        s.open = [] { return new qm::TodoScreen; };
        s.forget = [] {
            qm::providers::appContainer->invalidate(
                qm::providers::tasksProvider(qm::providers::TasksArg{std::nullopt, QStringLiteral("pending")}));
        };
    } else if (list == QLatin1String("social")) {
        s.open = [] { return new qm::SocialScreen; };
        s.forget = [] { qm::providers::appContainer->invalidate(qm::providers::socialPostsProvider); };
    } else {
        s.open = [] { return new qm::LeadsScreen; };
        s.forget = [] { qm::providers::appContainer->invalidate(qm::providers::leadsProvider(QStringLiteral("new"))); };
    }
    s.shows = [rows](QWidget *page) {
        for (const auto *l : page->findChildren<qm::ui::LazyList *>()) {
            if (l->count() < rows || !l->isVisibleTo(page->window()))
                continue;
            const auto shown = l->shownRows();
            return !shown.isEmpty() && shownIn(page->window(), shown.first());
        }
        return false;
    };
    return s;
}

// The reply of round `round`: the same rows, each marked with the round, so that no round
// is answered byte for byte as an earlier one (a client may keep what it decoded of a
// reply that did not change).
QJsonValue markRound(const QJsonValue &doc, int round)
{
    const auto mark = [round](QJsonArray rows) {
        for (auto &&v : rows) {
            QJsonObject o = v.toObject();
            o.insert(QStringLiteral("benchRound"), round);
            v = o;
        }
        return rows;
    };
    if (doc.isArray())
        return mark(doc.toArray());
    QJsonObject o = doc.toObject();
    for (const char *key : {"issues", "keywords", "tasks", "content", "social"})
        if (o.value(QLatin1String(key)).isArray())
            o.insert(QLatin1String(key), mark(o.value(QLatin1String(key)).toArray()));
    return o;
}

// Every round's reply of its own, scripted when the round forgets the last one.
void answerEachRound(Side &side, bench::SignedInRun &run, const QString &list, const QJsonValue &doc)
{
    side.forget = [forget = side.forget, &run, list, doc, round = 0]() mutable {
        const qm::standin::Script script =
            qm::standin::Script::answer(pathOf(list), 200, QJsonObject{{"ok", true}, {"data", markRound(doc, round++)}}).repeat(0);
        run.onServer([&run, &script] {
            run.server.clearScripts();
            run.server.script(script);
        });
        forget();
    };
}

// One list, size and side in this process; prints "RESULT first keystroke memory widgets clear
// scroll-cpu slow-steps".
int runOne(const QString &list, int n, bool plain)
{
    // Cells that nothing watches go at once, so that every round opens its list cold (the
    // program's keep-alive would hand rounds after the first the cell's previous value).
    // The stand-in answers from a thread of its own, as the service does from another
    // process: its writing of a reply of megabytes is no work of the page.
    bench::SignedInRun run(std::chrono::milliseconds(0), bench::SignedInRun::Service::ownThread);
    const QJsonValue doc = bench::cards::isCardList(list) ? bench::cards::documentOf(list, n) : documentOf(list, rowsOf(list, n));
    run.onServer([&run, script = bench::distinctAnswer(pathOf(list), doc)] { run.server.script(script); });

    bench::PageRoot root;
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    new qm::ThemeHost(&root, qm::AppThemeMode::dark);
    root.resize(1360, 860);
    root.show();
    bench::waitUntil([&] { return root.isVisible(); }, 2000, "the window to show");

    Plain base;
    base.origin = run.server.origin();
    base.token = qm::AuthStore::instance().value().token.value_or(QString());
    const QString query = list == QLatin1String("issues") ? QStringLiteral("[critical]") : kKeywordQuery;
    Side side = plain ? base.side(list, query) : ours(list, doc);
    if (bench::cards::isCardList(list))
        side.keystroke = nullptr;
    answerEachRound(side, run, list, doc);
    // As many first frames at every size, so that both sides of the ratio are the same
    // statistic of their rounds.
    const int rounds = 1 + 5;
    const Figures f = measure(&root, side, rounds);
    if (f.first.empty()) {
        std::fprintf(stderr, "%s %d: the page never showed its data\n", qPrintable(list), n);
        return 1;
    }
    const auto medianOr = [](const std::vector<qint64> &v) { return v.empty() ? qint64(-1000) : median(v); };
    std::printf("RESULT %lld %lld %lld %d %lld %lld %d\n", static_cast<long long>(median(f.first)), static_cast<long long>(medianOr(f.key)),
                static_cast<long long>(f.memKiB), f.widgets, static_cast<long long>(medianOr(f.clear)),
                static_cast<long long>(f.scrollCpuUs), f.slowSteps);
    return 0;
}

// Pictures of our page to compare a change of painting with: the window at the top of the
// list and after 3, 10 and 40 steps (rows refilled), as "<out>-<step>.png".
int grabPictures(const QString &list, const QString &mode, int width, const QString &out)
{
    bench::SignedInRun run;
    const QJsonValue doc = bench::cards::isCardList(list) ? bench::cards::documentOf(list, 1000) : documentOf(list, rowsOf(list, 1000));
    run.server.script(bench::distinctAnswer(pathOf(list), doc));
    bench::PageRoot root;
    auto *layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    new qm::ThemeHost(&root, mode == QLatin1String("light") ? qm::AppThemeMode::light : qm::AppThemeMode::dark);
    root.resize(width, 860);
    root.move(0, 0);
    root.show();
    bench::waitUntil([&] { return root.isVisible(); }, 2000, "the window to show");
    // No card under the pointer: a hovered one would differ from run to run.
    QCursor::setPos(root.screen()->geometry().bottomRight());
    const Side side = ours(list, doc);
    QWidget *page = side.open();
    layout->addWidget(page);
    QElapsedTimer clock;
    clock.start();
    if (frameUntil(&root, clock, [&] { return side.shows(page); }) < 0)
        return 1;
    settle();
    QScrollBar *bar = page->findChild<QAbstractScrollArea *>()->verticalScrollBar();
    int done = 0;
    for (int at : {0, 3, 10, 40}) {
        for (; done < at; ++done) {
            bar->setValue(bar->value() + 120);
            QCoreApplication::processEvents();
            root.repaint();
        }
        settle();
        root.repaint();
        if (!root.grab().save(QStringLiteral("%1-%2.png").arg(out).arg(at)))
            return 1;
    }
    return 0;
}

struct Result {
    double firstMs = -1, keyMs = -1, memMiB = 0, clearMs = -1, scrollMs = 0;
    int widgets = 0;
    int slowSteps = 0;
};

// How many pairs of processes (100 and 10,000 rows) the growth of the first frame is the
// median of.
constexpr int kGrowthPairs = 3;

Result spawn(const QString &list, int n, bool plain)
{
    const QList<QByteArray> v =
        bench::resultOf({QStringLiteral("--run"), list, QString::number(n), plain ? QStringLiteral("plain") : QStringLiteral("ours")});
    if (v.size() < 7)
        return {};
    return {v[0].toDouble() / 1000,
            v[1].toDouble() / 1000,
            v[2].toDouble() / 1024,
            v[4].toDouble() / 1000,
            v[5].toDouble() / 1000,
            v[3].toInt(),
            v[6].toInt()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--grab"))
        return grabPictures(args[2], args[3], args[4].toInt(), args[5]);
    if (args.size() == 5 && args[1] == QLatin1String("--run"))
        return runOne(args[2], args[3].toInt(), args[4] == QLatin1String("plain"));

    // Optional: the lists to run (sites, issues, keywords, todo, social, leads).
    QStringList lists = args.mid(1);
    if (lists.isEmpty())
        lists = {QStringLiteral("sites"), QStringLiteral("issues"), QStringLiteral("keywords")};
    if (args.size() == 1)
        lists << QStringLiteral("todo") << QStringLiteral("social") << QStringLiteral("leads");
    const int sizes[] = {100, 1000, 10000};
    bool failed = false;
    std::printf("lists: cold first data frame, one keystroke and resident memory, window 1360 x 860, %s\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    for (const QString &list : std::as_const(lists)) {
        Result at100, at10k, plain100, plain10k;
        for (int n : sizes) {
            const Result o = spawn(list, n, false);
            const Result b = spawn(list, n, true);
            if (o.firstMs < 0 || b.firstMs < 0) {
                std::printf("lists: %s %d rows: failed\n", qPrintable(list), n);
                failed = true;
                continue;
            }
            const char *name = qPrintable(list);
            std::printf("lists: %-8s %5d rows: first data frame %9.1f ms, QListView %7.1f ms, ratio %.2f\n", name, n, o.firstMs, b.firstMs,
                        o.firstMs / b.firstMs);
            if (o.keyMs >= 0) {
                std::printf("lists: %-8s %5d rows: one keystroke    %9.1f ms, proxy model %5.1f ms, ratio %.2f\n", name, n, o.keyMs,
                            b.keyMs, o.keyMs / std::max(0.001, b.keyMs));
                std::printf("lists: %-8s %5d rows: clear the filter %9.1f ms, proxy model %5.1f ms, ratio %.2f\n", name, n, o.clearMs,
                            b.clearMs, o.clearMs / std::max(0.001, b.clearMs));
            }
            std::printf("lists: %-8s %5d rows: 100 wheel steps  %9.1f ms CPU, QListView %5.1f ms, ratio %.2f; steps over 50 ms "
                        "%d, QListView %d\n",
                        name, n, o.scrollMs, b.scrollMs, o.scrollMs / std::max(0.001, b.scrollMs), o.slowSteps, b.slowSteps);
            std::printf("lists: %-8s %5d rows: memory added     %+9.1f MiB, QListView %+5.1f MiB, ratio %.2f\n", name, n, o.memMiB,
                        b.memMiB, o.memMiB / std::max(0.1, b.memMiB));
            std::printf("lists: %-8s %5d rows: widgets alive    %9d, QListView %d, ratio %.2f\n", name, n, o.widgets, b.widgets,
                        double(o.widgets) / std::max(1, b.widgets));
            if (n == 100) {
                at100 = o;
                plain100 = b;
            }
            if (n == 10000) {
                at10k = o;
                plain10k = b;
            }
            std::fflush(stdout);
        }
        if (at100.firstMs > 0 && at10k.firstMs > 0) {
            // The load of a shared machine drifts from one process to the next: the growth is
            // the median of pairs run one right after the other, each a ratio of its own.
            std::vector<double> pairs{at10k.firstMs / at100.firstMs};
            for (int more = 1; more < kGrowthPairs; ++more) {
                const Result small = spawn(list, 100, false);
                const Result large = spawn(list, 10000, false);
                if (small.firstMs > 0 && large.firstMs > 0)
                    pairs.push_back(large.firstMs / small.firstMs);
            }
            std::sort(pairs.begin(), pairs.end());
            // The plain side fetches and decodes the same replies: its own growth is what the
            // reply's transfer and decoding cost, whatever shows the rows.
            std::printf("lists: %-8s first data frame 10000 / 100 rows: ratio %.2f (aim <= 1.5; median of %d pairs, %.2f-%.2f); "
                        "QListView on the same replies %.2f\n",
                        qPrintable(list), pairs[pairs.size() / 2], int(pairs.size()), pairs.front(), pairs.back(),
                        plain10k.firstMs / std::max(0.001, plain100.firstMs));
            std::printf("lists: %-8s memory 10000 rows - 100 rows: %+.1f MiB (aim <= 40)\n", qPrintable(list), at10k.memMiB - at100.memMiB);
        }
    }
    return failed ? 1 : 0;
}
