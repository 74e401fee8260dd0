// Opening the site list with 500 sites and the page of a site with 200 issue groups: the
// time from building the screen to the first painted frame that shows the data, each
// against the plain form of the same work in the same run. Each is measured cold (the cell
// fetches from the stand-in, in this process on a loopback port; the plain form sends the
// same request through a bare QNetworkAccessManager and decodes the reply) and warm (the
// cell still holds its value, as when the user comes back; the plain form shows the data
// it decoded before). The plain site list is a QListView with uniform item sizes over the
// rows' texts, the plain site page a few QLabels for the header figures above a QListView
// of the issue groups, and the plain keystroke a QSortFilterProxyModel's filter. Prints
// medians of several rounds and each figure's ratio to its own plain form.
#include "bench_run.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "core/theme.h"
#include "distinct_replies.h"
#include "features/sites/site_card.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/sites_screen.h"
#include "memory_secure_storage.h"
#include "standin/server.h"
#include "ui/fonts.h"
#include "ui/kit_palette.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/lazy_grid.h"
#include "ui/primitives/app_text.h"
#include "ui/text_controller.h"
#include <engine/engine.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;
// Sets both how many sites are generated and how many rows the predicates wait for. The two must
// agree, because the row count is compared for equality.
constexpr int kSites = 500;
constexpr int kIssueGroups = 200;
// The detail's id, the scripted path, the plain request and the SiteDetailScreen all use this one
// id, so they ask for the same answer.
const QString kBenchSite = QStringLiteral("site_bench_200");

const char *const kWords[] = {"Anadolu", "Ege",     "Boğaziçi", "Kuzey",   "Güney", "Yıldız", "Deniz",  "Lale",  "Çınar", "Şafak",
                              "Mavi",    "Bereket", "Atlas",    "Göktürk", "Pembe", "Zeytin", "Kervan", "Pınar", "Ören",  "Toros"};
const char *const kKinds[] = {"Lojistik",          "Otel",      "Klinik",   "Hukuk Bürosu", "Yazılım", "Fırın",
                              "Mimarlık Stüdyosu", "Veteriner", "Restoran", "Kooperatifi"};

// Everything derives from `i`, so each run gets the same data. Site 45 takes words 5 and 2 and
// kind 5, which gives "Yıldız Boğaziçi Fırın". The names repeat after 400 sites (site 400 is named
// like site 0), while id and domain stay unique.
QJsonObject benchSite(int i)
{
    const QString name =
        QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(kWords[i % 20]), QString::fromUtf8(kWords[(i / 20) % 20]), QString::fromUtf8(kKinds[i % 10]));
    QJsonObject totals{{"critical", (i * 7) % 13}, {"serious", (i * 5) % 31}, {"warning", (i * 3) % 90}};
    QJsonObject site{{"id", QStringLiteral("site_b%1").arg(i)},
                     {"name", name},
                     {"domain", QStringLiteral("site%1.example.com.tr").arg(i)},
                     {"issueTotals", totals},
                     {"gsc", i % 2 == 0},
                     {"ga4", i % 3 == 0},
                     {"gbp", i % 5 == 0},
                     {"repo", i % 7 == 0}};
    // Every 17th site, from 0 to 493, lacks score, crawl time and uptime, so 30 of the 500 rows
    // take the path for missing values. The plain list shows such a score as 0, since toInt() on
    // an absent value gives 0.
    if (i % 17 != 0) {
        site.insert("healthScore", (i * 37) % 101);
        // The day runs from 01 to 14 and is padded to two digits, which keeps the string a valid
        // ISO date: site 3 gets "04".
        site.insert("lastCrawlAt", QStringLiteral("2026-12-%1T09:30:00Z").arg(1 + i % 14, 2, 10, QLatin1Char('0')));
        site.insert("uptime", i % 23 == 0 ? "down" : "up");
    }
    return site;
}

