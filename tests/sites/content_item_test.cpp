// The content item against the stand-in: the review actions with their exact requests, the
// sheets they open, and what the page shows by status and role.
#include "test_main.h"
#include "core/format.h"
#include "data_fixture.h"
#include "features/sites/content_item_screen.h"
#include "press.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"

using namespace qmtest;

// Each case opens one item through openItem(), acts on it by button label, and then checks three
// traces: the toast, the recorded POST bodies and the state of the page. Sheets and dialogs are
// looked up under the fixture's root and not under the screen. The root outlives a case, so init()
// has to clear it before the next one starts.
class ContentItemTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    // Class names of the pages that were closed, in order. reject() uses it to tell whether the
    // item page went away.
    QStringList popped;

    // Returns only when the item and its site are both loaded and the page has stopped moving.
    // Pressing a button earlier could hit one that a rebuild is about to replace.
    qm::ContentItemScreen *openItem(const QString &site, const QString &item)
    {
        auto *screen = fx.show(new qm::ContentItemScreen(site, item));
        // A badge on show means that the item has been drawn, not just the empty page.
        QM_WAIT_OR_FAIL([&] { return !shown<qm::ui::AppBadge>(screen).isEmpty(); }, 5000);
        // The channel, which decides the publish choices, comes with the site.
        QM_WAIT_OR_FAIL([&] { return qm::providers::appContainer->read(qm::providers::siteProvider(site)).hasValue(); }, 5000);
        // Having a value is not enough: a provider can hold one and still be loading. The page
        // could then be rebuilt in the middle of a case, so both loads and the animations have to
        // be over.
        QM_WAIT_OR_FAIL(
            [&] {
                return !qm::providers::appContainer->read(qm::providers::siteProvider(site)).isLoading()
                    && !qm::providers::appContainer->read(qm::providers::contentItemProvider({item, site})).isLoading()
                    && qmtest::animationsDone(screen);
            },
            5000);
        settle();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        fx.start();
        // This fixes the clock of the format functions only. The date that schedule() expects in
        // the field comes from the system clock.
        qm::format::setClock([] { return QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate); });
        // The recorder is registered once and holds on to this object; each case only empties the
        // list it fills.
        qmtest::recordClosedPages([this](QWidget *page) { popped << page->metaObject()->className(); });
    }

    void init()
    {
        // Sheets and dialogs a case left open go with it.
        qDeleteAll(fx.root->findChildren<qm::ui::ConfirmDialog *>());
        // The sheets are searched for after the dialogs have been deleted, so the second list
        // cannot hold a pointer that the first pass freed. The deletion is immediate, which keeps
        // the lookups of the next case from finding an old sheet.
        qDeleteAll(fx.root->findChildren<qm::ui::AppSheet *>());
        fx.reset();
        popped.clear();
        fx.signIn(kEmail, kPassword);
    }

    // The plain approval, from the press to the redrawn page: busy while the request is out, then
    // a toast, then the item read again with its new status.
    void approve()
    {
        auto *screen = openItem(kGithub, "c0de00010004");
        QVERIFY(press(screen, "Approve"));
        // This is read straight after the press, before the wait below lets the answer come in.
        QCOMPARE(screen->busyAction(), std::optional<QString>("approve"));
        QVERIFY(spinUntil([&] { return toastTexts().contains("Content approved."); }, 5000));
        // Approval without a date sends an empty object. The dated approval uses the same path,
        // and only its scheduledFor key tells the two apart.
        QCOMPARE(fx.service.posts("sites/" + kGithub + "/content/c0de00010004/approve"), QList<QJsonObject>{QJsonObject()});
        QVERIFY(!screen->busyAction());
        // The refetched item is approved: only the publish button is left.
        QVERIFY(spinUntil([&] { return badgeTexts(screen).contains("Approved"); }, 5000));
        QVERIFY(buttonLabelled(screen, "Publish"));
        QVERIFY(!buttonLabelled(screen, "Approve"));
    }

    void schedule_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("sent");
        QTest::newRow("day") << "2026-11-01" << true;
        // The input is checked for its shape alone, four, two and two digits, so a month of 13
        // goes to the server as typed.
        QTest::newRow("month 13 passes") << "2026-13-01" << true;
        // The date is not trimmed before the check: one space in front is enough to refuse it.
        QTest::newRow("leading space") << " 2026-11-01" << false;
        QTest::newRow("one-digit month") << "2026-1-01" << false;
    }

    void schedule()
    {
        QFETCH(QString, date);
        QFETCH(bool, sent);
        auto *screen = openItem(kGithub, "c0de00010002");
        // The same label is pressed twice, first on the page to open the sheet and then inside the
        // sheet to send.
        QVERIFY(press(screen, "Approve for a date"));
        auto *sheet = openSheet(fx.root.get());
        QVERIFY(sheet);
        // The field starts filled with tomorrow's date, counted in UTC. The case then overwrites
        // it.
        QCOMPARE(screen->dateField()->text(), qm::ContentItemScreen::tomorrowUtc(QDateTime::currentDateTimeUtc()));
        screen->dateField()->setText(date);
        QVERIFY(press(sheet, "Approve for a date"));
        const QString path = "sites/" + kGithub + "/content/c0de00010002/approve";
        if (sent) {
            QVERIFY(spinUntil([&] { return toastTexts().contains("Approved for the date."); }, 5000));
            QCOMPARE(fx.service.posts(path), (QList<QJsonObject>{QJsonObject{{"scheduledFor", date}}}));
        } else {
            // A refused date gives its toast at once, since no request is made.
            QCOMPARE(toastTexts(), QStringList{"Enter the date as year-month-day (2026-11-01)."});
            // The pause gives a request sent by mistake the time to show up; checked at once, the
            // empty list would prove little.
            qmtest::expectNothingFor(100);
            QVERIFY(fx.service.posts(path).isEmpty());
            // The sheet stays open, so the date can be corrected without starting again.
            QVERIFY(fx.root->findChild<qm::ui::AppSheet *>());
        }
    }

    // 01:30 in a zone three hours east of UTC is 22:30 the day before in UTC; a day later
    // is the local date of that same day.
    void tomorrowIsTheUtcDate()
    {
        const QDateTime local(QDate(2026, 12, 16), QTime(1, 30), QTimeZone(3 * 3600));
        // Adding a day to the local date would give 2026-12-17, which is the mistake this row
        // would catch.
        QCOMPARE(qm::ContentItemScreen::tomorrowUtc(local), QStringLiteral("2026-12-16"));
    }

    // An item whose text lives on the web: the card says so in a line, and the link to the
    // web editor stands within the first screen at the largest and the smallest window.
    void webLinkStaysInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1360") << QSize(1360, 860);
        QTest::newRow("980") << QSize(980, 640);
    }
    void webLinkStaysInView()
    {
        QFETCH(QSize, size);
        // openItem() takes no size, so the screen is shown directly and the link is waited for.
        auto *screen = fx.show(new qm::ContentItemScreen(kGithub, "c0de00010004"), size);
        QVERIFY(spinUntil([&] { return screen->findChild<qm::ui::AppLink *>() != nullptr; }, 5000));
        settle();
        // The page rebuilds as the site and the rights arrive: the shown parts count.
        QWidget *preview = nullptr;
        for (auto *card : shown<qm::ui::GlassCard>(screen))
            if (card->objectName() == QLatin1String("content.preview"))
                preview = card;
        QVERIFY(preview);
        // A low card is what leaves room for the link beneath it; the failure message prints the
        // height that was found.
        QVERIFY2(preview->height() < 160, qPrintable(QString::number(preview->height())));
        const auto links = shown<qm::ui::AppLink>(screen);
        QCOMPARE(links.size(), 1);
        auto *link = links.first();
        // The link's rectangle is moved into the screen's coordinates, and the whole of it has to
        // lie inside. A link cut off at the lower edge fails.
        const QRect inScreen(link->mapTo(screen, QPoint(0, 0)), link->size());
        QVERIFY2(screen->rect().contains(inScreen), qPrintable(QStringLiteral("%1,%2").arg(inScreen.bottom()).arg(screen->height())));
    }

    void reject_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("note");
        QTest::newRow("empty note") << true << "";
        // The spaces at both ends and the line break have to reach the server untouched.
        QTest::newRow("note as typed") << true << "  Daha kısa olsun.\nÖrnek ekleyin. ";
        QTest::newRow("cancelled") << false << "kept";
    }

    // Rejecting takes two steps: the button in the sheet opens a confirm dialog, and only its
    // answer decides whether anything is sent.
    void reject()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, note);
        auto *screen = openItem(kGithub, "c0de00010004");
        QVERIFY(press(screen, "Reject"));
        auto *sheet = openSheet(fx.root.get());
        QVERIFY(sheet);
        QVERIFY(screen->noteField()->text().isEmpty());
        screen->noteField()->setText(note);
        QVERIFY(press(sheet, "Reject"));
        QVERIFY(spinUntil([&] { return fx.root->findChild<qm::ui::ConfirmDialog *>() != nullptr; }, 3000));
        auto *dialog = fx.root->findChild<qm::ui::ConfirmDialog *>();
        QVERIFY(dialog);
        // The answer is given to the dialog directly, so one line serves both the confirmed and
        // the cancelled rows.
        dialog->finish(confirm);
        const QString path = "sites/" + kGithub + "/content/c0de00010004/reject";
        if (confirm) {
            QVERIFY(spinUntil([&] { return toastTexts().contains("Draft rejected."); }, 5000));
            // An empty note is still sent, as an empty string under its key, and not left out.
            QCOMPARE(fx.service.posts(path), (QList<QJsonObject>{QJsonObject{{"note", note}}}));
            // A rejected draft closes its page, once.
            QCOMPARE(popped, QStringList{"qm::ContentItemScreen"});
        } else {
            qmtest::expectNothingFor(100);
            QVERIFY(fx.service.posts(path).isEmpty());
            QVERIFY(popped.isEmpty());
            QVERIFY(fx.root->findChild<qm::ui::AppSheet *>());
            // After a cancel nothing is lost: the sheet is still there with the note in it.
            QCOMPARE(screen->noteField()->text(), QStringLiteral("kept"));
        }
    }

    void publish_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QJsonObject>("body");
        // The order counts, as this list is compared with the buttons of the sheet from first to
        // last.
        const QStringList github{"Publish live on github", "Send to github as a draft", "I'll publish it myself"};
        QTest::newRow("live") << kGithub << github[0] << github << QJsonObject{{"channel", "github"}, {"live", true}};
        QTest::newRow("draft") << kGithub << github[1] << github << QJsonObject{{"channel", "github"}, {"live", false}};
        // Publishing by hand changes the channel to manual and still sends live as true; only the
        // draft choice sends false.
        QTest::newRow("by hand") << kGithub << github[2] << github << QJsonObject{{"channel", "manual"}, {"live", true}};
        QTest::newRow("manual site") << "5e1a00000006"
                                     << "I'll publish it myself" << QStringList{"I'll publish it myself"}
                                     << QJsonObject{{"channel", "manual"}, {"live", true}};
    }

    void publish()
    {
        QFETCH(QString, site);
        QFETCH(QString, choice);
        QFETCH(QStringList, offered);
        QFETCH(QJsonObject, body);
        // The manual site is given an approved item by script, while the github rows use the one
        // the service already has.
        if (site != kGithub)
            serve(fx, "sites/" + site + "/content/c0de00010003", obj("{\"id\":\"c0de00010003\",\"title\":\"T\",\"status\":\"approved\"}"),
                  qm::providers::contentItemProvider({"c0de00010003", site}));
        auto *screen = openItem(site, "c0de00010003");
        QVERIFY(press(screen, "Publish"));
        auto *sheet = openSheet(fx.root.get());
        QVERIFY(sheet);
        QStringList shown;
        // The close button and buttons without a label are left out, so that what remains is the
        // list of choices.
        for (auto *b : sheet->findChildren<qm::ui::AppButton *>())
            if (b->label() != QString() && b->isVisibleTo(sheet->window()) && b->label() != "Close")
                shown << b->label();
        QCOMPARE(shown, offered);
        // The scripted item is needed only to draw the page and its sheet. It is cleared before
        // the press, so the publish request is answered by the service itself.
        if (site != kGithub)
            fx.service.server->clearScripts();
        QVERIFY(press(sheet, choice));
        // The request is waited for and not a toast, because its body is what this case is about.
        QVERIFY(spinUntil([&] { return !fx.service.requests("sites/" + site + "/content/c0de00010003/publish", "POST").isEmpty(); }, 5000));
        QCOMPARE(fx.service.posts("sites/" + site + "/content/c0de00010003/publish"), QList<QJsonObject>{body});
    }

    void itemRules_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("shown");
        // While the text is being written there is nothing to press. The excerpt stands in for the
        // empty meta description, and the caption has no keywords before its dot, which gives " ·
        // —"; the review row, with two, gives "a, b · —".
        QTest::newRow("generating") << obj(
            "{\"status\":\"generating\",\"metaDescription\":\"\",\"excerpt\":\"Özet\",\"eeat\":{\"score\":79}}")
                                    << QStringList() << QStringList{"The text is being written…", "Özet", " · —", "E-E-A-T 79"};
        // A published item leaves only the link to its page, and an error is shown along with that
        // status.
        QTest::newRow("published") << obj("{\"status\":\"published\",\"publishedUrl\":\"https://a.example/x\",\"error\":\"Kanal hatası\"}")
                                   << QStringList{"Open the published page"} << QStringList{"No text yet", "Kanal hatası"};
        QTest::newRow("review") << obj("{\"status\":\"review\",\"prUrl\":\"https://git.example/pr/1\",\"targetKeywords\":[\"a\",\"b\"]}")
                                << QStringList{"Open the pull request", "Approve", "Approve for a date", "Publish", "Reject"}
                                << QStringList{"a, b · —"};
    }

    void itemRules()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, shown);
        item.insert("title", "Başlık");
        serve(fx, "sites/" + kGithub + "/content/z", item, qm::providers::contentItemProvider({"z", kGithub}));
        auto *screen = openItem(kGithub, "z");
        QStringList labels;
        // The labels are compared in the order in which the widgets are found, so moving a button
        // within the page can fail this case.
        for (auto *b : screen->findChildren<qm::ui::AppButton *>())
            if (b->isVisibleTo(screen->window()))
                labels << b->label();
        labels.removeAll(QString());
        QCOMPARE(labels, buttons);
        const QStringList texts = textsIn(screen) + badgeTexts(screen);
        for (const QString &t : shown)
            QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
        // Only the generating row has a score. Its 79 has to be toned as a warning. The local list
        // named shown hides the helper of that name, hence the full qualification in the loop.
        if (item.value("eeat").isObject())
            for (auto *b : qmtest::shown<qm::ui::AppBadge>(screen))
                if (b->shownText().startsWith("E-E-A-T"))
                    QCOMPARE(b->tone(), qm::Tone::warning);
    }

    // The item is in review, a status that offers a writer both approving and publishing. Their
    // absence here therefore comes from the role and not from the status.
    void itemWithoutWriteRight()
    {
        fx.reset();
        fx.signIn("viewer@quillmor.example", "viewer-pass-2026");
        serve(fx, "sites/5e1a0000000e/content/x", obj("{\"id\":\"x\",\"title\":\"X\",\"status\":\"review\"}"),
              qm::providers::contentItemProvider({"x", "5e1a0000000e"}));
        auto *screen = openItem("5e1a0000000e", "x");
        QVERIFY(!buttonLabelled(screen, "Approve"));
        QVERIFY(!buttonLabelled(screen, "Publish"));
        // The page itself can still be read without the write right.
        QVERIFY(showsText(screen, "No text yet"));
    }
};

QM_TEST_MAIN(ContentItemTest)
#include "content_item_test.moc"
