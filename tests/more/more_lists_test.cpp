// The leads, social posts and reports screens against the stand-in.
#include "test_main.h"
#include "features/more/lead_sheet.h"
#include "features/more/leads_screen.h"
#include "features/more/reports_screen.h"
#include "features/more/social_screen.h"
#include "settings_helpers.h"
#include <QJsonArray>

using namespace qmtest;

// Tests of the helper functions need no page, while those of the pages first wait for the request
// or text they depend on. Each test begins with a reset fixture and a new sign-in, even where it
// only calls helpers.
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
        auto *page = fx.show(new qm::LeadsScreen);
        QVERIFY(spinUntil([&] { return fx.service.requests("leads?status=new", "GET").size() == 1; }, 3000));
        page->setFilter("won");
        QVERIFY(spinUntil([&] { return fx.service.requests("leads?status=won", "GET").size() == 1; }, 3000));
        page->setFilter("all");
        // The name without a query counts requests with any filter: one for new, one for won, and
        // a third for "all", which must go out without status=all.
        QVERIFY(spinUntil([&] { return fx.service.requests("leads", "GET").size() >= 3; }, 3000));
        QVERIFY(fx.service.requests("leads?status=all", "GET").isEmpty());
    }

    void contactAddresses()
    {
        // chatUrl() keeps the digits alone, dropping the plus sign, spaces and brackets, while
        // callUrl() puts "tel:" before the text as it stands.
        QCOMPARE(qm::leads_screen::chatUrl("+90 (216) 555 12 34"), QStringLiteral("https://wa.me/902165551234"));
        QCOMPARE(qm::leads_screen::callUrl("+90 (216) 555"), QStringLiteral("tel:+90 (216) 555"));
        QCOMPARE(qm::leads_screen::webUrl("mavikose.example"), QStringLiteral("https://mavikose.example"));
        QCOMPARE(qm::leads_screen::webUrl("http://a.example"), QStringLiteral("http://a.example"));
        // A count of 0 leaves the brackets out instead of showing "(0)".
        QCOMPARE(qm::leads_screen::ratingText(4.6, 0), QStringLiteral("★ 4.6"));
        QCOMPARE(qm::leads_screen::ratingText(4.6, 12), QStringLiteral("★ 4.6 (12)"));
    }

    // Opened as is only with an http(s) scheme, in any case; anything else gets "https://".
    void leadWebsites_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("opened");
        QTest::newRow("bare host starting with http") << "httpbin.org"
                                                      << "https://httpbin.org";
        QTest::newRow("bare host") << "flowers.example"
                                   << "https://flowers.example";
        QTest::newRow("https upper case") << "HTTPS://A.example/x"
                                          << "HTTPS://A.example/x";
        QTest::newRow("http mixed case") << "Http://a.example"
                                         << "Http://a.example";
        // A scheme counts only together with "://". This one lacks the slashes, and "httpbin.org"
        // above, which merely starts with the same letters, is prefixed for the same reason.
        QTest::newRow("scheme without slashes") << "http:a.example"
                                                << "https://http:a.example";
        QTest::newRow("other scheme") << "ftp://a.example"
                                      << "https://ftp://a.example";
    }
    void leadWebsites()
    {
        QFETCH(QString, website);
        QFETCH(QString, opened);
        QCOMPARE(qm::leads_screen::webUrl(website), opened);
    }

    // Actions only for posts with an id, and the id as one segment of the path.
    void socialPostIds()
    {
        // An undefined id leaves the key out of the object, which is a different input from the
        // empty text; both must give a post without actions.
        const auto post = [](const QJsonValue &id, const char *text) {
            QJsonObject p{{"status", "review"}, {"kind", "facebook"}, {"text", text}, {"createdAt", "2026-03-02T09:00:00Z"}};
            if (!id.isUndefined())
                p.insert("id", id);
            return p;
        };
        const QJsonArray posts{post(QJsonValue::Undefined, "no id"), post("", "empty id"), post("p/1", "odd id")};
        fx.service.server->script(
            qm::standin::Script::answer("social/posts", 200, QJsonObject{{"ok", true}, {"data", posts}}).onMethod("GET").repeat(0));
        auto *page = fx.show(new qm::SocialScreen);
        // All three posts have to be on the page before the buttons are counted, or a count of 1
        // could just mean that the others had not arrived.
        QVERIFY(spinUntil([&] { return showsText(page, "odd id") && showsText(page, "no id") && showsText(page, "empty id"); }, 3000));
        QCOMPARE(buttonsLabelled(page, "Approve").size(), 1);
        QCOMPARE(buttonsLabelled(page, "Reject").size(), 1);
        // Empties the log so that a POST found below comes from the press and not from earlier
        // traffic.
        fx.service.server->clearLog();
        buttonLabelled(page, "Approve")->accessiblePress();
        QStringList posted;
        QVERIFY(spinUntil(
            [&] {
                // The predicate runs again on each poll, so the list starts empty each time and no
                // path is collected twice.
                posted.clear();
                for (const auto &r : fx.service.server->log())
                    if (r.method == "POST")
                        posted << r.path;
                return !posted.isEmpty();
            },
            3000));
        // The slash in "p/1" becomes %2F; sent as it is, it would split the id into two segments.
        QCOMPARE(posted, QStringList{"/api/mobile/v1/social/posts/p%2F1/approve"});
    }

    void leadStatusChange()
    {
        qm::more::LeadSheet sheet(QJsonObject{{"id", "lead_ana_1"}, {"status", "new"}, {"name", "Mavi"}}, nullptr);
        QVERIFY(sheet.statusButton("contacted")->isActive());
        sheet.statusButton("contacted")->accessiblePress();
        QVERIFY(spinUntil([&] { return toastTexts().contains("Saved"); }, 3000));
        const auto sent = fx.service.requests("leads/lead_ana_1", "PATCH");
        QCOMPARE(sent.size(), 1);
        // The body holds just the changed field; the name and the rest of the lead are not sent
        // back.
        QCOMPARE(sent[0].json(), (QJsonObject{{"status", "contacted"}}));
    }

    // A press while an update runs sends nothing: one PATCH, the save button busy meanwhile.
    void leadUpdatesOneAtATime()
    {
        // The delay keeps the first update running while the next presses are made.
        fx.service.server->script(qm::standin::Script::delayed("leads/lead_ana_1", 600));
        qm::more::LeadSheet sheet(QJsonObject{{"id", "lead_ana_1"}, {"status", "new"}, {"name", "Mavi"}}, nullptr);
        sheet.statusButton("contacted")->accessiblePress();
        // The test does not run the event loop between the press and this check, so the sheet has
        // to turn busy within the press itself. The two presses that follow rely on it.
        QVERIFY(sheet.isBusy());
        QVERIFY(sheet.saveButton()->isBusy());
        sheet.statusButton("won")->accessiblePress();
        sheet.saveButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return toastTexts().contains("Saved"); }, 5000));
        QVERIFY(!sheet.isBusy());
        QVERIFY(!sheet.saveButton()->isBusy());
        // The press on "won" is dropped, not queued: once the first update is done, the log still
        // has one PATCH, the one with "contacted".
        const auto sent = fx.service.requests("leads/lead_ana_1", "PATCH");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json(), (QJsonObject{{"status", "contacted"}}));
    }

    void socialGroups()
    {
        // a and c fall on 2 March, b and e on 1 March, and d has no date. The 23:30 of e stays on
        // 1 March, since the day is taken from the text without a change to local time.
        const QList<QJsonObject> posts{{{"id", "a"}, {"scheduledAt", "2026-03-02T09:00:00Z"}},
                                       {{"id", "b"}, {"publishedAt", "2026-03-01T10:00:00Z"}},
                                       {{"id", "c"}, {"scheduledAt", "2026-03-02T18:30:00Z"}},
                                       {{"id", "d"}},
                                       {{"id", "e"}, {"scheduledAt", "2026-03-01T23:30:00Z"}}};
        const qm::social_screen::DayGroups groups(qm::api::JsonRows::of(posts));
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.key(0), QStringLiteral("2026-03-02"));
        QCOMPARE(groups.postCount(0), 2);
        // post(0, 1) is the second post of the first group, given as an index into posts: here 2,
        // which is c.
        QCOMPARE(posts[groups.post(0, 1)].value("id").toString(), QStringLiteral("c"));
        QCOMPARE(groups.postCount(1), 2);
        // The group without a date has an empty key and comes last.
        QCOMPARE(groups.key(2), QString());
    }

    // Day keys as the service may write them: a date escaped or given as a number is the same
    // day as when written plainly, and keys beyond ASCII order as texts do.
    void socialDayKeys_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("groups"); // "key:ids", latest first
        // c has a null scheduledAt and falls back to createdAt, which puts it on the same day as
        // a.
        QTest::newRow("plain") << QByteArray(R"([{"id":"a","scheduledAt":"2026-03-01T09:00:00Z"},)"
                                             R"({"id":"b","publishedAt":"2026-03-02T10:00:00Z"},)"
                                             R"({"id":"c","scheduledAt":null,"createdAt":"2026-03-01T18:30:00Z"}])")
                               << QStringList{"2026-03-02:b", "2026-03-01:ac"};
        // The JSON escape for a's last digit stands for 2, so a and b share a day. The key with
        // slashes is a day of its own and comes first, because "/" sorts after "-" and the order
        // is descending.
        QTest::newRow("escaped") << QByteArray(R"([{"id":"a","scheduledAt":"2026-03-0\u0032T09:00:00Z"},)"
                                               R"({"id":"b","scheduledAt":"2026-03-02T18:30:00Z"},)"
                                               R"({"id":"c","scheduledAt":"2026\/03\/02"}])")
                                 << QStringList{"2026/03/02:c", "2026-03-02:ab"};
        // The number 20260302 and the same digits as text give one key. Keys shorter than ten
        // characters are kept whole, and d, with no date, gets the empty key.
        QTest::newRow("numbers and short keys") << QByteArray(R"([{"id":"a","createdAt":20260302},{"id":"b","createdAt":"20260302"},)"
                                                              R"({"id":"c","createdAt":"2026"},{"id":"d"}])")
                                                << QStringList{"20260302:ab", "2026:c", ":d"};
        // A key is the first ten characters, not bytes: "2 Mart İzmir" is cut to "2 Mart İzm",
        // while "2 Mart İz" with nine stays apart. The order goes by UTF-16 units, so "ﬀ" (FB00)
        // comes before the emoji, whose first unit is D83D, although the emoji has the higher code
        // point.
        QTest::newRow("beyond ASCII") << QByteArray(R"([{"id":"a","createdAt":"2 Mart İzmir"},{"id":"b","createdAt":"2026-03-02"},)"
                                                    R"({"id":"c","createdAt":"2 Mart İz"},{"id":"d","createdAt":"ﬀ"},)"
                                                    R"({"id":"e","createdAt":"\ud83d\ude00"},{"id":"f","createdAt":"2 Mart \u0130zmir"},)"
                                                    R"({"id":"g","createdAt":"2026-03-02 İzmir"}])")
                                      << QStringList{"ﬀ:d", "\U0001F600:e", "2026-03-02:bg", "2 Mart İzm:af", "2 Mart İz:c"};
        // The days in either order, and orders that turn.
        const auto days = [](const char *daysOfIds) {
            // Turns "a=2026-03-01 b=2026-03-02" into a JSON array of two rows with id and
            // createdAt. A size above 1 means that a row already follows the opening bracket, so a
            // comma is needed.
            QByteArray rows = "[";
            for (const QByteArray &pair : QByteArray(daysOfIds).split(' ')) {
                const QList<QByteArray> p = pair.split('=');
                rows += QByteArray(rows.size() > 1 ? "," : "") + "{\"id\":\"" + p[0] + "\",\"createdAt\":\"" + p[1] + "\"}";
            }
            return rows + "]";
        };
        // The days come out reversed, but posts of one day keep the order they came in: a stays
        // before b.
        QTest::newRow("oldest first") << days("a=2026-03-01 b=2026-03-01 c=2026-03-02 d=2026-03-03")
                                      << QStringList{"2026-03-03:d", "2026-03-02:c", "2026-03-01:ab"};
        QTest::newRow("latest first") << days("a=2026-03-03 b=2026-03-02 c=2026-03-02 d=2026-03-01")
                                      << QStringList{"2026-03-03:a", "2026-03-02:bc", "2026-03-01:d"};
        // The day of a returns after another day; c has to join the existing group and not open a
        // second one.
        QTest::newRow("a day again") << days("a=2026-03-01 b=2026-03-02 c=2026-03-01 d=2026-03-03")
                                     << QStringList{"2026-03-03:d", "2026-03-02:b", "2026-03-01:ac"};
        QTest::newRow("the order turns") << days("a=2026-03-02 b=2026-03-03 c=2026-03-01 d=2026-03-03")
                                         << QStringList{"2026-03-03:bd", "2026-03-02:a", "2026-03-01:c"};
        // "İ" lies above the digits in code order, so its group comes before the dates.
        QTest::newRow("beyond ASCII first") << days("a=İzmir b=2026-03-01 c=2026-03-02 d=İzmir")
                                            << QStringList{"İzmir:ad", "2026-03-02:c", "2026-03-01:b"};
        QTest::newRow("beyond ASCII last") << days("a=2026-03-01 b=2026-03-02 c=Çarşamba d=2026-03-03")
                                           << QStringList{"Çarşamba:c", "2026-03-03:d", "2026-03-02:b", "2026-03-01:a"};
        // Letters past Latin-1 are told apart, not read as one stand-in character.
        QTest::newRow("beyond Latin-1") << days("a=Şubat b=İubat c=Şubat d=2026-03-01")
                                        << QStringList{"Şubat:ac", "İubat:b", "2026-03-01:d"};
    }
    void socialDayKeys()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, groups);
        // As the posts' cell reads them, and without the dates noted by the scan.
        for (const QStringList &indexed : {QStringList{"scheduledAt", "publishedAt", "createdAt"}, QStringList()}) {
            const std::optional<qm::api::JsonRows> posts = qm::api::JsonRows::scan(rows, {}, indexed);
            QVERIFY(posts);
            QStringList got;
            const qm::social_screen::DayGroups days(*posts);
            for (int g = 0; g < days.size(); ++g) {
                QString ids;
                // Each group becomes "key:ids", so the order of the groups and of the posts within
                // them is compared in one step.
                for (int k = 0; k < days.postCount(g); ++k)
                    ids += posts->at(days.post(g, k)).value("id").toString();
                got << days.key(g) + ':' + ids;
            }
            QCOMPARE(got, groups);
        }
    }

    // A status without a tone of its own reads neutral; posts without a date go under "—".
    void plainStatuses()
    {
        // Returns null when no badge has the text, so it can serve as a wait condition. The cast
        // gives both returns the same type, which the lambda's deduced return type needs.
        const auto badge = [](const QWidget *page, const QString &text) {
            for (auto *b : shown<qm::ui::AppBadge>(page))
                if (b->shownText() == text)
                    return b;
            return static_cast<qm::ui::AppBadge *>(nullptr);
        };
        fx.service.server->script(
            qm::standin::Script::answer(
                "leads", 200,
                QJsonObject{{"ok", true},
                            {"data", QJsonArray{QJsonObject{{"id", "lead_x"}, {"status", "ignored"}, {"name", "Mavi Köşe"}}}}})
                .onMethod("GET")
                .repeat(0));
        auto *leads = fx.show(new qm::LeadsScreen);
        // An unknown lead status is shown with a capital letter, while the unknown post status
        // below appears as it was sent.
        QVERIFY(spinUntil([&] { return badge(leads, "Ignored") != nullptr; }, 3000));
        QCOMPARE(badge(leads, "Ignored")->tone(), qm::Tone::neutral);

        fx.service.server->script(
            qm::standin::Script::answer(
                "social/posts", 200,
                QJsonObject{
                    {"ok", true},
                    {"data", QJsonArray{QJsonObject{{"id", "p1"}, {"status", "whatever"}, {"kind", "facebook"}, {"text", "undated"}}}}})
                .onMethod("GET")
                .repeat(0));
        wait(qm::providers::appContainer->refresh(qm::providers::socialPostsProvider)); // a kept value from an earlier test
        auto *social = fx.show(new qm::SocialScreen);
        QVERIFY(spinUntil([&] { return showsText(social, "undated"); }, 3000));
        QVERIFY(badge(social, "whatever"));
        QCOMPARE(badge(social, "whatever")->tone(), qm::Tone::neutral);
        QVERIFY(showsText(social, QStringLiteral("—")));
    }

    void socialActions()
    {
        auto *page = fx.show(new qm::SocialScreen);
        QVERIFY(spinUntil([&] { return buttonLabelled(page, "Reject") != nullptr; }, 3000));
        buttonLabelled(page, "Reject")->accessiblePress();
        QVERIFY(spinUntil([&] { return toastTexts().contains("Done"); }, 3000));
        // Reject posts to the "cancel" path of the post. The post comes from the service's own
        // data, as this test scripts no reply.
        QCOMPARE(fx.service.requests("social/posts/soc_ana_1/cancel", "POST").size(), 1);
    }

    void reportSites()
    {
        // Two sites share the id s1, and the first one wins, as the name "a.example" below shows.
        const auto sites = std::optional(qm::reports_screen::domainsById(qm::api::JsonRows::of(
            {QJsonObject{{"id", "s1"}, {"domain", "a.example"}}, QJsonObject{{"id", "s1"}, {"domain", "b.example"}}})));
        // Only a missing site id reads "Portfolio". An id that cannot be resolved, because it is
        // unknown or there are no domains to look in, gives an empty name instead.
        QCOMPARE(qm::reports_screen::siteName(std::nullopt, std::nullopt), QStringLiteral("Portfolio"));
        QCOMPARE(qm::reports_screen::siteName(QString("s1"), sites), QStringLiteral("a.example"));
        QCOMPARE(qm::reports_screen::siteName(QString("s9"), sites), QString());
        QCOMPARE(qm::reports_screen::siteName(QString("s1"), std::nullopt), QString());
        auto *page = fx.show(new qm::ReportsScreen);
        QVERIFY(spinUntil([&] { return badgeTexts(page).contains("Portfolio"); }, 3000));
        QVERIFY(badgeTexts(page).contains("Portfolio"));
    }
};

QM_TEST_MAIN(MoreListsTest)
#include "more_lists_test.moc"