// The answer for the one detail page. The issue totals are fixed figures and are not summed from
// the generated groups, so changing kIssueGroups leaves them as they are.
QJsonObject benchDetail()
{
    QJsonArray issues;
    const char *const severities[] = {"critical", "serious", "warning", "info"};
    // The severities take turns, 50 groups each, and the counts stay within 1 to 300: group 30
    // gets 1 + 330 % 300 = 31.
    for (int i = 0; i < kIssueGroups; ++i)
        issues.append(QJsonObject{{"code", QStringLiteral("issue_%1").arg(i)},
                                  {"title", QStringLiteral("Sorun türü %1: eksik meta açıklaması").arg(i)},
                                  {"hint", QStringLiteral("Arama sonuçlarında gösterilecek özet metni ekleyin (%1).").arg(i)},
                                  {"severity", severities[i % 4]},
                                  {"count", 1 + (i * 11) % 300}});
    QJsonArray history;
    // Thirty entries fill November exactly, from 01 to 30; a larger count would produce dates that
    // do not exist.
    for (int i = 0; i < 30; ++i)
        history.append(QJsonObject{{"date", QStringLiteral("2026-11-%1").arg(1 + i, 2, 10, QLatin1Char('0'))}, {"score", 50 + i % 20}});
    return QJsonObject{{"id", kBenchSite},
                       {"name", "Kuzey Ege Zeytinyağları Kooperatifi ve Doğal Ürünler Pazarı"},
                       {"domain", "kuzeyegezeytin.com"},
                       {"healthScore", 67},
                       {"issueTotals", QJsonObject{{"critical", 40}, {"serious", 120}, {"warning", 300}}},
                       {"issues", issues},
                       {"pages", 1240},
                       {"affectedPages", 418},
                       {"trackedKeywords", 88},
                       {"pendingTasks", 6},
                       {"content", QJsonObject{{"review", 2}, {"draft", 3}, {"published", 14}}},
                       {"index", QJsonObject{{"counts", QJsonObject{{"pass", 1100}, {"fail", 40}}}}},
                       {"integrations",
                        QJsonObject{{"gsc", true},
                                    {"ga4", true},
                                    {"gbp", false},
                                    {"pixel", true},
                                    {"indexnow", true},
                                    {"llmsTxt", false},
                                    {"repo", "kuzeyege/web"},
                                    {"contentChannel", "wordpress"},
                                    {"pixelLastSeenAt", "2026-12-15T07:00:00Z"}}},
                       {"lastCrawl", QJsonObject{{"finishedAt", "2026-12-14T09:30:00Z"}, {"pages", 1240}}},
                       {"scoreHistory", history},
                       {"uptime", QJsonObject{{"status", "up"}, {"uptime30d", 0.99874}}},
                       {"createdAt", "2025-03-02T10:00:00Z"}};
}

// Owns the root window and holds one page at a time in its layout. The root must have a layout
// before the first open(), because clear() and page() go through it without a check.
struct Bench {
    std::unique_ptr<bench::PageRoot> root;

