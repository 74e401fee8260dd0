// The tracked keywords and the keyword history against the stand-in: the add text's split
// and the exact requests, removal after the question, the order and search of the rows,
// the movement captions and tiles, the write right, and the history's figures.
#include "test_main.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/format.h"
#include "features/shared/screen_actions.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/keyword_screen.h"
#include "features/sites/keywords_screen.h"
#include "sites_test_helpers.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/text_controller.h"
#include <QJsonArray>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

using qm::KeywordRow;
using qm::KeywordScreen;
using qm::KeywordsScreen;
using qm::standin::Script;

namespace {

// Settles pending work first, so texts built a turn late are counted. isVisibleTo() asks whether a
// text would show with its window, so one inside a hidden parent is left out. The texts come in
// the order of the widget tree, which rowsAndTiles reads as the order of the rows.
QList<qm::ui::AppText *> textWidgets(const QWidget *w)
{
    qmtest::settle();
    QList<qm::ui::AppText *> out;
    for (auto *t : w->findChildren<qm::ui::AppText *>())
        if (t->isVisibleTo(w->window()))
            out << t;
    return out;
}

// Matches the whole shown text, not a part of it, and gives the first hit in tree order. With no
// hit the result is null, so callers verify it before reading a colour from it.
qm::ui::AppText *textShowing(const QWidget *w, const QString &text)
{
    for (auto *t : textWidgets(w))
        if (t->shownText() == text)
            return t;
    return nullptr;
}

// The big figure of a stat tile (painted, read through its accessible text).
QString tileValue(const qm::ui::StatTile *tile)
{
    // Text widgets in the tile may have accessible text of their own, so they are skipped; the
    // first other kit widget with a non-empty one is taken as the figure.
    for (auto *w : tile->findChildren<qm::ui::KitWidget *>())
        if (!qobject_cast<qm::ui::AppText *>(w) && !w->accessibleText().isEmpty())
            return w->accessibleText();
    return {};
}

// One entry for each tile in tree order, visible or not. A tile without a figure still adds an
// empty string, so the places in the list keep matching the tiles.
QStringList tileValues(const QWidget *screen)
{
    QStringList out;
    for (auto *t : screen->findChildren<qm::ui::StatTile *>())
        out << tileValue(t);
    return out;
}

} // namespace

