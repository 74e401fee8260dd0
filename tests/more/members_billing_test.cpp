// Members and billing against the stand-in: the member cards with their names, initials
// and role badges, and the plan card, usage bars and feature badges of the billing page.
#include "test_main.h"
#include "features/more/billing_screen.h"
#include "features/more/members_screen.h"
#include "features/more/people_pieces.h"
#include "org_fixture.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/sparkline.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/glass_card.h"

using namespace qmtest;

// Each page test serves its reply first and then calls open(), which shows the page and waits
// until the reply is in, so the checks after it read the loaded page.
class MembersBillingTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

    // cell names both the request that is counted and, in the second wait, the provider that is
    // asked: "billing" picks the billing provider and any other text the members one.
    template <class S>
    S *open(const QString &cell, const QString &email = "demo@quillmor.example", const QString &password = "demo-pass-2026")
    {
        fx.signIn(email, password);
        auto *screen = fx.show(new S);
        QM_WAIT_OR_FAIL([&] { return count(fx, cell) >= 1; }, 5000);
        // The reply is in, not only asked for: a cell kept from the last test shows its old value.
        QM_WAIT_OR_FAIL(
            [&] {
                return cell == QLatin1String("billing") ? !qm::providers::appContainer->read(qm::providers::billingProvider).isLoading()
                                                        : !qm::providers::appContainer->read(qm::providers::membersProvider).isLoading();
            },
            5000);
        settle();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init() { fx.reset(); }

    void members()
    {
        // Three kinds of card: one complete, one with an empty name and an unreadable date, and
        // one with no name or date at all but a picture address that cannot be loaded.
        const QJsonArray people{
            QJsonObject{{"name", "Derya Aksoy"}, {"email", "derya@example.com"}, {"role", "owner"}, {"joinedAt", "2025-03-04T08:12:00Z"}},
            QJsonObject{{"name", ""}, {"email", "kerem@example.com"}, {"role", "member"}, {"joinedAt", "garbage"}},
            QJsonObject{{"email", "ayse@example.com"}, {"role", "admin"}, {"image", "http://127.0.0.1:1/none.png"}}};
        serve(fx, "members", people);
        auto *screen = open<qm::MembersScreen>("members");
        QVERIFY(spinUntil([&] { return shown<qm::ui::GlassCard>(screen).size() == 3; }, 5000));
        const QStringList texts = textsIn(screen);
        QVERIFY2(texts.contains("Derya Aksoy") && texts.contains("derya@example.com · 4 Mar"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("kerem@example.com"));
        // A date that cannot be read shows as a dash after the e-mail, which also serves as the
        // title when the name is empty.
        QVERIFY(texts.contains(QString::fromUtf8("kerem@example.com · \u2014")));
        QStringList initials;
        for (auto *t : shown<qm::more::InitialTile>(screen))
            initials << t->letter();
        // K and A come from the e-mail addresses, as those two members have no name.
        QCOMPARE(initials, (QStringList{"D", "K", "A"}));
        QCOMPARE(badgeTexts(screen), (QStringList{"Owner", "Member", "Admin"}));
        QCOMPARE(qm::more::memberRoleTone("owner"), qm::Tone::accent);
        QCOMPARE(qm::more::memberRoleTone("admin"), qm::Tone::brand);
        QCOMPARE(qm::more::memberRoleTone("member"), qm::Tone::neutral);
        QCOMPARE(qm::more::memberRoleTone(""), qm::Tone::neutral);
        // The picture that cannot be loaded keeps the initial.
        qmtest::expectNothingFor(200);
        for (auto *a : shown<qm::more::Avatar>(screen))
            QVERIFY(!a->showsPicture());
        // The page has one link beside the cards; emptyMembers() finds one without any cards and
        // checks where it leads.
        QVERIFY(shown<qm::ui::AppLink>(screen).size() == 1);
    }

    void emptyMembers()
    {
        serve(fx, "members", QJsonArray{});
        auto *screen = open<qm::MembersScreen>("members");
        QVERIFY(shown<qm::ui::GlassCard>(screen).isEmpty());
        QCOMPARE(shown<qm::ui::AppLink>(screen).size(), 1);
        QCOMPARE(shown<qm::ui::AppLink>(screen)[0]->url(), qm::links::webUrl("/settings"));
    }

    // First of the billing tests: later ones leave a value in the cell, which a failed
    // reload keeps showing.
    void failedLoad()
    {
        fx.service.server->script(
            qm::standin::Script::answer("billing", 403, QJsonObject{{"error", "forbidden"}, {"message", "Not for you"}}).repeat(0));
        auto *screen = open<qm::BillingScreen>("billing");
        // The message sent with the 403 has to reach the page, together with a button for another
        // attempt; either label will do.
        QVERIFY(spinUntil([&] { return textsIn(screen).contains("Not for you"); }, 5000));
        QVERIFY(textsIn(screen).contains("Not for you"));
        QVERIFY(buttonLabelled(screen, "Retry") || buttonLabelled(screen, "Try again"));
    }

    void usageBars_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("colour");
        // A limit of 0 gives 0 percent and not a division by zero, and use above the limit stops
        // at 100. The colours change at 70 and at 90, both borders included: 69.9 is still
        // primary, 70 already warning.
        QTest::newRow("limit 0") << 5.0 << 0.0 << 0.0 << "primary";
        QTest::newRow("over the limit") << 130.0 << 100.0 << 100.0 << "danger";
        QTest::newRow("exactly 70") << 70.0 << 100.0 << 70.0 << "warning";
        QTest::newRow("exactly 90") << 90.0 << 100.0 << 90.0 << "danger";
        QTest::newRow("69.9") << 69.9 << 100.0 << 69.9 << "primary";
    }
    void usageBars()
    {
        QFETCH(double, used);
        QFETCH(double, limit);
        QFETCH(double, percent);
        QFETCH(QString, colour);
        QCOMPARE(qm::more::usagePercent(used, limit), percent);
        // usageColor() returns a pointer to a member of the theme, so the colour is told by
        // comparing member pointers; anything but danger and warning is named primary here.
        const auto field = qm::more::usageColor(percent);
        const QString name = field == &qm::AppTheme::danger ? "danger" : field == &qm::AppTheme::warning ? "warning" : "primary";
        QCOMPARE(name, colour);
    }

    void billingPage_data()
    {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("warning");
        QTest::newRow("renews") << QJsonObject{{"plan", "pro"}, {"period", "monthly"}, {"expiresAt", "2027-01-05T00:00:00Z"}}
                                << QString::fromUtf8("Renews on 5 January 2027 · monthly") << false;
        QTest::newRow("expired wins over a date")
            << QJsonObject{{"plan", "pro"}, {"expired", true}, {"expiresAt", "2030-01-05T00:00:00Z"}} << "Plan expired" << true;
        // Only the JSON value true marks a plan as expired. The text "true" does not, so with no
        // date either the line falls back to the plan's name and no warning is shown.
        QTest::newRow("no date") << QJsonObject{{"plan", "free"}, {"expired", "true"}} << "Free plan" << false;
    }
    void billingPage()
    {
        QFETCH(QJsonObject, doc);
        QFETCH(QString, status);
        QFETCH(bool, warning);
        // The rows are 130 of 100, a kind the page has no label for, with its number as text and
        // no limit, a limit of 0, and a bare 7. The last is not an object and is dropped, so three
        // bars are expected from four entries.
        doc.insert("rows",
                   QJsonArray{QJsonObject{{"kind", "sites"}, {"used", 130}, {"limit", 100}},
                              QJsonObject{{"kind", "mysteryQuota"}, {"used", "12"}},
                              QJsonObject{{"kind", "keywords"}, {"used", 1}, {"limit", 0}}, 7});
        // whiteLabel is the text "true", which still earns a badge but a neutral one, whereas the
        // real true of apiAccess gets the success tone. The text "3" for orgs is read as a count.
        doc.insert("features", QJsonObject{{"apiAccess", true}, {"whiteLabel", "true"}, {"orgs", "3"}});
        serve(fx, "billing", doc);
        auto *screen = open<qm::BillingScreen>("billing");
        QVERIFY(spinUntil([&] { return shown<qm::ui::ProgressBar>(screen).size() == 3; }, 5000));
        const QStringList texts = textsIn(screen);
        QVERIFY2(texts.contains(status), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("Anadolu Dijital Ajans"));
        QCOMPARE(texts.contains("Your plan has expired. Crawls and AI features are paused until it is renewed."), warning);
        QVERIFY(texts.contains("Sites") && texts.contains("130 / 100"));
        QVERIFY(texts.contains("mysteryQuota") && texts.contains(QString::fromUtf8("12 / \u2014")));
        const auto bars = shown<qm::ui::ProgressBar>(screen);
        // 130 of 100 is capped at 100, and a missing limit and a limit of 0 both give an empty
        // bar.
        QCOMPARE(bars[0]->percent(), 100.0);
        QCOMPARE(bars[1]->percent(), 0.0);
        QCOMPARE(bars[2]->percent(), 0.0);
        const QStringList badges = badgeTexts(screen);
        // The first badge is skipped, as it is not one of the features.
        QCOMPARE(badges.mid(1), (QStringList{"API", "White-label", "3 organisations"}));
        QCOMPARE(shown<qm::ui::AppBadge>(screen)[1]->tone(), qm::Tone::success);
        QCOMPARE(shown<qm::ui::AppBadge>(screen)[2]->tone(), qm::Tone::neutral);
    }

    void emptyRows()
    {
        // An empty rows array keeps the Usage heading and the plan badge and leaves out only the
        // bars.
        serve(fx, "billing", QJsonObject{{"plan", "pro"}, {"rows", QJsonArray{}}});
        auto *screen = open<qm::BillingScreen>("billing");
        QVERIFY(spinUntil([&] { return textsIn(screen).contains("Usage"); }, 5000));
        QVERIFY(textsIn(screen).contains("Usage"));
        QVERIFY(shown<qm::ui::ProgressBar>(screen).isEmpty());
        QVERIFY(badgeTexts(screen).contains("PRO"));
    }
};

QM_TEST_MAIN(MembersBillingTest)
#include "members_billing_test.moc"
