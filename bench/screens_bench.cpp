// Opening the site list with 500 sites and the page of a site with 200 issue groups: the
// time from building the screen to the first painted frame that shows the data, against
// opening an empty page in the same run. Each is measured cold (the cell fetches from the
// stand-in, in this process on a loopback port) and warm (the cell still holds its
// value, as when the user comes back). Prints medians of several rounds and the ratios.
#include "bench_run.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "core/theme.h"
#include "ui/layout/lazy_grid.h"
#include "features/sites/site_card.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/sites_screen.h"
#include "memory_secure_storage.h"
#include "standin/server.h"
#include "ui/fonts.h"
#include "ui/kit_palette.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_text.h"
#include "ui/text_controller.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPainter>
#include <QVBoxLayout>
#include <engine/engine.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kSites = 500;
constexpr int kIssueGroups = 200;
const QString kBenchSite = QStringLiteral("site_bench_200");

const char *const kWords[] = {"Anadolu", "Ege", "Boğaziçi", "Kuzey", "Güney", "Yıldız", "Deniz", "Lale", "Çınar", "Şafak",
                              "Mavi", "Bereket", "Atlas", "Göktürk", "Pembe", "Zeytin", "Kervan", "Pınar", "Ören", "Toros"};
const char *const kKinds[] = {"Lojistik", "Otel", "Klinik", "Hukuk Bürosu", "Yazılım", "Fırın", "Mimarlık Stüdyosu",
                              "Veteriner", "Restoran", "Kooperatifi"};

QJsonObject benchSite(int i)
{
    const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kWords[i % 20]), QString::fromUtf8(kWords[(i / 20) % 20]),
                                                        QString::fromUtf8(kKinds[i % 10]));
    QJsonObject totals{{"critical", (i * 7) % 13}, {"serious", (i * 5) % 31}, {"warning", (i * 3) % 90}};
    QJsonObject site{{"id", QStringLiteral("site_b%1").arg(i)},
                     {"name", name},
                     {"domain", QStringLiteral("site%1.example.com.tr").arg(i)},
                     {"issueTotals", totals},
                     {"gsc", i % 2 == 0},
                     {"ga4", i % 3 == 0},
                     {"gbp", i % 5 == 0},
                     {"repo", i % 7 == 0}};
    if (i % 17 != 0) {
        site.insert("healthScore", (i * 37) % 101);
        site.insert("lastCrawlAt", QStringLiteral("2026-12-%1T09:30:00Z").arg(1 + i % 14, 2, 10, QLatin1Char('0')));
        site.insert("uptime", i % 23 == 0 ? "down" : "up");
    }
    return site;
}

QJsonObject benchDetail()
{
    QJsonArray issues;
    const char *const severities[] = {"critical", "serious", "warning", "info"};
    for (int i = 0; i < kIssueGroups; ++i)
        issues.append(QJsonObject{{"code", QStringLiteral("issue_%1").arg(i)},
                                  {"title", QStringLiteral("Sorun türü %1: eksik meta açıklaması").arg(i)},
                                  {"hint", QStringLiteral("Arama sonuçlarında gösterilecek özet metni ekleyin (%1).").arg(i)},
                                  {"severity", severities[i % 4]},
                                  {"count", 1 + (i * 11) % 300}});
    QJsonArray history;
    for (int i = 0; i < 30; ++i)
        history.append(QJsonObject{{"date", QStringLiteral("2026-11-%1").arg(1 + i, 2, 10, QLatin1Char('0'))}, {"score", 50 + i % 20}});
    return QJsonObject{
        {"id", kBenchSite},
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
        {"integrations", QJsonObject{{"gsc", true}, {"ga4", true}, {"gbp", false}, {"pixel", true}, {"indexnow", true},
                                     {"llmsTxt", false}, {"repo", "kuzeyege/web"}, {"contentChannel", "wordpress"},
                                     {"pixelLastSeenAt", "2026-12-15T07:00:00Z"}}},
        {"lastCrawl", QJsonObject{{"finishedAt", "2026-12-14T09:30:00Z"}, {"pages", 1240}}},
        {"scoreHistory", history},
        {"uptime", QJsonObject{{"status", "up"}, {"uptime30d", 0.99874}}},
        {"createdAt", "2025-03-02T10:00:00Z"}};
}

struct Bench {
    std::unique_ptr<bench::PageRoot> root;

