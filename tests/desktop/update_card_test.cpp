// The update card against the stand-in's download folder: shown only with an offer, the
// question with the notes, the progress while it downloads and the toast when it fails.
#include "test_main.h"
#include "app/desktop_frame.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "desktop/update_card.h"
#include "kit_test_support.h"
#include "service_fixture.h"
#include "settled_value.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/feedback/toast.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

using qm::UpdateCard;
using qm::ui::AppText;
using qm::ui::ConfirmDialog;

namespace {

// Gathers the text of each AppText below w that would show if w itself were shown; isVisibleTo(w)
// drops pieces hidden inside w. The tests read the result by position: in the dialog the question
// comes first and the body second.
QStringList textsOf(QWidget *w)
{
    QStringList out;
    for (AppText *t : w->findChildren<AppText *>())
        if (t->isVisibleTo(w))
            out << t->shownText();
    return out;
}

} // namespace

class UpdateCardTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    // Owns the window and, through it, all widgets below. The two plain pointers that follow lead
    // into that tree, so they dangle from cleanup until the next makeCard.
    std::unique_ptr<kittest::ThemedRoot> root;
    QWidget *above = nullptr;
    UpdateCard *card = nullptr;

    // A column: a fixed box, then the card, as the sidebar stacks it.
    void makeCard(qm::AppThemeMode mode = qm::AppThemeMode::dark)
    {
        // The check as the service answers now, not a value kept from an earlier test.
        qm::providers::appContainer->invalidate(qm::updater::updateProvider);
        // Waits for the result before a card exists, so a check that never settles throws here and
        // not as a card that failed to appear.
        qmtest::settled(*qm::providers::appContainer, qm::updater::updateProvider);
        root = std::make_unique<kittest::ThemedRoot>(mode, QSize(240, 400));
        // The dialog helper searches below this same widget, so the key has to point at it before
        // a test opens the question.
        qm::feedback::rootNavigatorKey().install(root->widget.get());
        auto *column = new QVBoxLayout(root->widget.get());
        // With no margins and no spacing the 40 pixel box covers rows 0 to 39, and the card has to
        // start at row 40.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        above = new QLabel(QStringLiteral("above"));
        above->setFixedHeight(40);
        column->addWidget(above);
        card = new UpdateCard(QMargins(12, 0, 12, 8));
        column->addWidget(card);
        // Takes up the spare height of the 400 pixel window, so that the card is not stretched to
        // fill it.
        column->addStretch(1);
        root->widget->show();
    }

    // Null while no question is open, which lets the tests wait for it both to come and to go.
    ConfirmDialog *dialog() const { return root->widget->findChild<ConfirmDialog *>(); }

    void press(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

private Q_SLOTS:
    void initTestCase()
    {
        fx.start();
        // The expected texts below are the English ones, so the bundles come from the source tree
        // named by the environment and English is loaded before the first card.
        qm::I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        qputenv("QUILLMOR_TEST_INSTALLER_LOG", QDir::temp().filePath(QStringLiteral("installer.log")).toUtf8());
    }

    void init() { fx.reset(); }

    // Runs after failed and skipped tests too. Toasts are kept outside the test object and would
    // otherwise be counted by the next test.
    void cleanup()
    {
        qm::Toast::clearAll();
        root.reset();
    }

    void noOfferTakesNoRoom()
    {
        fx.server->setLatestOverride(QJsonObject{{"version", "1.3.2"}});
        makeCard();
        // Proves that the check did reach the service; without this a card that is hidden because
        // nothing was asked would pass as well.
        QTRY_COMPARE(fx.server->requests(QStringLiteral("/downloads/desktop/latest.json")).size(), 1);
        qmtest::expectNothingFor(50);
        QVERIFY(!card->isVisible());
        QCOMPARE(card->release(), std::nullopt);
    }

    void offerShowsTheVersionAndTheButton()
    {
        makeCard();
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->title()->shownText(), QStringLiteral("Version 1.4.0 is available"));
        QVERIFY(card->button()->isVisibleTo(card));
        QCOMPARE(card->button()->label(), QStringLiteral("Update now"));
        QVERIFY(!card->progressBar()->isVisibleTo(card));
        // Inside the margin, right below what stands above it.
        QCOMPARE(card->geometry().top(), above->geometry().bottom() + 1);
    }

    void cancellingLeavesTheCardIdle()
    {
        makeCard();
        QTRY_VERIFY(card->isVisible());
        press(card->button());
        QTRY_VERIFY(dialog());
        // The whole list is compared, so a third visible AppText in the dialog would fail. Notes
        // and confirm sentence are a single text with an empty line between them.
        QCOMPARE(textsOf(dialog()),
                 (QStringList{"Update to version 1.4.0?",
                              "New assistant commands, a faster site list and bug fixes.\n\n"
                              "The update will be downloaded and installed. Quillmor will close while it installs."}));
        dialog()->dismiss();
        QTRY_VERIFY(!dialog());
        // Gives a download started by mistake the time to reach the service before its requests
        // are counted below.
        qmtest::expectNothingFor(50);
        // An empty progress means idle; a started download reports 0.0 instead.
        QCOMPARE(card->progress(), std::nullopt);
        QVERIFY(card->button()->isVisibleTo(card));
        QCOMPARE(fx.server->requests(QStringLiteral("/downloads/desktop/Quillmor-Setup-1.4.0.exe")).size(), 0);
    }

    void withoutNotesOnlyTheConfirmText()
    {
        // Notes fall back to English and then Turkish. German alone therefore leaves a reader of
        // English with no notes, and the body has no empty lines in front of the confirm text.
        fx.server->setLatestOverride(QJsonObject{{"notes", QJsonObject{{"de", "Nur deutsch"}}}});
        makeCard();
        QTRY_VERIFY(card->isVisible());
        press(card->button());
        QTRY_VERIFY(dialog());
        // The call value(1) gives an empty string when there is no second text, so a missing body
        // fails the comparison and does not read past the list.
        QCOMPARE(textsOf(dialog()).value(1),
                 QStringLiteral("The update will be downloaded and installed. Quillmor will close while it installs."));
        dialog()->dismiss();
    }

    void checksumFailureShowsItsToastAndTheButtonAgain()
    {
        // The digest keeps its 64 characters, so the manifest is still accepted and the mismatch
        // shows only after the download.
        fx.server->setLatestOverride(QJsonObject{{"sha256", QString(64, QLatin1Char('0'))}});
        // Slow enough to see the progress on the way.
        qm::standin::Script slow = qm::standin::Script::delayed(QStringLiteral("/downloads/desktop/Quillmor-Setup-1.4.0.exe"), 300);
        fx.server->script(slow);
        makeCard();
        QTRY_VERIFY(card->isVisible());
        press(card->button());
        QTRY_VERIFY(dialog());
        press(dialog()->confirmButton());
        // The delayed answer holds the progress at zero while the next lines look at the
        // downloading state. At zero the bar is indeterminate although the text already says 0%.
        QTRY_COMPARE(card->progress(), std::optional<double>(0.0));
        QVERIFY(card->progressBar()->isVisibleTo(card));
        QVERIFY(card->progressBar()->isIndeterminate());
        QVERIFY(!card->button()->isVisibleTo(card));
        QCOMPARE(card->downloading()->shownText(), QStringLiteral("Downloading… 0%"));

        QTRY_COMPARE(qm::Toast::entries().size(), 1);
        QCOMPARE(qm::Toast::entries().first()->text(),
                 QStringLiteral("The downloaded file failed verification, so the update was cancelled."));
        QCOMPARE(qm::Toast::entries().first()->kind(), qm::ToastKind::error);
        // Not waited for: once the toast is seen, the card has to be idle again.
        QCOMPARE(card->progress(), std::nullopt);
        QVERIFY(card->button()->isVisibleTo(card));
    }

    void downloadFailureShowsTheDownloadToast()
    {
        // The manifest is left alone, so the offer appears as usual and only fetching the
        // installer fails.
        fx.server->script(qm::standin::Script::answer(QStringLiteral("/downloads/desktop/Quillmor-Setup-1.4.0.exe"), 404));
        makeCard();
        QTRY_VERIFY(card->isVisible());
        press(card->button());
        QTRY_VERIFY(dialog());
        press(dialog()->confirmButton());
        QTRY_COMPARE(qm::Toast::entries().size(), 1);
        QCOMPARE(qm::Toast::entries().first()->text(), QStringLiteral("The update couldn't be downloaded. Please try again."));
        QVERIFY(card->button()->isVisibleTo(card));
    }

    void pictures_data()
    {
        // The mode travels as a plain int and is cast back to AppThemeMode by the tests that read
        // it.
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(qm::AppThemeMode::dark);
        QTest::newRow("light") << int(qm::AppThemeMode::light);
    }
    void pictures()
    {
        QFETCH(int, mode);
        const QString dir = qEnvironmentVariable("QM_UPDATE_CARD_SHOTS");
        // Without the variable nothing is drawn or written, so an ordinary run leaves no pictures
        // behind.
        if (dir.isEmpty())
            QSKIP("QM_UPDATE_CARD_SHOTS not set");
        makeCard(qm::AppThemeMode(mode));
        QTRY_VERIFY(card->isVisible());
        QDir().mkpath(dir);
        // The row's tag goes into the name, giving update-card-dark.png and update-card-light.png.
        QVERIFY(root->widget->grab().save(QDir(dir).filePath(QStringLiteral("update-card-%1.png").arg(QTest::currentDataTag()))));
    }

    // The card where the sidebar puts it, signed in as the demo account.
    void sidebarPictures_data() { pictures_data(); }
    void sidebarPictures()
    {
        QFETCH(int, mode);
        const QString dir = qEnvironmentVariable("QM_UPDATE_CARD_SHOTS");
        if (dir.isEmpty())
            QSKIP("QM_UPDATE_CARD_SHOTS not set");
        qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        qm::providers::appContainer->invalidate(qm::updater::updateProvider);
        qmtest::settled(*qm::providers::appContainer, qm::updater::updateProvider);
        // Set on the class and not on one frame, so it comes before the frame is built and stays
        // set after this test.
        qm::DesktopFrame::setUpdateCardFactory([]() -> QWidget * { return UpdateCard::forSidebar(); });
        root = std::make_unique<kittest::ThemedRoot>(qm::AppThemeMode(mode), QSize(900, 720));
        auto *column = new QVBoxLayout(root->widget.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *frame = new qm::DesktopFrame(QStringLiteral("/"), new QWidget);
        column->addWidget(frame);
        root->widget->show();
        // The frame makes the card here, so the card field is not set in this test. The search
        // result is tested for null before its visibility is read.
        QTRY_VERIFY(frame->findChild<UpdateCard *>() && frame->findChild<UpdateCard *>()->isVisible());
        // A picture taken during an animation would show a half-finished state.
        QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(root->widget.get()), 10000);
        QDir().mkpath(dir);
        QVERIFY(root->widget->grab().save(QDir(dir).filePath(QStringLiteral("sidebar-%1.png").arg(QTest::currentDataTag()))));
    }
};

QM_TEST_MAIN(UpdateCardTest)
#include "update_card_test.moc"
