// The overview and the site list against the stand-in: the greeting by the hour, the
// e-mail banner, the empty states, the sections and where their controls lead.
#include "test_main.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "features/overview/greeting.h"
#include "features/overview/overview_screen.h"
#include "features/shared/screen_actions.h"
#include "features/sites/site_card.h"
#include "features/sites/sites_screen.h"
#include "screen_fixture.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_grid.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"
#include <QJsonArray>
#include <algorithm>
#include <utility>

using qm::OverviewScreen;
using qm::SitesScreen;
using qm::sites::SiteSort;

using qmtest::kPassword;
using qmtest::shown;

namespace {

QStringList heroTexts(const QWidget *w)
{
    qmtest::settle();
    QStringList out;
    for (const auto *t : w->findChildren<qm::ui::AppText *>())
        if (t->variant() == qm::ui::TextVariant::hero && t->isVisibleTo(w->window()))
            out << t->shownText();
    return out;
}

QStringList cardNames(const QWidget *w)
{
    qmtest::settle();
    QStringList out;
    for (const auto *c : w->findChildren<qm::sites::SiteCard *>())
        if (c->isVisibleTo(w->window()))
            out << c->site().value("name").toString();
    return out;
}

// The same in the order the grid shows them: row by row, left to right (a card may be
// reused for another place).
QStringList cardNamesInPlace(const QWidget *w)
{
    qmtest::settle();
    QList<const qm::sites::SiteCard *> cards;
    for (const auto *c : w->findChildren<qm::sites::SiteCard *>())
        if (c->isVisibleTo(w->window()))
            cards << c;
    const auto at = [w](const QWidget *c) { return c->mapTo(w->window(), QPoint(0, 0)); };
    std::sort(cards.begin(), cards.end(),
              [&](const QWidget *a, const QWidget *b) { return std::pair(at(a).y(), at(a).x()) < std::pair(at(b).y(), at(b).x()); });
    QStringList out;
    for (const auto *c : std::as_const(cards))
        out << c->site().value("name").toString();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(SiteSort)

class OverviewSitesTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void init() { fx.reset(); }

    void cleanup()
    {
        qm::overview::setClockForTesting({});
        fx.theme->setMode(qm::AppThemeMode::dark);
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
    }

    void greeting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("11:59") << QTime(11, 59) << "Derya Aksoy" << QStringList{"Good morning,", "Derya."};
        QTest::newRow("12:00") << QTime(12, 0) << "Derya Aksoy" << QStringList{"Good afternoon,", "Derya."};
        QTest::newRow("17:59") << QTime(17, 59) << "Derya Aksoy" << QStringList{"Good afternoon,", "Derya."};
        QTest::newRow("18:00") << QTime(18, 0) << "Derya Aksoy" << QStringList{"Good evening,", "Derya."};
        QTest::newRow("00:00 single name") << QTime(0, 0) << "Derya" << QStringList{"Good morning,", "Derya."};
        QTest::newRow("no name") << QTime(9, 0) << "" << QStringList{"Good morning"};
        QTest::newRow("name starts with a blank") << QTime(9, 0) << " Derya" << QStringList{"Good morning"};
    }

    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        const QDateTime at(QDate(2026, 12, 15), time);
        qm::overview::setClockForTesting([at] { return at; });
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        qm::AuthStore::instance().patchUser(QJsonObject{{"name", name}});
        auto *screen = fx.show(new OverviewScreen);
        // The hero follows the session cell, which may take a turn to tell the new user. One
        // read decides: QTRY reads again after a match, and a rebuild between the two reads
        // shows the old hero hidden and the new one not yet shown.
        QVERIFY2(qmtest::spinUntil([&] { return heroTexts(screen) == lines; }, 5000), qPrintable(heroTexts(screen).join('|')));
    }

    void overviewBlocks()
    {
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        OverviewScreen *screen = fx.show(new OverviewScreen);
        QVERIFY(qmtest::spinUntil(
            [&] {
                return qmtest::textsIn(screen).contains(QStringLiteral("Needs your attention"))
                    && qmtest::textsIn(screen).contains(QStringLiteral("Sites"));
            },
            5000));
        const QStringList texts = qmtest::textsIn(screen);
        QVERIFY(!texts.contains(QStringLiteral("Verify your e-mail address")));
        QVERIFY(texts.contains(QStringLiteral("ANADOLU DIJITAL AJANS")));
        QCOMPARE(shown<qm::ui::StatTile>(screen).size(), 4);
        // The first four sites, in the service's order.
        QVERIFY(texts.contains(QStringLiteral("Çağrı Ödeme Şirketi")));
        QVERIFY(texts.contains(QStringLiteral("Mavi Diş Kliniği")));
        QVERIFY(!texts.contains(QStringLiteral("Atlas Lojistik")));
    }

    void attentionOpensItsRoute()
    {
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        QJsonObject doc = qmtest::wait(qm::providers::appContainer->future(qm::providers::overviewProvider));
        doc.insert("attention",
                   QJsonArray{QJsonObject{{"title", "Down"},
                                          {"severity", "critical"},
                                          {"href", "/sites/3f2a9c1e-77aa-4c2b-9d0e-5b1a2c3d4e5f/monitors?from=mail"},
                                          {"createdAt", "2026-12-15T08:00:00Z"}},
                              QJsonObject{{"title", "Off-site"},
                                          {"severity", "info"},
                                          {"href", "https://elsewhere.example/x"},
                                          {"createdAt", "2026-12-15T08:00:00Z"}},
                              QJsonObject{{"title", "No link"}, {"severity", "info"}, {"createdAt", "2026-12-15T08:00:00Z"}}});
        fx.service.server->script(qm::standin::Script::answer("overview", 200, QJsonObject{{"ok", true}, {"data", doc}}).repeat(0));
        qm::providers::appContainer->invalidate(qm::providers::overviewProvider);
        OverviewScreen *screen = fx.show(new OverviewScreen);
        QVERIFY(qmtest::spinUntil([&] { return qmtest::textsIn(screen).contains(QStringLiteral("No link")); }, 5000));
        for (const auto &[card, t] : qmtest::textsByCard<qm::ui::GlassCard>(screen)) {
            if (t.size() <= 3
                && (t.contains(QStringLiteral("Down")) || t.contains(QStringLiteral("Off-site")) || t.contains(QStringLiteral("No link"))))
                card->accessiblePress();
        }
        // A link that names no in-app route, or none at all, opens the notifications.
        QCOMPARE(fx.opened,
                 (QStringList{QStringLiteral("push /sites/3f2a9c1e-77aa-4c2b-9d0e-5b1a2c3d4e5f/monitors"),
                              QStringLiteral("go /notifications"), QStringLiteral("go /notifications")}));
        fx.service.server->clearScripts();
    }

    // An unverified user without sites: the banner, and of the document only the empty state.
    void freshOrganisation()
    {
        fx.signIn(QStringLiteral("fresh@quillmor.example"), QStringLiteral("fresh-pass-2026"));
        OverviewScreen *screen = fx.show(new OverviewScreen);
        QVERIFY(qmtest::spinUntil([&] { return !shown<qm::ui::EmptyState>(screen).isEmpty(); }, 5000));
        const QStringList texts = qmtest::textsIn(screen);
        QVERIFY(texts.contains(QStringLiteral("Verify your e-mail address")));
        QVERIFY(texts.contains(QStringLiteral("No sites yet")));
        QVERIFY(shown<qm::ui::StatTile>(screen).isEmpty());
        QVERIFY(shown<qm::ui::EmptyState>(screen).value(0)->hasAction());
    }

    void sitesSearchAndSort()
    {
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        SitesScreen *screen = fx.show(new SitesScreen);
        QVERIFY(qmtest::spinUntil([&] { return cardNames(screen).size() == 12; }, 5000));
        // Weakest first, the site without a score before all.
        QCOMPARE(cardNames(screen).first(), QStringLiteral("Yeni Girişim Atölyesi"));
        QCOMPARE(cardNames(screen).at(1), QStringLiteral("Deniz Kenarı Restoran"));
        QVERIFY(qmtest::textsIn(screen).contains(QStringLiteral("Sites in this organisation: 12")));

        const auto reads = fx.service.requests("sites", "GET").size();
        auto *grid = shown<qm::ui::LazyGrid>(screen).value(0);
        QVERIFY(grid);
        screen->search()->setText(QStringLiteral("  KLINIĞI "));
        QCOMPARE(cardNames(screen), QStringList{QStringLiteral("Mavi Diş Kliniği")});
        screen->setSort(qm::sites::SiteSort::name);
        QCOMPARE(cardNames(screen), QStringList{QStringLiteral("Mavi Diş Kliniği")});
        // The grid in view takes the kept rows: a keystroke builds no new grid.
        QCOMPARE(shown<qm::ui::LazyGrid>(screen).value(0), grid);
        // The count stays the whole list's.
        QVERIFY(qmtest::textsIn(screen).contains(QStringLiteral("Sites in this organisation: 12")));

        screen->search()->setText(QStringLiteral("nothing like this"));
        auto *empty = shown<qm::ui::EmptyState>(screen).value(0);
        QVERIFY(empty);
        QVERIFY(qmtest::textsIn(empty).contains(QStringLiteral("No results")));
        QVERIFY(!empty->hasAction() && !empty->hasText());

        screen->search()->clear();
        QCOMPARE(cardNames(screen).size(), 12);
        // Search and order work on the list at hand; nothing is fetched for them.
        QCOMPARE(fx.service.requests("sites", "GET").size(), reads);
        QCOMPARE(cardNames(screen).first(), QStringLiteral("Atlas Lojistik"));

        // A card opens its site; the add tile the new-site form.
        shown<qm::sites::SiteCard>(screen).first()->accessiblePress();
        auto *add = shown<qm::ui::Tappable>(screen).value(0);
        QVERIFY(add);
        add->accessiblePress();
        QCOMPARE(fx.opened, (QStringList{QStringLiteral("push /sites/5e1a00000005"), QStringLiteral("push /sites/new")}));
    }

    // The search field finds the fixture's Turkish names in any mix of the four i's, in
    // both languages of the program.
    void sitesSearchFindsTurkishNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString safak = QStringLiteral("Şafak Mimarlık & İç Tasarım Stüdyosu — İstanbul · Ankara · İzmir");
        for (const char *language : {"tr", "en"}) {
            const auto row = [language](const char *text) -> QTestData & {
                return QTest::addRow("%s: %s", language, text) << QString::fromLatin1(language) << QString::fromUtf8(text);
            };
            row("istanbul") << QStringList{safak};
            row("İZMİR") << QStringList{safak};
            row("iç tasarım") << QStringList{safak};
            row("MİMARLIK &") << QStringList{safak};
            row("hukuk") << QStringList{QStringLiteral("Yıldız Hukuk Bürosu")};
            row("ILIK") << QStringList{};
        }
    }

    void sitesSearchFindsTurkishNames()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        qmtest::wait(qm::I18n::use(language));
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        SitesScreen *screen = fx.show(new SitesScreen);
        QVERIFY(qmtest::spinUntil([&] { return cardNames(screen).size() == 12; }, 5000));
        screen->search()->setText(text);
        QCOMPARE(cardNames(screen), expected);
    }

    // The orders and the search read each site's members where the reply's scan found them;
    // the cards show what decoding the site gives. Both agree on replies as the service may
    // write them: escapes, missing and null members, numbers in any spelling.
    void sitesReplyAsWritten_data()
    {
        QTest::addColumn<QByteArray>("sites");
        QTest::addColumn<SiteSort>("sort");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QByteArray turkish = R"([{"id":"a","name":"\u0130zmir Di\u015f","domain":"izmir.example","healthScore":50},)"
                                   R"({"id":"b","name":"Ankara","domain":"ankara.example","healthScore":40}])";
        QTest::newRow("escaped Turkish name, searched") << turkish << SiteSort::score << "İZMİR DİŞ" << QStringList{"İzmir Diş"};
        QTest::newRow("escaped Turkish name, dotless typed") << turkish << SiteSort::score << "IZMIR" << QStringList{"İzmir Diş"};
        QTest::newRow("the domain as sent") << turkish << SiteSort::name << "ankara.ex" << QStringList{"Ankara"};
        QTest::newRow("score: missing and null before all, numbers in any spelling")
            << QByteArray(R"([{"name":"a","healthScore":50.5},{"name":"b","healthScore":null},{"name":"c","healthScore":"50.25"},)"
                          R"({"name":"d"},{"name":"e","healthScore":5e1}])")
            << SiteSort::score << "" << QStringList{"b", "d", "e", "c", "a"};
        QTest::newRow("issues: counts as texts, an escaped member name, none")
            << QByteArray(R"([{"name":"x","issueTotals":{"critical":"2","serious":1}},{"name":"y","issueTotals":null},)"
                          R"({"name":"z","issueTotals":{"critic\u0061l":4}},{"name":"w"}])")
            << SiteSort::issues << "" << QStringList{"z", "x", "y", "w"};
        QTest::newRow("crawl: an escaped date, null and missing last")
            << QByteArray(R"([{"name":"a","lastCrawlAt":null},{"name":"b","lastCrawlAt":"2026-12-01T00:00:00Z"},{"name":"c"},)"
                          R"({"name":"d","lastCrawlAt":"2026-12-0\u0032T00:00:00Z"}])")
            << SiteSort::crawl << "" << QStringList{"d", "b", "a", "c"};
        QTest::newRow("name: escapes read before the order")
            << QByteArray(R"([{"name":"\u00c7\u0131nar"},{"name":"beta"},{"name":"\u0041lpha"}])") << SiteSort::name << ""
            << QStringList{"Alpha", "beta", "Çınar"};
        QTest::newRow("a member named twice: the last counts")
            << QByteArray(R"([{"name":"old","healthScore":1,"name":"new"},{"name":"older","healthScore":2}])") << SiteSort::score << "new"
            << QStringList{"new"};
    }

    void sitesReplyAsWritten()
    {
        QFETCH(QByteArray, sites);
        QFETCH(SiteSort, sort);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        qm::standin::Script reply = qm::standin::Script::answer(QStringLiteral("sites"), 200).onMethod(QStringLiteral("GET")).repeat(0);
        reply.body = R"({"ok":true,"data":)" + sites + "}";
        fx.service.server->script(reply);
        SitesScreen *screen = fx.show(new SitesScreen);
        qmtest::wait(qm::screens::refreshCell(qm::providers::sitesProvider));
        QVERIFY(qmtest::spinUntil([&] { return !cardNames(screen).isEmpty(); }, 5000));
        screen->setSort(sort);
        screen->search()->setText(search);
        QCOMPARE(cardNamesInPlace(screen), expected);
    }

    // A keystroke shows the kept sites on the cards that were in view: each card reads as
    // its own site on screen and on the accessibility tree, hides the parts that site has
    // not (the monitor state, the badges) and looks as the card built for it did.
    void cardsTakeTheKeptSites_data() { qmtest::addLookRows(); }

    void cardsTakeTheKeptSites()
    {
        QFETCH(bool, dark);
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        fx.signIn(QStringLiteral("demo@quillmor.example"), kPassword);
        SitesScreen *screen = fx.show(new SitesScreen);
        QVERIFY(qmtest::spinUntil([&] { return cardNames(screen).size() == 12; }, 5000));
        const auto nameOf = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        QHash<QString, QString> names;
        QHash<QString, QImage> looks;
        const QList<qm::sites::SiteCard *> built = shown<qm::sites::SiteCard>(screen);
        for (auto *card : built) {
            names.insert(card->site().value("id").toString(), nameOf(card));
            looks.insert(card->site().value("id").toString(), card->grab().toImage());
        }
        // The weakest first: a site without score, monitor, crawl or urgent issues.
        QCOMPARE(cardNames(screen).first(), QStringLiteral("Yeni Girişim Atölyesi"));
        QVERIFY(shown<qm::ui::Dot>(built.first()).isEmpty() && shown<qm::ui::AppBadge>(built.first()).isEmpty());

        // The first card takes a site with all of them, then the bare one again; a card
        // whose row is as tall as the first grid's looks as that grid's card of its site.
        for (const char *query : {"yeni", "deniz", ""}) {
            screen->search()->setText(QString::fromUtf8(query));
            const QList<qm::sites::SiteCard *> cards = shown<qm::sites::SiteCard>(screen);
            QVERIFY(!cards.isEmpty());
            QCOMPARE(cards.first(), built.first());
            for (auto *card : cards) {
                const qm::SiteListItem item(card->site());
                QVERIFY2(qmtest::textsIn(card).mid(0, 2) == (QStringList{item.name(), item.domain()}), query);
                QCOMPARE(nameOf(card), names.value(item.id()));
                const QImage look = looks.value(item.id());
                if (look.size() == card->size())
                    QVERIFY2(card->grab().toImage() == look, qPrintable(item.name()));
            }
            if (qstrcmp(query, "yeni") != 0) // alone, the bare card takes a row of its own height
                QCOMPARE(cards.first()->size(), looks.value(qm::SiteListItem(cards.first()->site()).id()).size());
            const QList<qm::ui::Dot *> dots = shown<qm::ui::Dot>(cards.first());
            if (qstrcmp(query, "deniz") == 0) {
                QCOMPARE(dots.size(), 1);
                QCOMPARE(shown<qm::ui::AppBadge>(cards.first()).size(), 2); // critical and serious, not clean
            } else {
                QVERIFY(dots.isEmpty());
                QVERIFY(shown<qm::ui::AppBadge>(cards.first()).isEmpty());
            }
        }
        QCOMPARE(shown<qm::sites::SiteCard>(screen).size(), 12);
    }

    void readersGetNoAddTile()
    {
        fx.signIn(QStringLiteral("viewer@quillmor.example"), QStringLiteral("viewer-pass-2026"));
        SitesScreen *screen = fx.show(new SitesScreen);
        QVERIFY(qmtest::spinUntil([&] { return cardNames(screen).size() == 3; }, 5000));
        QVERIFY(!shown<qm::ui::Tappable>(screen).value(0));
    }

    void noSites()
    {
        fx.signIn(QStringLiteral("fresh@quillmor.example"), QStringLiteral("fresh-pass-2026"));
        SitesScreen *screen = fx.show(new SitesScreen);
        QVERIFY(qmtest::spinUntil([&] { return !shown<qm::ui::EmptyState>(screen).isEmpty(); }, 5000));
        auto *empty = shown<qm::ui::EmptyState>(screen).value(0);
        QVERIFY(qmtest::textsIn(empty).contains(QStringLiteral("No sites yet")));
        QVERIFY(empty->hasText() && empty->hasAction());
        // Blanks are no search.
        screen->search()->setText(QStringLiteral("   "));
        empty = shown<qm::ui::EmptyState>(screen).value(0);
        QVERIFY(empty && empty->hasAction());
    }
};

QM_TEST_MAIN(OverviewSitesTest)
#include "overview_sites_test.moc"
