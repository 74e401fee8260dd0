// The content list against the stand-in: the stage filter and its counts, the card rules
// and the request form.
#include "test_main.h"
#include "core/format.h"
#include "core/state/watcher.h"
#include "data_fixture.h"
#include "features/sites/content_list_screen.h"
#include "press.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"

using namespace qmtest;
using qm::content::Filter;

// The filter is used as a column type in the test data, and QTest passes such values through
// QVariant, so the type is declared to Qt. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Filter)

class ContentTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    QStringList popped;

    // Shows the list and returns when its load is over, so that a case can count requests from
    // there without catching the first read.
    qm::ContentListScreen *openList(const QString &site)
    {
        auto *screen = fx.show(new qm::ContentListScreen(site));
        // A site without content never shows a badge, so the empty state counts as loaded too.
        QM_WAIT_OR_FAIL([&] { return screen->findChild<qm::ui::EmptyState *>() || !shown<qm::ui::AppBadge>(screen).isEmpty(); }, 5000);
        // A list kept from an earlier test shows at once and loads again for this session.
        QM_WAIT_OR_FAIL([&] { return !qm::providers::appContainer->read(qm::providers::contentListProvider(site)).isLoading(); }, 5000);
        settle();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        fx.start();
        // With the clock fixed, texts that depend on the current date come out the same on any
        // day.
        qm::format::setClock([] { return QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate); });
        qmtest::recordClosedPages([this](QWidget *page) { popped << page->metaObject()->className(); });
    }

    void init()
    {
        fx.reset();
        popped.clear();
        fx.signIn(kEmail, kPassword);
    }

    void filters_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QStringList>("badges"); // status badges shown, with their tones below
        // The tones run parallel to the badges, one for each, and are held as ints for the
        // comparison.
        QTest::addColumn<QList<int>>("tones");
        // A draft and an item in review share this stage. The failed item belongs to none of the
        // three narrow stages and is found only under all.
        QTest::newRow("review") << Filter::review << QStringList{"Draft", "In review"}
                                << QList<int>{int(qm::Tone::accent), int(qm::Tone::accent)};
        QTest::newRow("scheduled") << Filter::scheduled << QStringList() << QList<int>();
        QTest::newRow("published") << Filter::published << QStringList{"Published"} << QList<int>{int(qm::Tone::success)};
        QTest::newRow("all") << Filter::all << QStringList{"Draft", "In review", "Failed", "Published"}
                             << QList<int>{int(qm::Tone::accent), int(qm::Tone::accent), int(qm::Tone::danger), int(qm::Tone::success)};
    }

    void filters()
    {
        QFETCH(Filter, filter);
        QFETCH(QStringList, badges);
        QFETCH(QList<int>, tones);
        auto *screen = openList(kShop);
        auto *bar = filterBar(screen);
        QVERIFY(bar);
        QList<std::optional<int>> counts;
        for (const auto &s : bar->segments())
            counts << s.count;
        // The last segment, all, carries no count, which is not the same as a count of zero. The
        // others add up to 3 although four items are listed, because the failed one is counted in
        // no stage.
        QCOMPARE(counts, (QList<std::optional<int>>{2, 0, 1, std::nullopt}));
        const auto reads = fx.service.requests("sites/" + kShop + "/content", "GET").size();
        // The filter's number is used as the segment's index, so the order of the enum and the
        // order of the bar must stay the same.
        bar->choose(int(filter));
        QCOMPARE(screen->filter(), filter);
        settle();
        // The bar is looked up again, as a choice may build it anew and leave the earlier pointer
        // stale.
        QCOMPARE(filterBar(screen)->selectedIndex(), int(filter));
        QStringList shown;
        QList<int> shownTones;
        // Cards also carry score and page badges; these are skipped, so that only the status
        // badges are compared.
        for (auto *b : qmtest::shown<qm::ui::AppBadge>(screen))
            if (!b->shownText().startsWith("E-E-A-T") && !b->shownText().startsWith("Page")) {
                shown << b->shownText();
                shownTones << int(b->tone());
            }
        QCOMPARE(shown, badges);
        QCOMPARE(shownTones, tones);
        // The empty state has to be there exactly when no badge is expected, which is the
        // scheduled row alone.
        QCOMPARE(screen->findChild<qm::ui::EmptyState *>() != nullptr, badges.isEmpty());
        // Choosing a stage fetches nothing.
        QCOMPARE(fx.service.requests("sites/" + kShop + "/content", "GET").size(), reads);
    }

    // Word counts, the E-E-A-T bands of the list card and raw statuses; a tap opens the item.
    void cards()
    {
        // The items sit on the edges of the rules: scores of 80, 60, 59.9 and none, a word count
        // of one, of zero and none, and a status the list has no words for.
        const QJsonArray items{
            obj("{\"id\":\"a\",\"title\":\"A\",\"status\":\"idea\",\"wordCount\":1,\"eeat\":{\"score\":80},\"targetKeywords\":[\"k1\","
                "\"k2\",\"k3\",\"k4\"],\"scheduledFor\":\"2027-01-02\"}"),
            obj("{\"id\":\"b\",\"title\":\"B\",\"status\":\"planned\",\"wordCount\":0,\"eeat\":{\"score\":60},\"type\":\"page_update\"}"),
            obj("{\"id\":\"c\",\"title\":\"C\",\"status\":\"draft\",\"eeat\":{\"score\":59.9}}"),
            obj("{\"id\":\"d\",\"title\":\"D\",\"status\":\"on_hold\"}")};
        serve(fx, "sites/" + kShop + "/content", items, qm::providers::contentListProvider(kShop));
        auto *screen = openList(kShop);
        QStringList texts;
        QList<qm::Tone> eeat;
        for (auto *b : qmtest::shown<qm::ui::AppBadge>(screen))
            if (b->shownText().startsWith("E-E-A-T")) {
                texts << b->shownText();
                eeat << b->tone();
            }
        // The text is rounded but the tone follows the exact score: 59.9 reads as 60 and is
        // danger, while a true 60 is a warning. The fourth item has no score and gets no badge.
        QCOMPARE(texts, (QStringList{"E-E-A-T 80", "E-E-A-T 60", "E-E-A-T 60"}));
        QCOMPARE(eeat, (QList<qm::Tone>{qm::Tone::success, qm::Tone::warning, qm::Tone::danger}));
        QVERIFY(badgeTexts(screen).contains("Page update"));
        const QStringList captions = textsIn(screen);
        // One word takes the singular, and of the four keywords only the first three are named.
        QVERIFY2(captions.contains("1 word · k1, k2, k3 · scheduled for 2027-01-02 · —"), qPrintable(captions.join('|')));
        // With neither words nor keywords the middle part stays empty, but both dots are kept.
        QVERIFY(captions.contains("No text yet ·  · —"));
        // Index 3 is the last segment, the one without a count, where an unknown status appears as
        // its raw word.
        filterBar(screen)->choose(3);
        QVERIFY(badgeTexts(screen).contains("on_hold"));
        // The cards are collected after the choice, since it may rebuild them. The first one found
        // has to be item a, as the opened path shows.
        auto cards = screen->findChildren<qm::ui::GlassCard *>();
        QVERIFY(!cards.isEmpty());
        cards.first()->accessiblePress();
        QCOMPARE(fx.opened, QStringList{"push /sites/" + kShop + "/content/a"});
    }

    // The text is cut at the commas, each piece is trimmed and empty pieces are dropped. Spaces
    // inside a keyword stay, and so does a keyword typed twice.
    void keywords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("spaces, empty piece, trailing commas")
            << "  kedi maması , , köpek tasması,," << QStringList{"kedi maması", "köpek tasması"};
        QTest::newRow("duplicates stay") << "a,a" << QStringList{"a", "a"};
    }

    void keywords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QCOMPARE(qm::content::keywordList(text), list);
    }

    // The button follows the trimmed title; the request goes out with the list of
    // keywords, the sheet closes and the list loads again.
    // The button follows the trimmed title; the request goes out with the list of
    // keywords and the list loads again.
    void requestForm()
    {
        auto *screen = openList(kShop);
        // The controls are built again when the list or the role comes; the new ones show a turn later.
        QVERIFY(spinUntil([&] { return buttonLabelled(screen, "Request content"); }, 5000));
        // The form is shown by the fixture and not opened from the list's button, so it can be
        // driven through its own accessors.
        auto *form = fx.show(new qm::content::RequestSheet(kShop, nullptr));
        // Four letters are too few even though the spaces bring the text to eight characters; the
        // fifth, in the next title, is enough. The length is therefore taken after trimming.
        form->title()->setText("  kedi  ");
        QVERIFY(!form->sendButton()->isActive());
        form->title()->setText("  kedi!  ");
        QVERIFY(form->sendButton()->isActive());
        form->keywords()->setText(" mama , ,tasma,");
        // The owner is declared before the watcher and so is destroyed after it.
        QWidget owner;
        qm::state::Watcher keep(&owner); // the list is watched, so its invalidation loads it again
        keep.watch(qm::providers::contentListProvider(kShop), [](const auto &) {});
        const auto reads = fx.service.requests("sites/" + kShop + "/content", "GET").size();
        // The send is run to its end here, so the toast and the body can be checked without
        // another wait.
        wait(form->request());
        QCOMPARE(toastTexts(), QStringList{"Request sent; the draft is being written."});
        // The title goes out trimmed, the empty keyword pieces are gone, and generate asks for the
        // text to be written.
        QCOMPARE(
            fx.service.posts("sites/" + kShop + "/content"),
            (QList<QJsonObject>{QJsonObject{{"title", "kedi!"}, {"targetKeywords", QJsonArray{"mama", "tasma"}}, {"generate", true}}}));
        // The reload is started by the invalidation and may come after the request has ended, so
        // it gets a wait of its own.
        QVERIFY(spinUntil([&] { return fx.service.requests("sites/" + kShop + "/content", "GET").size() > reads; }, 5000));
        QVERIFY(fx.service.requests("sites/" + kShop + "/content", "GET").size() > reads);
        // The button is active again once the request is over, so the form does not stay locked.
        QVERIFY(form->sendButton()->isActive());
    }

    void requestWithoutWriteRight()
    {
        fx.reset();
        fx.signIn("viewer@quillmor.example", "viewer-pass-2026");
        // The viewer's site gets one item, so the case can show that the list is readable while
        // the request button is absent.
        serve(fx, "sites/5e1a0000000e/content", arr("[{\"id\":\"x\",\"title\":\"X\",\"status\":\"review\"}]"),
              qm::providers::contentListProvider("5e1a0000000e"));
        auto *screen = openList("5e1a0000000e");
        QVERIFY(!buttonLabelled(screen, "Request content"));
        QVERIFY(badgeTexts(screen).contains("In review"));
    }
};

QM_TEST_MAIN(ContentTest)
#include "content_test.moc"