// The slots share one fixture: the service is started once, and init() resets the fixture and
// signs in before each test and each data row. A test that needs its own reply scripts it before
// the load that should receive it, and data comes in pairs of a _data slot filling the columns and
// a slot of the same name fetching them.
class KeywordsScreensTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

    // Shows the screen and returns it only when it is steady: tiles built, the provider no longer
    // loading, and the rebuild that follows done. Pointers to buttons or rows taken earlier could
    // belong to a build that the reload replaces.
    KeywordsScreen *openKeywords(const QString &site = qmtest::kSite, QSize size = {1360, 860})
    {
        auto *screen = fx.show(new KeywordsScreen(site), size);
        // Tiles alone don't prove that the data is fresh, because a kept list builds them as well;
        // that is why the provider is asked next.
        QM_WAIT_OR_FAIL([&] { return !screen->findChildren<qm::ui::StatTile *>().isEmpty(); }, 5000);
        // A list kept from an earlier test shows at once and loads again for this session:
        // the page is built again (its new rows show a turn later) once that reload is in.
        QM_WAIT_OR_FAIL([&] { return !qm::providers::appContainer->read(qm::providers::keywordsProvider(site)).isLoading(); }, 5000);
        qmtest::settle();
        return screen;
    }

    // Makes the given document the keyword list of the main test site. It has to run before
    // openKeywords(), as it waits for the provider's refresh and so the screen is then built from
    // this document.
    void answerKeywords(const QJsonObject &doc)
    {
        // Adding a keyword posts to this same path, so the script is bound to GET and leaves a
        // POST alone.
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/keywords"), 200, qmtest::envelope(doc))
                                      .onMethod(QStringLiteral("GET"))
                                      .repeat(0));
        qmtest::wait(qm::screens::refreshCell(qm::providers::keywordsProvider(qmtest::kSite)));
    }

    // Looks from the root widget and settles first, so a sheet opened or closed just now is seen
    // as such. Null means that no sheet is open, which the tests use as their check for closing.
    qm::ui::AppSheet *sheet() const
    {
        qmtest::settle();
        return fx.root->findChild<qm::ui::AppSheet *>();
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void init()
    {
        // Reset comes before the sign-in, so each test begins with a fresh session of the ordinary
        // account. A test for another account has to repeat both steps.
        fx.reset();
        fx.signIn(qmtest::kEmail, qmtest::kPassword);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Commas and line breaks both separate. Here the cuts leave "a", " b", an empty piece, "
        // c" and another empty piece; trimming and dropping the empty ones gives a, b, c.
        QTest::newRow("commas and blank lines") << "a, b\n\n c," << QStringList{"a", "b", "c"};
        QTest::newRow("only commas and blanks") << " , ,\n , " << QStringList{};
        // The carriage return must not stay on the end of a piece, or "kargo" would be sent with
        // an invisible character behind it.
        QTest::newRow("Windows line ends") << "seo ajansı\r\nkargo\r\n" << QStringList{"seo ajansı", "kargo"};
        // Splitting doesn't remove repeats: b,a,b gives three pieces, in the order typed.
        QTest::newRow("duplicates stay, order kept") << "b,a,b" << QStringList{"b", "a", "b"};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(qm::keyword_rows::splitKeywords(text), pieces);
    }

    // By position, a keyword without one after every ranked one; the search is folded
    // (lower case, the four i's as one) and not trimmed.
    void orderAndSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("all") << "" << QStringList{"bir", "Üç", "iki", "yok"};
        QTest::newRow("capitals") << "İKİ" << QStringList{"iki"};
        QTest::newRow("capitals, dotless") << "BIR" << QStringList{"bir"};
        // "i" is found in "bir" and "iki" but not in "Üç" or "yok"; the hits keep the order by
        // position, 1 before 998.5.
        QTest::newRow("matches") << "i" << QStringList{"bir", "iki"};
        QTest::newRow("blank kept") << " i" << QStringList{};
        QTest::newRow("upper case typed") << "Y" << QStringList{"yok"};
    }

    void orderAndSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, keywords);
        // The rows are given out of order on purpose. The text "3" counts as the number 3, so the
        // sorted positions are 1, 3, 998.5, and the row without a position comes last.
        const QList<KeywordRow> rows{
            KeywordRow(QJsonObject{{"keyword", "yok"}}), KeywordRow(QJsonObject{{"keyword", "iki"}, {"position", 998.5}}),
            KeywordRow(QJsonObject{{"keyword", "bir"}, {"position", 1}}), KeywordRow(QJsonObject{{"keyword", "Üç"}, {"position", "3"}})};
        QStringList shown;
        for (const KeywordRow &r : qm::keyword_rows::visibleRows(rows, search))
            shown << r.keyword();
        QCOMPARE(shown, keywords);
    }

    // The order and the search read each row's members where the reply's scan found them;
    // the rows show what decoding the row gives. Both agree on replies as the service may
    // write them: escapes, missing and null members, numbers in any spelling.
    void replyAsWritten_data()
    {
        QTest::addColumn<QByteArray>("keywords");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        const QByteArray turkish = R"([{"keyword":"\u0130zmir di\u015f","position":2},{"keyword":"Ankara","position":1}])";
        QTest::newRow("escaped Turkish, all") << turkish << "" << QStringList{"Ankara", "İzmir diş"};
        QTest::newRow("escaped Turkish, searched") << turkish << "İZMİR DİŞ" << QStringList{"İzmir diş"};
        QTest::newRow("escaped Turkish, dotless typed") << turkish << "IZMIR" << QStringList{"İzmir diş"};
        QTest::newRow("escaped quote and backslash")
            << QByteArray("[{\"keyword\":\"a \\\"b\\\" \\\\ c\",\"position\":1},{\"keyword\":\"b\",\"position\":2}]") << "\"b\""
            << QStringList{"a \"b\" \\ c"};
        // A missing or null position sorts like 999: x, y and w tie there and stay in reply order,
        // while z with 5 goes first. If missing ones sorted after every number, w would come
        // before x.
        QTest::newRow("missing and null positions last, ties kept") << QByteArray(
            R"([{"keyword":"x"},{"keyword":"y","position":null},{"keyword":"z","position":5},{"keyword":"w","position":999}])")
                                                                    << "" << QStringList{"z", "x", "y", "w"};
        // Read as numbers the positions are 10, 2.5, 3, 0, 10 and none. So d leads, then b and c,
        // then a before e because 1e1 and 10.0 tie and the reply's order decides, and f with the
        // unreadable "x" is last.
        QTest::newRow("numbers in any spelling")
            << QByteArray(R"([{"keyword":"a","position":1e1},{"keyword":"b","position":2.5},{"keyword":"c","position":"3"},)"
                          R"({"keyword":"d","position":-0},{"keyword":"e","position":10.0},{"keyword":"f","position":"x"}])")
            << "" << QStringList{"d", "b", "c", "a", "e", "f"};
        // The name decodes to "position", which gives row a its 1 and puts it before b with 2.
        // Compared as raw bytes the name would be missed, and a would sort last.
        QTest::newRow("an escaped member name")
            << QByteArray(R"([{"keyword":"b","position":2},{"keyword":"a","posit\u0069on":1}])") << "" << QStringList{"a", "b"};
        // The second "keyword" wins even though another member stands between the two, so the row
        // is searched and shown as "new".
        QTest::newRow("a member named twice: the last counts")
            << QByteArray(R"([{"keyword":"old","position":1,"keyword":"new"},{"keyword":"older","position":2}])") << "new"
            << QStringList{"new"};
        // A keyword written as a number reads as its text, so 42 is found by "42"; "4 2" has a
        // blank in between and is not.
        QTest::newRow("a keyword that is a number")
            << QByteArray(R"([{"keyword":42,"position":1},{"keyword":"4 2","position":2}])") << "42" << QStringList{"42"};
        // The number, the text, the null and the array hold no members to read. They must be
        // passed over without stopping the scan, so that the one object after them still shows.
        QTest::newRow("rows that are no maps are left out")
            << QByteArray(R"([1,"k",null,[],{"keyword":"k","position":1}])") << "k" << QStringList{"k"};
    }

    void replyAsWritten()
    {
        QFETCH(QByteArray, keywords);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        Script reply = Script::answer(QStringLiteral("sites/5e1a00000001/keywords"), 200).onMethod(QStringLiteral("GET")).repeat(0);
        // The body is put together as bytes, because building it from a QJsonObject would rewrite
        // escapes and number spellings and could not hold a member twice.
        reply.body = R"({"ok":true,"data":{"avgPosition":3,"keywords":)" + keywords + "}}";
        fx.service.server->script(reply);
        qmtest::wait(qm::screens::refreshCell(qm::providers::keywordsProvider(qmtest::kSite)));
        auto *screen = openKeywords();
        screen->search()->setText(search);
        qmtest::settle();
        QStringList seen;
        // Reads what the rows show rather than the model. A missing list leaves nothing seen, rows
        // that aren't built or are hidden are skipped, and the first tappable of a row carries its
        // keyword as accessible text.
        if (qm::ui::LazyList *list = screen->list())
            for (int i = 0; i < list->count(); ++i)
                if (QWidget *row = list->rowWidget(i); row && row->isVisibleTo(screen))
                    if (const auto taps = row->findChildren<qm::ui::Tappable *>(); !taps.isEmpty())
                        seen << taps.first()->accessibleText();
        QCOMPARE(seen, shown);
        // The average stands after... the search must leave the tile alone: it shows the reply's
        // avgPosition of 3, however many rows are filtered out.
        QCOMPARE(tileValues(screen).value(0), qm::format::fmtNumber(3.0, 1));
    }

    // The keywords filter finds Turkish keywords in any mix of the four i's, in either
    // language; ASCII as before.
    void turkishSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("keywords");
        for (const char *language : {"tr", "en"}) {
            // Fills the first two columns and hands the row back, so each line below only streams
            // the expected keywords. The language in the row name keeps the two rounds apart in
            // the results.
            const auto row = [language](const char *search) -> QTestData & {
                return QTest::addRow("%s: %s", language, search) << QString::fromLatin1(language) << QString::fromUtf8(search);
            };
            row("izmir") << QStringList{"İzmir Diş Kliniği"};
            row("IŞIK") << QStringList{"Işık Mobilya"};
            row("ışık") << QStringList{"Işık Mobilya"};
            row("istanbul") << QStringList{"İstanbul Kırtasiye"};
            row("ILIK") << QStringList{"ılık su"};
            row("İLİK SU") << QStringList{"ılık su"};
            row("SEO") << QStringList{"seo ajansı"};
            row("ajansi") << QStringList{"seo ajansı"};
            // Only the four i's are folded together. The ş in "Diş" stays a letter of its own, so
            // typing a plain s doesn't find it.
            row("dis") << QStringList{};
            row(" ilik") << QStringList{}; // not trimmed
        }
    }

    void turkishSearch()
    {
        QFETCH(QString, language);
        QFETCH(QString, search);
        QFETCH(QStringList, keywords);
        qmtest::wait(qm::I18n::use(language));
        QCOMPARE(qm::I18n::current(), language);
        // The default locale is switched along with the interface language, and the index is built
        // after both, so a dependence on either one would show in the hits.
        QLocale::setDefault(QLocale(language));
        const auto kw = [](const char *keyword, int position) {
            return KeywordRow(QJsonObject{{"keyword", QString::fromUtf8(keyword)}, {"position", position}});
        };
        const qm::keyword_rows::KeywordIndex index(
            {kw("İzmir Diş Kliniği", 1), kw("Işık Mobilya", 2), kw("İstanbul Kırtasiye", 3), kw("ılık su", 4), kw("seo ajansı", 5)});
        QStringList shown;
        for (const KeywordRow &r : index.visibleRows(search))
            shown << r.keyword();
        // The rest of the suite reads English.
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        // Language and locale are put back before the comparison, because a failing QCOMPARE
        // returns at once and the tests after it would run with the row's language.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, keywords);
    }

    // The pieces as typed, trimmed; the count from the reply; the text cleared; the list
    // loads again.
    void addSendsThePieces()
    {
        auto *screen = openKeywords();
        // The button shows once the right to write is in, which may come after the list.
        QVERIFY(qmtest::spinUntil([&] { return qmtest::buttonLabelled(screen, QStringLiteral("Add")) != nullptr; }, 10000));
        qmtest::buttonLabelled(screen, QStringLiteral("Add"))->accessiblePress();
        auto *open = sheet();
        QVERIFY(open);
        auto *button = qmtest::buttonLabelled(open, QStringLiteral("Add"));
        // With no text the sheet's button is inactive; setting the text below activates it at
        // once, without waiting.
        QVERIFY(button && !button->isActive());
        screen->addText()->setText(QStringLiteral("Kargo takibi, ödeme linki\n\n  sanal pos,"));
        QVERIFY(button->isActive());
        // Counted before the press, so that only a load after this point can satisfy the wait for
        // the reload further down.
        const auto reads = fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("GET")).size();
        button->accessiblePress();
        // The screen has to be busy as soon as the press returns, before the reply can have come;
        // the wait after it then watches the request finish.
        QVERIFY(screen->isBusy());
        QVERIFY(qmtest::spinUntil([&] { return !screen->isBusy(); }, 5000));
        const auto posts = fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("POST"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json(), (QJsonObject{{"keywords", QJsonArray{"Kargo takibi", "ödeme linki", "sanal pos"}}}));
        // Three pieces were sent and the message still says 1, which shows that the number comes
        // from the reply and not from the pieces.
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Keywords added: 1")});
        QCOMPARE(screen->addText()->text(), QString());
        // The sheet may outlast the busy state for a moment, so its going is polled for.
        QVERIFY(qmtest::spinUntil([&] { return !sheet(); }, 3000));
        QVERIFY(!sheet());
        QVERIFY(qmtest::spinUntil(
            [&] { return fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("GET")).size() > reads; },
            5000));
        // The post carried "Kargo takibi" as typed, while the reloaded list shows the keyword in
        // lower case, so this text can't come from the typed input.
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("kargo takibi")));
    }

    void addOfSeparatorsSendsNothing()
    {
        auto *screen = openKeywords();
        // Opened directly rather than through the screen's Add button, so there is no need to wait
        // for the write right.
        screen->openAdd();
        screen->addText()->setText(QStringLiteral(" , ,\n"));
        auto *button = qmtest::buttonLabelled(sheet(), QStringLiteral("Add"));
        // The button goes by the text itself and not by the pieces: separators alone activate it.
        // The press then finds nothing to send and leaves the sheet open.
        QVERIFY(button->isActive());
        button->accessiblePress();
        // Gives a request that shouldn't exist time to reach the service; counting right after the
        // press could miss it.
        qmtest::expectNothingFor(100);
        QCOMPARE(fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("POST")).size(), 0);
        QVERIFY(sheet());
        sheet()->dismiss();
    }

    void failedAddKeepsTheText()
    {
        auto *screen = openKeywords();
        // Only the POST is refused, so the list itself still loads. The reply's own message is
        // what the toast must show.
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/keywords"), 402,
                                                 QJsonObject{{"error", "plan_limit"}, {"message", "The plan's keyword limit is reached."}})
                                      .onMethod(QStringLiteral("POST")));
        screen->openAdd();
        screen->addText()->setText(QStringLiteral("yeni kelime"));
        qmtest::buttonLabelled(sheet(), QStringLiteral("Add"))->accessiblePress();
        QVERIFY(qmtest::spinUntil([&] { return !screen->isBusy(); }, 5000));
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("The plan's keyword limit is reached.")});
        QCOMPARE(screen->addText()->text(), QStringLiteral("yeni kelime"));
        QVERIFY(sheet());
        // After a failure the button is active again, so the same text can be sent once more
        // without editing it.
        QVERIFY(qmtest::buttonLabelled(sheet(), QStringLiteral("Add"))->isActive());
        sheet()->dismiss();
        // The text waits for the next opening of the sheet.
        QTRY_VERIFY(!sheet());
        screen->openAdd();
        // The text belongs to the screen and not to the sheet, so closing the sheet doesn't lose
        // it.
        QCOMPARE(screen->addText()->text(), QStringLiteral("yeni kelime"));
        sheet()->dismiss();
    }

    void remove_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void remove()
    {
        QFETCH(bool, confirm);
        auto *screen = openKeywords();
        // The task stays unfinished until the question is answered. Waiting for it here would
        // hang, so the dialog is found and answered first and the task is waited for afterwards.
        auto task = screen->remove(QStringLiteral("kw_cagri_3"), QStringLiteral("ödeme linki"));
        qmtest::settle();
        auto *dialog = fx.root->findChild<qm::ui::ConfirmDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->accessibleText(), QStringLiteral("Remove keyword"));
        QVERIFY(qmtest::showsText(dialog, QStringLiteral("ödeme linki")));
        dialog->finish(confirm);
        qmtest::wait(std::move(task));
        const auto deletes = fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords/kw_cagri_3"), QStringLiteral("DELETE"));
        // The request is counted only after the task has ended, so zero on the cancelled path
        // means that the answer stopped it and not that it was still on its way.
        QCOMPARE(deletes.size(), confirm ? 1 : 0);
        if (confirm) {
            // The row goes with the reload.
            QVERIFY(qmtest::spinUntil([&] { return !qmtest::showsText(screen, QStringLiteral("ödeme linki")); }, 5000));
            QVERIFY(qmtest::showsText(screen, QStringLiteral("sanal pos"))); // the list is there, without the row
            QVERIFY(!qmtest::showsText(screen, QStringLiteral("ödeme linki")));
        } else {
            QVERIFY(qmtest::showsText(screen, QStringLiteral("ödeme linki")));
        }
        // Neither path reports anything in a toast, a successful removal included.
        QCOMPARE(qmtest::toastTexts(), QStringList{});
    }

    // A keyword of 10,000 characters, added through the form, asks before it goes in a box
    // inside the smallest window: the text scrolls in the box, the buttons stay on screen
    // and answer a real click there.
    void longKeywordConfirmationFitsTheWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("words"); // else one word without a break
        QTest::addColumn<bool>("confirm");
        QTest::newRow("dark, words, cancel") << true << true << false;
        QTest::newRow("light, words, delete") << false << true << true;
        QTest::newRow("dark, one word, delete") << true << false << true;
        QTest::newRow("light, one word, cancel") << false << false << false;
    }

    void longKeywordConfirmationFitsTheWindow()
    {
        QFETCH(bool, dark);
        QFETCH(bool, words);
        QFETCH(bool, confirm);
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        // "uzun anahtar " has 13 characters and "uzunanahtar" 11, so 1000 repeats give 13,000 and
        // 11,000, both enough to cut at 10,000. The first one ends in "uzu" (769 x 13 = 9997, plus
        // 3), not in a blank, so trimming leaves it whole and the later comparisons with the full
        // keyword hold.
        const QString keyword = (words ? QStringLiteral("uzun anahtar ") : QStringLiteral("uzunanahtar")).repeated(1000).left(10000);
        QCOMPARE(keyword.size(), 10000);
        // Built again once the kept list has reloaded: the Add button of that build is pressed.
        auto *screen = openKeywords(qmtest::kSite, {980, 640});
        // The button shows once the right to write is in, which may come after the list.
        QVERIFY(qmtest::spinUntil([&] { return qmtest::buttonLabelled(screen, QStringLiteral("Add")) != nullptr; }, 10000));
        qmtest::buttonLabelled(screen, QStringLiteral("Add"))->accessiblePress();
        QVERIFY(sheet());
        screen->addText()->setText(keyword);
        qmtest::buttonLabelled(sheet(), QStringLiteral("Add"))->accessiblePress();
        QVERIFY(qmtest::spinUntil([&] { return !screen->isBusy() && !sheet(); }, 5000));
        const auto posts = fx.service.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("POST"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json().value("keywords").toArray().first().toString(), keyword.trimmed());
        QString keywordId;
        QVERIFY(qmtest::spinUntil(
            [&] {
                // The id is known only from the reloaded list and is needed for the delete path
                // below. The provider is read until it has a value and isn't loading, since the
                // list from before the add has no such row.
                const auto v = qm::providers::appContainer->read(qm::providers::keywordsProvider(qmtest::kSite));
                if (!v.isLoading() && v.hasValue())
                    for (const QJsonObject &row : v.value().keywords.toList())
                        if (KeywordRow(row).keyword() == keyword)
                            keywordId = qm::models::js(row, QStringLiteral("id"));
                return !keywordId.isEmpty();
            },
            5000));
        // The row of the new keyword, found by its text, and its delete button.
        screen->search()->setText(keyword.left(40));
        qm::ui::IconButton *remove = nullptr;
        QVERIFY(qmtest::spinUntil(
            [&] {
                qmtest::settle();
                for (auto *b : screen->findChildren<qm::ui::IconButton *>())
                    if (b->isVisibleTo(fx.root.get()) && b->accessibleText() == QLatin1String("Delete"))
                        remove = b;
                return remove != nullptr;
            },
            5000));
        // The clicks in this test go to the native window at root coordinates, unlike
        // accessiblePress(), so they reach whatever really lies at that point.
        QWindow *window = fx.root->windowHandle();
        QVERIFY(window);
        QTest::mouseClick(window, Qt::LeftButton, {}, remove->mapTo(fx.root.get(), remove->rect().center()));
        qm::ui::ConfirmDialog *dialog = nullptr;
        QVERIFY(qmtest::spinUntil([&] { return (dialog = fx.root->findChild<qm::ui::ConfirmDialog *>()) != nullptr; }, 3000));
        // The dialog exists before its layout is done; positions and sizes read without settling
        // could be those of an unfinished box.
        qmtest::settle();

        const QRect window980 = fx.root->rect();
        // Checks that the long text hasn't pushed the window itself wider or taller. In a grown
        // window the containment checks below would prove nothing.
        QCOMPARE(window980.size(), QSize(980, 640));
        // The panel is mapped into root coordinates, the same ones used for the buttons and the
        // window, so the rectangles can be compared directly.
        const QRect box(dialog->panel()->mapTo(fx.root.get(), QPoint()), dialog->panel()->size());
        QVERIFY2(window980.contains(box),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        // The text is all there, and scrolls inside the box.
        QVERIFY(qmtest::showsText(dialog, keyword));
        QScrollBar *bar = dialog->messageScroll()->verticalScrollBar();
        // A maximum above zero means that the message is taller than its view, so the box stayed
        // limited and the text scrolls.
        QVERIFY(bar->maximum() > 0);
        for (QWidget *button : {dialog->cancelButton(), dialog->confirmButton()}) {
            const QRect r(button->mapTo(fx.root.get(), QPoint()), button->size());
            QVERIFY2(box.contains(r) && window980.contains(r), qPrintable(button->accessibleName()));
            // Nothing lies over it: a click at its centre reaches it.
            QCOMPARE(fx.root->childAt(r.center()), button);
        }
        if (const QString dir = qmtest::shotsDir("QM_SCREEN_SHOTS_DIR"); !dir.isEmpty())
            fx.root->grab().save(dir + QStringLiteral("/long-keyword-confirmation-%1.png").arg(dark ? "dark" : "light"));

        QWidget *answer = confirm ? dialog->confirmButton() : dialog->cancelButton();
        QTest::mouseClick(window, Qt::LeftButton, {}, answer->mapTo(fx.root.get(), answer->rect().center()));
        QVERIFY(qmtest::spinUntil([&] { return !fx.root->findChild<qm::ui::ConfirmDialog *>(); }, 3000));
        const QString deletePath = QStringLiteral("sites/5e1a00000001/keywords/") + keywordId;
        // The request may leave after the dialog has closed, so a confirmed removal is waited for
        // before the exact count is checked.
        if (confirm)
            QVERIFY(qmtest::spinUntil([&] { return !fx.service.requests(deletePath, QStringLiteral("DELETE")).isEmpty(); }, 5000));
        QCOMPARE(fx.service.requests(deletePath, QStringLiteral("DELETE")).size(), confirm ? 1 : 0);
        fx.theme->setMode(qm::AppThemeMode::dark);
    }

    // Arrows and best positions under the position, and the tiles' fallback buckets.
    void rowsAndTiles()
    {
        // The reply lists the rows as 8, 2.5, 4, 5, so the order checked below can only come from
        // sorting. Between them the rows cover a fall, a rise, no change with a best position, and
        // a best position of 0.
        answerKeywords(
            QJsonObject{{"avgPosition", 12.345},
                        {"buckets", QJsonObject{{"1-3", 2}, {"4-10", 5}}},
                        {"keywords",
                         QJsonArray{QJsonObject{{"id", "a"}, {"keyword", "düşen"}, {"position", 8}, {"change", -3}},
                                    QJsonObject{{"id", "b"}, {"keyword", "yükselen"}, {"position", 2.5}, {"change", 2.5}, {"kd", 41}},
                                    QJsonObject{{"id", "c"},
                                                {"keyword", "en iyisi"},
                                                {"position", 4},
                                                {"change", 0},
                                                {"best", 3},
                                                {"volume", 1300},
                                                {"aiOverview", true},
                                                {"aiCited", true}},
                                    QJsonObject{{"id", "d"}, {"keyword", "boş"}, {"position", 5}, {"best", 0}, {"aiOverview", true}}}}});
        auto *screen = openKeywords();
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("düşen")));
        // A change of -3 shows as a down arrow with 3: the arrow and the colour carry the sign,
        // and a rise of 2.5 keeps its fraction.
        auto *down = textShowing(screen, QStringLiteral("▼ 3"));
        QVERIFY(down);
        QCOMPARE(down->shownColor(), qm::ThemeX::th(screen).danger);
        auto *up = textShowing(screen, QStringLiteral("▲ 2.5"));
        QVERIFY(up);
        QCOMPARE(up->shownColor(), qm::ThemeX::th(screen).success);
        QVERIFY(qmtest::showsText(screen, QStringLiteral("Best #3")));
        QVERIFY(qmtest::showsText(screen, QStringLiteral("KD 41")));
        QVERIFY(qmtest::showsText(screen, QStringLiteral("Volume 1,300")));
        // The row with both flags shows only the cited badge, and the row with the overview alone
        // shows the other one. The rows with neither add nothing.
        QCOMPARE(qmtest::badgeTexts(screen), (QStringList{"Cited in AI answer", "AI answer shown"}));
        // Rows by position: 2.5, 4, 5, 8.
        QStringList order;
        for (auto *t : textWidgets(screen))
            if (QStringList{"düşen", "yükselen", "en iyisi", "boş"}.contains(t->shownText()))
                order << t->shownText();
        QCOMPARE(order, (QStringList{"yükselen", "en iyisi", "boş", "düşen"}));
        // The average 12.345 is shown with one decimal as 12.3; 2 and 5 come from the "1-3" and
        // "4-10" buckets, not from counting the four rows.
        QCOMPARE(tileValues(screen), (QStringList{"12.3", "2", "5"}));

        // A search that matches nothing shows the empty state with the add action.
        screen->search()->setText(QStringLiteral("zzz"));
        auto empties = screen->findChildren<qm::ui::EmptyState *>();
        QCOMPARE(empties.size(), 1);
        QVERIFY(empties[0]->hasAction());
    }

    void viewerSeesNoWriteControls()
    {
        // init() has already signed in the ordinary account, so its session is dropped before the
        // viewer signs in.
        fx.reset();
        fx.signIn(qmtest::kViewer, qmtest::kViewerPassword);
        auto *screen = openKeywords(QStringLiteral("5e1a0000000d"));
        // The missing controls mean something only on a loaded page, so a caption of the tiles is
        // waited for first.
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("AVERAGE POSITION")));
        QVERIFY(!qmtest::buttonLabelled(screen, QStringLiteral("Add")));
        for (auto *b : screen->findChildren<qm::ui::IconButton *>())
            QVERIFY(b->accessibleText() != QLatin1String("Delete"));
        // The empty state is another place that offers adding, so it has to come without its
        // action for this account.
        screen->search()->setText(QStringLiteral("zzz"));
        QVERIFY(!screen->findChildren<qm::ui::EmptyState *>().value(0)->hasAction());
    }

    void keywordOpensItsHistory()
    {
        auto *screen = openKeywords();
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("sanal pos")));
        for (auto *tap : screen->findChildren<qm::ui::Tappable *>())
            if (tap->accessibleText() == QLatin1String("sanal pos"))
                tap->accessiblePress();
        QTRY_VERIFY(!fx.opened.isEmpty());
        // Comparing the whole list shows that the tap opened exactly one page, with the id of the
        // row and not its keyword in the path.
        QCOMPARE(fx.opened, QStringList{QStringLiteral("push /sites/5e1a00000001/keywords/kw_cagri_1")});
    }

    void figures_data()
    {
        QTest::addColumn<QJsonArray>("history");
        // A point is 101 minus the position, so a better place draws higher: 1 gives 100, 10 gives
        // 91 and 100 gives 1. Entries without a readable position give no point.
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<std::optional<double>>("current");
        // The change is the gain in percent of the first position, (first - last) / first x 100,
        // so a positive value means a climb. No value at all is different from 0, which a single
        // ranked entry gives.
        QTest::addColumn<std::optional<double>>("change");
        // Every entry has the same date, so first and last can only be decided by the place in the
        // array.
        const auto at = [](QJsonValue position) { return QJsonObject{{"position", position}, {"date", "2026-12-01"}}; };
        QTest::newRow("empty") << QJsonArray{} << QList<double>{} << std::optional<double>() << std::optional<double>();
        QTest::newRow("one ranked entry") << QJsonArray{at(7)} << QList<double>{94} << std::optional<double>(7) << std::optional<double>(0);
        // From 1 to 100 is (1 - 100) / 1 x 100 = -9900; the loss isn't capped at -100.
        QTest::newRow("1, 10, 100") << QJsonArray{at(1), at(10), at(100)} << QList<double>{100, 91, 1} << std::optional<double>(100)
                                    << std::optional<double>(-9900);
        // When the latest entry has no position there is neither a current one nor a change. The
        // earlier 9 isn't carried forward, though it still gives the point 92.
        QTest::newRow("latest without position")
            << QJsonArray{at(9), at(QJsonValue::Null)} << QList<double>{92} << std::optional<double>() << std::optional<double>();
        // Numbers written as text count and "x" is skipped: 20 to 5 gives the points 81 and 96 and
        // a change of (20 - 5) / 20 x 100 = 75.
        QTest::newRow("numeric texts") << QJsonArray{at("20"), at("x"), at("5")} << QList<double>{81, 96} << std::optional<double>(5)
                                       << std::optional<double>(75);
        // From 5 to 20 is (5 - 20) / 5 x 100 = -300.
        QTest::newRow("falling") << QJsonArray{at(5), at(20)} << QList<double>{96, 81} << std::optional<double>(20)
                                 << std::optional<double>(-300);
    }

    void figures()
    {
        QFETCH(QJsonArray, history);
        QFETCH(QList<double>, points);
        QFETCH(std::optional<double>, current);
        QFETCH(std::optional<double>, change);
        const auto f = qm::keyword_rows::historyFigures(qm::KeywordHistory(QJsonObject{{"history", history}}));
        QCOMPARE(f.points, points);
        QCOMPARE(f.current, current);
        QCOMPARE(f.change, change);
    }

    void historyScreen()
    {
        auto *screen = fx.show(new KeywordScreen(qmtest::kSite, QStringLiteral("kw_cagri_1")));
        // The title takes the keyword from the reply, so its change marks the moment the history
        // has loaded.
        QVERIFY(qmtest::spinUntil([&] { return screen->titleText()->shownText() == QLatin1String("sanal pos"); }, 5000));
        QCOMPARE(screen->titleText()->shownText(), QStringLiteral("sanal pos"));
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("Top results")));
        QCOMPARE(screen->findChildren<qm::ui::Sparkline *>().size(), 1);
        const QStringList values = tileValues(screen);
        QCOMPARE(values.size(), 3);
        // The first tile is left out of the comparison; only its presence is checked, through the
        // count of three.
        QCOMPARE(values.mid(1), (QStringList{"1,300", "57"}));
        QVERIFY(qmtest::badgeTexts(screen).contains(QStringLiteral("navigational")));
        // The page that ranked last, opened in the browser view on a tap.
        QVERIFY(qmtest::showsText(screen, QStringLiteral("https://cagriodeme.com.tr/hakkimizda")));
    }

    // Nothing ranked: dashes, the no-history line, empty dates; 15 top results show 10.
    void historyEdges()
    {
        QJsonArray top;
        for (int i = 1; i <= 15; ++i)
            top.append(QJsonObject{{"rank", i}, {"domain", QStringLiteral("d%1.example").arg(i)}, {"url", "https://d.example/"}});
        // Scripted before the screen is made, so that its first load already gets this reply.
        fx.service.server->script(Script::answer(
            QStringLiteral("sites/5e1a00000001/keywords/kw_x/history"), 200,
            qmtest::envelope(QJsonObject{{"keyword", QJsonObject{{"keyword", ""}}}, {"history", QJsonArray{}}, {"top", top}})));
        auto *screen = fx.show(new KeywordScreen(qmtest::kSite, QStringLiteral("kw_x")));
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("Not enough data for a line yet.")));
        QCOMPARE(screen->titleText()->shownText(), QStringLiteral("Keyword history"));
        QVERIFY(qmtest::showsText(screen, QStringLiteral("d10.example")));
        QVERIFY(!qmtest::showsText(screen, QStringLiteral("d11.example")));
        QVERIFY(qmtest::badgeTexts(screen).isEmpty());
        // Without history there is no chart widget at all, rather than one with an empty line.
        QVERIFY(screen->findChildren<qm::ui::Sparkline *>().isEmpty());
        QCOMPARE(tileValues(screen), (QStringList{"—", "—", "—"}));
    }

    void historyLoadFailureHasNoRetry()
    {
        auto *screen = fx.show(new KeywordScreen(qmtest::kSite, QStringLiteral("kw_missing")));
        // The error box is waited for first; before the load has failed, a missing button would
        // say nothing.
        QVERIFY(qmtest::spinUntil([&] { return !screen->findChildren<qm::ui::ErrorBox *>().isEmpty(); }, 5000));
        QVERIFY(!qmtest::buttonLabelled(screen, QStringLiteral("Try again")));
    }
};

QM_TEST_MAIN(KeywordsScreensTest)
#include "keywords_screens_test.moc"
