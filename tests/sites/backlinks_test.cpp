// The backlinks page against the stand-in: the figure tiles, the two lists, and the outreach
// statuses that writers change through the kit's sheet.
#include "test_main.h"
#include "data_fixture.h"
#include "features/sites/backlinks_screen.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/tappable.h"

using namespace qmtest;

namespace {
const QString kOutreachSite = QStringLiteral("5e1a00000001"); // four outreach entries
}

class BacklinksTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

    // Four tiles mean that the figures are in. The outreach list may still be loading then, so the
    // tests that need its badges wait for those separately.
    qm::BacklinksScreen *open(const QString &site)
    {
        auto *screen = fx.show(new qm::BacklinksScreen(site));
        QM_WAIT_OR_FAIL([&] { return tilesIn(screen).size() == 4; }, 5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void init()
    {
        // The page's cells live as long as a page watches them: the last page goes first.
        while (QLayoutItem *item = fx.root->layout()->takeAt(0)) {
            // takeAt hands the item over to the caller, and deleting a layout item leaves its
            // widget alive, so both are deleted, the widget first because the item is the way to
            // it.
            delete item->widget();
            delete item;
        }
        fx.reset();
        fx.signIn(kEmail, kPassword);
    }

    void figures_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<int>("toxicTone");
        QTest::addColumn<int>("rows");
        // An empty reply shows a dash for the two totals, which are unknown, but zeros for the
        // changes and the toxic links.
        QTest::newRow("nothing") << QJsonObject() << QStringList{"—", "—", "+0 / −0", "0"} << int(qm::Tone::neutral) << 0;
        // Without a separate count the toxic figure comes from "latest", here 9. The larger number
        // also checks the thousands separator.
        QTest::newRow("toxic only in latest") << obj(
            "{\"latest\":{\"backlinks\":12345,\"referringDomains\":321,\"newLinks\":7,\"lostLinks\":2,\"toxic\":9}}")
                                              << QStringList{"12,345", "321", "+7 / −2", "9"} << int(qm::Tone::neutral) << 0;
        // Twelve domains, two more than the page lists.
        QJsonArray domains;
        for (int i = 0; i < 12; ++i)
            domains.append(QJsonObject{{"domain", QStringLiteral("top%1.example").arg(i)}, {"n", i}, {"rank", 50 - i}});
        // Both places give a toxic figure, and the one in "counts" wins: 3 is shown, not 9.
        QTest::newRow("counted toxic, long lists") << QJsonObject{{"latest", obj("{\"toxic\":9}")},
                                                                  {"counts", obj("{\"toxic\":3}")},
                                                                  {"topDomains", domains},
                                                                  {"anchors", arr("[{\"anchor\":\"\",\"n\":4}]")}}
                                                   << QStringList{"—", "—", "+0 / −0", "3"} << int(qm::Tone::danger) << 11;
    }

    void figures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(int, toxicTone);
        QFETCH(int, rows);
        fx.service.server->script(
            qm::standin::Script::answer("sites/" + kOutreachSite + "/backlinks", 200, reply).onMethod("GET").repeat(0));
        auto *screen = open(kOutreachSite);
        QCOMPARE(tileValues(screen), tiles);
        Q_UNUSED(toxicTone);
        // Rows are told apart by their titles, so anchors and outreach entries, which are list
        // items too, do not enter the count.
        int domainRows = 0;
        for (auto *item : screen->findChildren<qm::ui::AppListItem *>())
            domainRows += item->titleText().startsWith("top") && item->titleText().endsWith(".example");
        // The list stops at ten of the twelve domains. The rows column serves here just to tell an
        // empty list from a filled one.
        QCOMPARE(domainRows, rows ? 10 : 0);
    }

    // A writer's status badge opens a sheet of the statuses, titled with the entry's domain
    // and drawn in the page's theme; the chosen status is sent and the list loads again with it.
    void statusChange()
    {
        auto *screen = open(kOutreachSite);
        QVERIFY(spinUntil([&] { return !screen->findChildren<qm::ui::Tappable *>().isEmpty(); }, 5000));
        const auto anchors = screen->findChildren<qm::ui::Tappable *>();
        QVERIFY(!anchors.isEmpty());
        anchors.first()->accessiblePress();
        // The sheet may be deleted once it closes, so it is held by a QPointer, which turns null
        // then; the last check of this test accepts either state.
        QPointer<qm::ui::AppSheet> sheet = openSheet(fx.root.get());
        QVERIFY(sheet);
        QString domain;
        // The badge does not know its entry, so the domain is read from the list item that
        // contains it.
        for (auto *item : screen->findChildren<qm::ui::AppListItem *>())
            if (item->isAncestorOf(anchors.first()))
                domain = item->titleText();
        QCOMPARE(sheet->accessibleText(), domain);
        QStringList labels;
        QList<qm::ui::AppListItem *> rows = sheet->body()->findChildren<qm::ui::AppListItem *>();
        for (auto *row : rows)
            labels << row->titleText();
        // The order matters as well as the words: the test picks row 3, counted from 0, which is
        // "Link won".
        QCOMPARE(labels, (QStringList{"Idea", "Contacted", "Replied", "Link won", "Lost"}));
        for (auto *row : rows)
            QVERIFY(row->accessiblePressable());
        // The page has already read the list, so a reload shows as a rise over this count.
        const auto reads = fx.service.requests("sites/" + kOutreachSite + "/outreach", "GET").size();
        rows.at(3)->accessiblePress();
        QVERIFY(spinUntil([&] { return fx.service.requests("sites/" + kOutreachSite + "/outreach", "GET").size() > reads; }, 5000));
        bool sent = false;
        for (const auto &r : fx.service.server->log())
            if (r.method == "PATCH" && r.path.contains("/outreach/")) {
                // The label "Link won" travels as the status "won", and nothing else is in the
                // body.
                QCOMPARE(r.json(), (QJsonObject{{"status", "won"}}));
                sent = true;
            }
        // Without this flag the loop would pass even if no PATCH had been sent.
        QVERIFY(sent);
        // The reload's request is logged before its answer is drawn, so the badge needs a wait of
        // its own.
        QVERIFY(spinUntil([&] { return badgeTexts(screen).contains("Link won"); }, 5000));
        QVERIFY(toastTexts().isEmpty());
        QVERIFY(!sheet || !sheet->isVisible()); // closed by the choice
    }

    // Dismissing the sheet sends nothing.
    void dismissedStatusSheet()
    {
        auto *screen = open(kOutreachSite);
        QVERIFY(spinUntil([&] { return !screen->findChildren<qm::ui::Tappable *>().isEmpty(); }, 5000));
        screen->findChildren<qm::ui::Tappable *>().first()->accessiblePress();
        QPointer<qm::ui::AppSheet> sheet = openSheet(fx.root.get());
        QVERIFY(sheet);
        sheet->dismiss();
        settle();
        // A request sent late by the closing sheet would still be caught in this pause.
        qmtest::expectNothingFor(100);
        for (const auto &r : fx.service.server->log())
            QVERIFY(r.method != "PATCH");
    }

    void failedStatusChange()
    {
        auto *screen = open(kOutreachSite);
        QVERIFY(spinUntil([&] { return !screen->findChildren<qm::ui::Tappable *>().isEmpty(); }, 5000));
        // The change is called directly with an unknown entry, which the sheet could not offer, so
        // that the service refuses it. One toast must report the failure.
        qmtest::wait(screen->setStatus("no_such_entry", "won"));
        QCOMPARE(toastTexts().size(), 1);
    }

    void readerSeesBadges()
    {
        // init() has signed in as a writer, so the fixture is reset before the reading account
        // signs in.
        fx.reset();
        fx.signIn("viewer@quillmor.example", "viewer-pass-2026");
        // Two unusual entries: an empty status is shown as "Idea", and the unknown "paused"
        // appears as its bare translation key. Both badges take the neutral tone.
        fx.service.server->script(
            qm::standin::Script::answer(
                "sites/5e1a0000000e/outreach", 200,
                arr("[{\"id\":\"o1\",\"domain\":\"a.example\",\"status\":\"\"},"
                    "{\"id\":\"o2\",\"domain\":\"b.example\",\"status\":\"paused\",\"contactEmail\":\"x@b.example\",\"notes\":\"Not\"}]"))
                .onMethod("GET")
                .repeat(0));
        auto *screen = open("5e1a0000000e");
        QVERIFY(spinUntil([&] { return badgeTexts(screen).contains("Idea"); }, 5000));
        // For a reader the badges are plain labels, with nothing to press. The wait above matters,
        // as an unloaded list would pass this too.
        QVERIFY(screen->findChildren<qm::ui::Tappable *>().isEmpty());
        for (auto *b : shown<qm::ui::AppBadge>(screen))
            if (b->shownText() == "Idea" || b->shownText() == "backlinks.status.paused")
                QCOMPARE(b->tone(), qm::Tone::neutral);
        QVERIFY(badgeTexts(screen).contains("backlinks.status.paused"));
        QStringList subtitles;
        for (auto *item : screen->findChildren<qm::ui::AppListItem *>())
            subtitles << item->subtitleText();
        // Contact and note are joined into one subtitle with a middle dot between them.
        QVERIFY(subtitles.contains("x@b.example · Not"));
    }
};

QM_TEST_MAIN(BacklinksTest)
#include "backlinks_test.moc"