    // Builds the page, shows it and paints frames until one shows the data; the time of that.
    qint64 open(const char *what, const std::function<QWidget *()> &make, const std::function<bool(QWidget *)> &shows)
    {
        while (QLayoutItem *item = root->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer clock;
        clock.start();
        QWidget *page = make();
        root->layout()->addWidget(page);
        bool shown = false;
        while (!shown && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            shown = shows(page);
            root->repaint(); // the frame; its time is part of the measure
        }
        if (!shown) {
            std::fprintf(stderr, "%s: no frame showed the data within 30 s\n", what);
            bench::fail("a page never showed its data");
        }
        const qint64 frame = clock.nsecsElapsed() / 1000;
        settle();
        lastSettled = clock.nsecsElapsed() / 1000;
        return frame;
    }

    // Until the events that the page's first frame left behind are handled.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    qint64 lastSettled = 0;
};

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool visibleIn(QWidget *page, QWidget *w) { return w->isVisibleTo(page->window()); }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::SignedInRun run;
    qm::standin::Server &server = run.server;

    QJsonArray sites;
    for (int i = 0; i < kSites; ++i)
        sites.append(benchSite(i));
    server.script(qm::standin::Script::answer("sites", 200, QJsonObject{{"ok", true}, {"data", sites}}).repeat(0));
    server.script(
        qm::standin::Script::answer("sites/" + kBenchSite, 200, QJsonObject{{"ok", true}, {"data", benchDetail()}}).repeat(0));

    Bench b;
    b.root = std::make_unique<bench::PageRoot>();
    auto *layout = new QVBoxLayout(b.root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    new qm::ThemeHost(b.root.get(), qm::AppThemeMode::dark);
    b.root->resize(1360, 860);
    b.root->show();

    const auto emptyPage = [] {
        return new qm::ui::AppScreen({new qm::ui::AppText(QStringLiteral("—"), qm::ui::TextVariant::body)});
    };
    const auto emptyShown = [](QWidget *page) { return page->findChild<qm::ui::AppText *>() != nullptr; };
    const auto listShows = [](QWidget *page) {
        const auto *grid = page->findChild<qm::screens::LazyGrid *>();
        const auto cards = page->findChildren<qm::sites::SiteCard *>();
        return grid && grid->count() == kSites && !cards.isEmpty() && visibleIn(page, cards.first());
    };
    const auto siteShows = [](QWidget *page) {
        const auto rows = page->findChildren<qm::ui::AppListItem *>();
        return rows.size() >= 9 + 8 && visibleIn(page, rows.last());
    };
    const auto forget = [] {
        qm::providers::appContainer->invalidate(qm::providers::sitesProvider);
        qm::providers::appContainer->invalidate(qm::providers::siteProvider(kBenchSite));
    };

    std::vector<qint64> empty, listCold, listWarm, siteCold, siteWarm, keystroke, listSettled, siteSettled;
    for (int round = 0; round < kRounds; ++round) {
        empty.push_back(b.open("empty page", emptyPage, emptyShown));
        // Cold: the previous page is gone and nothing else holds the cells, so they fetch.
        b.open("empty page", emptyPage, emptyShown);
        qm::providers::clearQueryCache();
        forget();
        listCold.push_back(b.open("site list, cold", [] { return new qm::SitesScreen; }, listShows));
        listWarm.push_back(b.open("site list, warm", [] { return new qm::SitesScreen; }, listShows));
        listSettled.push_back(b.lastSettled);
        {
            // One keystroke in the search field filters and lays out the cards again.
            auto *screen = static_cast<qm::SitesScreen *>(b.root->layout()->itemAt(0)->widget());
            QElapsedTimer clock;
            clock.start();
            screen->search()->setText(QStringLiteral("a"));
            QCoreApplication::processEvents();
            b.root->repaint();
            keystroke.push_back(clock.nsecsElapsed() / 1000);
            Bench::settle();
        }
        b.open("empty page", emptyPage, emptyShown);
        qm::providers::clearQueryCache();
        forget();
        siteCold.push_back(b.open("site page, cold", [] { return new qm::SiteDetailScreen(kBenchSite); }, siteShows));
        siteWarm.push_back(b.open("site page, warm", [] { return new qm::SiteDetailScreen(kBenchSite); }, siteShows));
        siteSettled.push_back(b.lastSettled);
    }

    const double base = double(median(empty));
    const auto line = [base](const char *what, const std::vector<qint64> &v) {
        const qint64 m = median(v);
        std::printf("%-44s %9.1f ms   x%.1f\n", what, m / 1000.0, m / base);
    };
    std::printf("median of %d rounds, window 1360 x 860, offscreen\n", kRounds);
    std::printf("%-44s %9.1f ms   x1.0\n", "empty page (baseline)", base / 1000.0);
    line("site list, 500 sites, cold (fetch)", listCold);
    line("site list, 500 sites, warm (cached cell)", listWarm);
    line("site list, warm, until its events are handled", listSettled);
    line("site list, one search keystroke", keystroke);
    line("site page, 200 issue groups, cold (fetch)", siteCold);
    line("site page, 200 issue groups, warm", siteWarm);
    line("site page, warm, until its events are handled", siteSettled);
    return 0;
}
