// The leads, social posts and reports screens against the stand-in.
#include "features/more/lead_sheet.h"
#include "features/more/leads_screen.h"
#include "features/more/reports_screen.h"
#include "features/more/social_screen.h"
#include "settings_helpers.h"
#include <QJsonArray>

using namespace qmtest;

// Qt Test calls init before each test function, so every test begins from a reset fixture and a
// fresh sign-in, while initTestCase starts the fixture once for the run. Page pointers therefore
// belong to the test that showed them.
class MoreListsTest : public QObject {
    Q_OBJECT
    ScreenFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init()
    {
        fx.reset();
        fx.signIn(kEmail, kPassword);
    }

    void leadFilters()
    {
        // The page asks for status=new without any setFilter call, so "new" is the filter it opens
        // with.
        auto *page = fx.show(new qm::LeadsScreen);
        QVERIFY(spinUntil([&] { return fx.service.requests("leads?status=new", "GET").size() == 1; }, 3000));
        page->setFilter("won");
        QVERIFY(spinUntil([&] { return fx.service.requests("leads?status=won", "GET").size() == 1; }, 3000));
        page->setFilter("all");
        // The new and won requests have already been made, so the third leads request is the one
        // for "all". That choice is expressed by leaving the status out of the query, which the
        // next check confirms.
        QVERIFY(spinUntil([&] { return fx.service.requests("leads", "GET").size() >= 3; }, 3000));
        QVERIFY(fx.service.requests("leads?status=all", "GET").isEmpty());
    }

    void contactAddresses()
    {
        QCOMPARE(qm::leads_screen::chatUrl("+90 (216) 555 12 34"), QStringLiteral("https://wa.me/902165551234"));
        QCOMPARE(qm::leads_screen::callUrl("+90 (216) 555"), QStringLiteral("tel:+90 (216) 555"));
        QCOMPARE(qm::leads_screen::webUrl("mavikose.example"), QStringLiteral("https://mavikose.example"));
        QCOMPARE(qm::leads_screen::webUrl("http://a.example"), QStringLiteral("http://a.example"));
        QCOMPARE(qm::leads_screen::ratingText(4.6, 0), QStringLiteral("★ 4.6"));
        QCOMPARE(qm::leads_screen::ratingText(4.6, 12), QStringLiteral("★ 4.6 (12)"));
        QCOMPARE(qm::leads_screen::_tone("ignored"), qm::Tone::neutral);
    }

    void leadStatusChange()
    {
        // The sheet has no parent and lives on the stack, so it is destroyed when the test
        // returns, after its save has been confirmed.
        qm::more::LeadSheet sheet(QJsonObject{{"id", "lead_ana_1"}, {"status", "new"}, {"name", "Mavi"}}, nullptr);
        QVERIFY(sheet.statusButton("contacted")->isActive());
        sheet.statusButton("contacted")->accessiblePress();
        // The PATCH runs asynchronously, so the toast is awaited before the request log is read.
        // The body holds the changed status alone, without the name or id the sheet was given.
        QVERIFY(spinUntil([&] { return toastTexts().contains("Saved"); }, 3000));
        const auto sent = fx.service.requests("leads/lead_ana_1", "PATCH");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json(), (QJsonObject{{"status", "contacted"}}));
    }

    void socialGroups()
    {
        // Posts a and c fall on 2 March, b and e on 1 March, and d has no date. Post b is placed
        // by publishedAt because it has no scheduledAt. Post e, at 23:30Z, must stay on 1 March:
        // counted at +03:00 it would move to 2 March and the sizes would be 3 and 1.
        const QList<QJsonObject> posts{{{"id", "a"}, {"scheduledAt", "2026-03-02T09:00:00Z"}},
                                       {{"id", "b"}, {"publishedAt", "2026-03-01T10:00:00Z"}},
                                       {{"id", "c"}, {"scheduledAt", "2026-03-02T18:30:00Z"}},
                                       {{"id", "d"}},
                                       {{"id", "e"}, {"scheduledAt", "2026-03-01T23:30:00Z"}}};
        const auto groups = qm::social_screen::groupByDay(posts);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].key, QStringLiteral("2026-03-02"));
        QCOMPARE(groups[0].posts.size(), 2);
        QCOMPARE(groups[0].posts[1].value("id").toString(), QStringLiteral("c"));
        QCOMPARE(groups[1].posts.size(), 2);
        // Posts without any date share one group with an empty key, placed last.
        QCOMPARE(groups[2].key, QString());
        QCOMPARE(qm::social_screen::_fmt(qm::social_screen::Pattern::dayHeading, QJsonValue("x")), QStringLiteral("—"));
        QCOMPARE(qm::social_screen::_tone("whatever"), qm::Tone::neutral);
    }

    void socialActions()
    {
        auto *page = fx.show(new qm::SocialScreen);
        QVERIFY(spinUntil([&] { return buttonLabelled(page, "Reject") != nullptr; }, 3000));
        buttonLabelled(page, "Reject")->accessiblePress();
        QVERIFY(spinUntil([&] { return toastTexts().contains("Done"); }, 3000));
        // "Reject" on the page is a POST to the post's cancel route.
        QCOMPARE(fx.service.requests("social/posts/soc_ana_1/cancel", "POST").size(), 1);
    }

    void reportSites()
    {
        // No chosen site reads "Portfolio", and a known id reads as its domain. An id missing from
        // the list, or a list that is absent, gives an empty name rather than the portfolio's.
        const std::optional<qm::providers::Maps> sites = qm::providers::Maps{QJsonObject{{"id", "s1"}, {"domain", "a.example"}}};
        QCOMPARE(qm::reports_screen::siteName(std::nullopt, std::nullopt), QStringLiteral("Portfolio"));
        QCOMPARE(qm::reports_screen::siteName(QString("s1"), sites), QStringLiteral("a.example"));
        QCOMPARE(qm::reports_screen::siteName(QString("s9"), sites), QString());
        QCOMPARE(qm::reports_screen::siteName(QString("s1"), std::nullopt), QString());
        auto *page = fx.show(new qm::ReportsScreen);
        QVERIFY(spinUntil([&] { return badgeTexts(page).contains("Portfolio"); }, 3000));
        QVERIFY(badgeTexts(page).contains("Portfolio"));
    }
};

QTEST_MAIN(MoreListsTest)
#include "more_lists_test.moc"