    // Takes the page off the root; nothing of it stays to read a cell.
    void clear()
    {
        // takeAt() returns null once the layout is empty, which ends the loop. A layout item does
        // not own its widget, so both are deleted, the widget first because it is reached through
        // the item.
        while (QLayoutItem *item = root->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // main() never enters exec(), and without a running event loop Qt does not promise to
        // deliver deferred deletes in ordinary event processing. They are therefore sent by name,
        // so that objects left to deleteLater() are gone before the next page is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Valid only while a page is open: after clear() the layout has no item 0 and this would
    // dereference null.
    QWidget *page() const { return root->layout()->itemAt(0)->widget(); }

    // Builds the page, shows it and paints frames until one shows the data; the time of that.
    qint64 open(const char *what, const std::function<QWidget *()> &make, const std::function<bool(QWidget *)> &shows)
    {
        // Before the clock starts, so that tearing down the previous page is not charged to this
        // one.
        clear();
        QElapsedTimer clock;
        clock.start();
        QWidget *page = make();
        root->layout()->addWidget(page);
        // The predicate is given the page just built, and a negative result means that the 30,000
        // ms passed without it holding.
        const qint64 frame = root->frameUntil(
            clock, [&] { return shows(page); }, 30000);
        if (frame < 0) {
            std::fprintf(stderr, "%s: no frame showed the data within 30 s\n", what);
            bench::fail("a page never showed its data");
        }
        settle();
        // Read from the same clock as the frame, so it counts from the start of building and
        // includes the first frame. The next open() overwrites it, so callers must take it before
        // then.
        lastSettled = clock.nsecsElapsed() / 1000;
        return frame;
    }

    // One keystroke's change and the frame painted after it.
    qint64 keystroke(const std::function<void()> &type)
    {
        // Typing, the events it posts and one synchronous repaint are inside the measured time.
        // The settling afterwards is outside it, but still runs so that leftover work does not
        // fall into the next measurement.
        QElapsedTimer clock;
        clock.start();
        type();
        QCoreApplication::processEvents();
        root->repaint();
        const qint64 t = clock.nsecsElapsed() / 1000;
        settle();
        return t;
    }

    // Until the events that the page's first frame left behind are handled.
    static void settle()
    {
        // Handlers may post further events, so one pass would not be enough. Each pass ends early
        // when nothing is pending, and a timer due after the last pass is not waited for.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    qint64 lastSettled = 0;
};

// The plain form of the same work: the same requests through a bare QNetworkAccessManager,
// decoded, shown in stock widgets. Warm builds from the data the last cold open decoded.
struct Plain {
    // `sites` and `site` are filled only by the cold opens. A warm open before any cold one would
    // show no rows, and its predicate would never hold.
    QNetworkAccessManager nam;
    QString origin;
    QString token;
    QJsonArray sites;
    QJsonObject site;

    // GETs `path` and hands the reply's data to `done` while `owner` lives.
    void fetch(const QString &path, QObject *owner, std::function<void(const QJsonValue &)> done)
    {
        QNetworkRequest request(QUrl(origin + QStringLiteral("/api/mobile/v1/") + path));
        request.setRawHeader("accept", "application/json");
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = nam.get(request);
        // `owner` is the connection's context object, so once the page is deleted the handler no
        // longer runs and cannot touch a dead widget. deleteLater() may come before readAll()
        // because the deletion is deferred until after the handler.
        QObject::connect(reply, &QNetworkReply::finished, owner, [reply, done = std::move(done)] {
            reply->deleteLater();
            // No error is checked here: a reply without "data" decodes to an empty list or object,
            // the expected row count is not reached, and open() reports the time-out.
            done(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")));
        });
    }

    // Made without a parent; the layout it is added to gives it one. Uniform sizes let the view
    // measure one item instead of each row.
    static QListView *listView()
    {
        auto *view = new QListView;
        view->setUniformItemSizes(true);
        return view;
    }

    // The rows' texts behind a filter proxy, as the view's model.
    static void show(QListView *view, const QStringList &texts)
    {
        // The proxy belongs to the view and the string model to the proxy, so deleting the page
        // frees all three. The keystroke measurement casts the view's model to this proxy type, so
        // the proxy must stay the outermost model.
        auto *proxy = new QSortFilterProxyModel(view);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy->setSourceModel(new QStringListModel(texts, proxy));
        view->setModel(proxy);
    }

    // One string per site: site 1 becomes "Ege Anadolu Otel · site1.example.com.tr · 37".
    static QStringList siteTexts(const QJsonArray &rows)
    {
        QStringList out;
        out.reserve(rows.size());
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            out << o.value(QStringLiteral("name")).toString() + QStringLiteral(" · ") + o.value(QStringLiteral("domain")).toString()
                    + QStringLiteral(" · ") + QString::number(o.value(QStringLiteral("healthScore")).toInt());
        }
        return out;
    }

    // The view is itself the page. In the cold case it is returned with no model, which
    // plainShows() takes as not ready until the reply has set one.
    QWidget *siteList(bool cold)
    {
        QListView *view = listView();
        if (cold)
            fetch(QStringLiteral("sites"), view, [this, view](const QJsonValue &data) {
                sites = data.toArray();
                show(view, siteTexts(sites));
            });
        else
            show(view, siteTexts(sites));
        return view;
    }

    static void fillSitePage(QWidget *page, const QJsonObject &site)
    {
        // The cast relies on sitePage() having installed a QVBoxLayout before this is called, in
        // the cold case as in the warm one.
        auto *layout = static_cast<QVBoxLayout *>(page->layout());
        const auto label = [layout](const QString &text) { layout->addWidget(new QLabel(text)); };
        const QJsonObject totals = site.value(QStringLiteral("issueTotals")).toObject();
        label(site.value(QStringLiteral("name")).toString());
        label(site.value(QStringLiteral("domain")).toString());
        label(QStringLiteral("Health %1").arg(site.value(QStringLiteral("healthScore")).toInt()));
        label(QStringLiteral("%1 critical · %2 serious · %3 warning")
                  .arg(totals.value(QStringLiteral("critical")).toInt())
                  .arg(totals.value(QStringLiteral("serious")).toInt())
                  .arg(totals.value(QStringLiteral("warning")).toInt()));
        label(QStringLiteral("%1 of %2 pages affected · %3 keywords · %4 tasks")
                  .arg(site.value(QStringLiteral("affectedPages")).toInt())
                  .arg(site.value(QStringLiteral("pages")).toInt())
                  .arg(site.value(QStringLiteral("trackedKeywords")).toInt())
                  .arg(site.value(QStringLiteral("pendingTasks")).toInt()));
        QStringList texts;
        for (const QJsonValue &v : site.value(QStringLiteral("issues")).toArray()) {
            const QJsonObject o = v.toObject();
            texts << QStringLiteral("[") + o.value(QStringLiteral("severity")).toString() + QStringLiteral("] ")
                    + o.value(QStringLiteral("title")).toString() + QStringLiteral(" · ")
                    + QString::number(o.value(QStringLiteral("count")).toInt());
        }
        QListView *view = listView();
        show(view, texts);
        // Stretch 1 gives the list the height that the labels leave over.
        layout->addWidget(view, 1);
    }

    QWidget *sitePage(bool cold)
    {
        auto *page = new QWidget;
        new QVBoxLayout(page);
        // A cold page stays empty until the reply comes, then the same fill function runs as for a
        // warm page, so the two differ only by the request and the decoding.
        if (cold)
            fetch(QStringLiteral("sites/") + kBenchSite, page, [this, page](const QJsonValue &data) {
                site = data.toObject();
                fillSitePage(page, site);
            });
        else
            fillSitePage(page, site);
        return page;
    }
};

// Works on a copy, so the caller's order of rounds is kept. With seven values it returns the
// fourth smallest: 9, 4, 7, 5, 30, 6, 8 gives 7, and the single slow 30 does not pull it up. The
// vector must not be empty.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Asks whether the widget or a parent below the window is hidden. It does not ask whether the
// widget lies within the scrolled or clipped area.
bool visibleIn(QWidget *page, QWidget *w) { return w->isVisibleTo(page->window()); }

// A plain list view on the page with `n` rows, shown.
bool plainShows(QWidget *page, int n)
{
    // The plain list page is the view itself, which findChild() would not find since it searches
    // only descendants; the plain site page holds the view as a child.
    auto *view = qobject_cast<QListView *>(page);
    if (!view)
        view = page->findChild<QListView *>();
    return view && view->model() && view->model()->rowCount() == n && visibleIn(page, view);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::SignedInRun run;
    qm::standin::Server &server = run.server;

    QJsonArray sites;
    for (int i = 0; i < kSites; ++i)
        sites.append(benchSite(i));
    server.script(bench::distinctAnswer(QStringLiteral("sites"), sites));
    server.script(bench::distinctAnswer("sites/" + kBenchSite, benchDetail()));

    // Declared after `app`, so its widgets are destroyed before the QApplication they need.
    Bench b;
    b.root = std::make_unique<bench::PageRoot>();
    auto *layout = new QVBoxLayout(b.root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    new qm::ThemeHost(b.root.get(), qm::AppThemeMode::dark);
    b.root->resize(1360, 860);
    b.root->show();

    Plain plain;
    plain.origin = server.origin();
    plain.token = qm::AuthStore::instance().value().token.value_or(QString());

    const auto listShows = [](QWidget *page) {
        const auto *grid = page->findChild<qm::ui::LazyGrid *>();
        const auto cards = page->findChildren<qm::sites::SiteCard *>();
        // The grid must count all 500 sites, but one card that is not hidden is enough, so a grid
        // that builds only some of its cards passes.
        return grid && grid->count() == kSites && !cards.isEmpty() && visibleIn(page, cards.first());
    };
    const auto siteShows = [](QWidget *page) {
        const auto rows = page->findChildren<qm::ui::AppListItem *>();
        // At least 17 items must exist, far fewer than the 200 groups, so a page that has built
        // only part of its rows can count as shown.
        return rows.size() >= 9 + 8 && visibleIn(page, rows.last());
    };
    const auto plainListShows = [](QWidget *page) { return plainShows(page, kSites); };
    const auto plainSiteShows = [](QWidget *page) { return plainShows(page, kIssueGroups); };
    // Cold: the previous page is gone and nothing else holds the cells, so they fetch.
    const auto forget = [&b] {
        // The order matters: the page goes first, then the cached replies and the cells. The app's
        // warm opens skip this step, and that alone makes them warm, as open() removes the old
        // page in both cases.
        b.clear();
        qm::providers::clearQueryCache();
        qm::providers::appContainer->invalidate(qm::providers::sitesProvider);
        qm::providers::appContainer->invalidate(qm::providers::siteProvider(kBenchSite));
    };

    // Both vectors grow by one in each round, so the two medians rest on equally many samples.
    struct Pair {
        std::vector<qint64> ours, plain;
    };
    Pair listCold, listWarm, listSettled, keystroke, siteCold, siteWarm, siteSettled;
    for (int round = 0; round < kRounds; ++round) {
        listCold.plain.push_back(b.open(
            "plain site list, cold", [&plain] { return plain.siteList(true); }, plainListShows));
        listWarm.plain.push_back(b.open(
            "plain site list, warm", [&plain] { return plain.siteList(false); }, plainListShows));
        // Belongs to the warm open just above, and has to be taken before the next open() replaces
        // it.
        listSettled.plain.push_back(b.lastSettled);
        // Needs the warm plain list still on the root, since the casts assume a QListView with the
        // proxy that Plain::show() installed.
        keystroke.plain.push_back(b.keystroke([&b] {
            auto *proxy = static_cast<QSortFilterProxyModel *>(static_cast<QListView *>(b.page())->model());
            proxy->setFilterFixedString(QStringLiteral("a"));
        }));
        // Also takes the plain list off the root, after its keystroke has been measured.
        forget();
        listCold.ours.push_back(b.open(
            "site list, cold", [] { return new qm::SitesScreen; }, listShows));
        listWarm.ours.push_back(b.open(
            "site list, warm", [] { return new qm::SitesScreen; }, listShows));
        listSettled.ours.push_back(b.lastSettled);
        // One keystroke in the search field filters and lays out the cards again.
        keystroke.ours.push_back(b.keystroke([&b] { static_cast<qm::SitesScreen *>(b.page())->search()->setText(QStringLiteral("a")); }));

        siteCold.plain.push_back(b.open(
            "plain site page, cold", [&plain] { return plain.sitePage(true); }, plainSiteShows));
        siteWarm.plain.push_back(b.open(
            "plain site page, warm", [&plain] { return plain.sitePage(false); }, plainSiteShows));
        siteSettled.plain.push_back(b.lastSettled);
        forget();
        siteCold.ours.push_back(b.open(
            "site page, cold", [] { return new qm::SiteDetailScreen(kBenchSite); }, siteShows));
        siteWarm.ours.push_back(b.open(
            "site page, warm", [] { return new qm::SiteDetailScreen(kBenchSite); }, siteShows));
        siteSettled.ours.push_back(b.lastSettled);
    }

    // The ratio is that of the two medians, not a median of per-round ratios: 12,500 µs against
    // 5,000 µs prints 12.5 ms, 5.0 ms and 2.50. The lower bound of 1 avoids a division by zero
    // when the plain form takes less than a microsecond.
    const auto line = [](const char *what, const Pair &p) {
        const qint64 ours = median(p.ours);
        const qint64 base = median(p.plain);
        std::printf("%-46s %8.1f ms   plain %7.1f ms   ratio %.2f\n", what, ours / 1000.0, base / 1000.0,
                    double(ours) / double(std::max<qint64>(1, base)));
    };
    std::printf("median of %d rounds, window 1360 x 860, %s; each against its plain form\n", kRounds,
                qgetenv("QT_QPA_PLATFORM").constData());
    line("site list, 500 sites, cold (fetch)", listCold);
    line("site list, 500 sites, warm (cached cell)", listWarm);
    line("site list, warm, until its events are handled", listSettled);
    line("site list, one search keystroke", keystroke);
    line("site page, 200 issue groups, cold (fetch)", siteCold);
    line("site page, 200 issue groups, warm", siteWarm);
    line("site page, warm, until its events are handled", siteSettled);
    return 0;
}
