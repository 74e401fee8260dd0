// AsyncBody over a real container cell: loading, data, error, and the earlier data kept
// while reloading and after a failed reload.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/i18n.h"
#include "core/state/container.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/feedback/async_body.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {

// The knobs a test turns to steer the provider below, plus a count of how often it ran.
struct Script {
    QString value = "v1";
    bool fail = false;
    int builds = 0;
};
// The provider's lambda captures nothing, so it reaches the script through this shared object.
Script &script()
{
    static Script s;
    return s;
}

// The run is counted before the 40 ms pause, while failure and value are read after it. A test can
// therefore see that a load has begun and still check the body before the result arrives.
const state::Provider<QString> greetingProvider(
    [](state::Ref &) -> QCoro::Task<QString> {
        ++script().builds;
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        if (script().fail)
            throw ApiError(500, QString::fromLatin1("error"), QString::fromLatin1("Server is down"));
        co_return script().value;
    },
    {.name = QStringLiteral("greetingProvider")});

AsyncBody<QString> *makeBody(QWidget *parent)
{
    return new AsyncBody<QString>([](const QString &v) { return new AppText(v, TextVariant::body); },
                                  [] { return new SkeletonList(3, 20); }, {}, parent);
}

// Gives an empty string when the current view is not an AppText, as with the skeleton or the error
// box, so a comparison fails instead of crashing.
QString shownText(AsyncBodyBase *body)
{
    auto *t = qobject_cast<AppText *>(body->current());
    return t ? t->shownText() : QString();
}

} // namespace

class AsyncBodyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }
    // Script is static, so values, failures and the build count would otherwise leak into the next
    // test.
    void init() { script() = Script{}; }

    void loadingThenDataThenStaleDataWhileReloading()
    {
        kittest::ThemedRoot root;
        state::Container container;
        auto *body = makeBody(root.widget.get());
        body->watch(greetingProvider, &container);
        QCOMPARE(body->showing(), AsyncBodyBase::Showing::loading);
        QVERIFY(qobject_cast<SkeletonList *>(body->current()));

        QTRY_COMPARE(body->showing(), AsyncBodyBase::Showing::data);
        QCOMPARE(shownText(body), QStringLiteral("v1"));
        // Kept to compare by pointer later: a rebuilt view with the same text would not pass.
        QWidget *firstView = body->current();

        script().value = "v2";
        container.invalidate(greetingProvider);
        // A second build means the reload has started, and its 40 ms pause leaves time for the
        // checks that follow.
        QTRY_COMPARE(script().builds, 2);
        QVERIFY(container.read(greetingProvider).isRefreshing());
        // Still the earlier data, the very same view: no skeleton flash, scroll kept.
        QCOMPARE(body->showing(), AsyncBodyBase::Showing::data);
        QCOMPARE(body->current(), firstView);
        QCOMPARE(shownText(body), QStringLiteral("v1"));

        QTRY_COMPARE(shownText(body), QStringLiteral("v2"));

        script().fail = true;
        container.invalidate(greetingProvider);
        // The cell does hold the error here, yet the body goes on showing v2.
        QTRY_VERIFY(container.read(greetingProvider).hasError());
        QCOMPARE(body->showing(), AsyncBodyBase::Showing::data);
        QCOMPARE(shownText(body), QStringLiteral("v2"));
    }

    void errorWithRetryThatReloadsTheCell()
    {
        kittest::ThemedRoot root;
        state::Container container;
        // Set before the first load, so there is no earlier data to keep and the error takes the
        // whole body.
        script().fail = true;
        auto *body = makeBody(root.widget.get());
        body->watch(greetingProvider, &container);
        QTRY_COMPARE(body->showing(), AsyncBodyBase::Showing::error);
        auto *box = qobject_cast<ErrorBox *>(body->current());
        QVERIFY(box);
        QCOMPARE(box->messageText()->shownText(), QStringLiteral("Server is down"));
        QVERIFY(box->retryButton());

        script().fail = false;
        script().value = "back";
        // The test supplies no retry callback; the body itself wires the button to reload the
        // watched cell.
        QTest::mouseClick(box->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(body->showing(), AsyncBodyBase::Showing::data);
        QCOMPARE(shownText(body), QStringLiteral("back"));
    }

    void errorBoxTexts()
    {
        kittest::ThemedRoot root;
        // An exception that is not an ApiError gives the generic text, so "boom" is never shown.
        // Without a callback there is no retry button either.
        ErrorBox plain(std::make_exception_ptr(std::runtime_error("boom")));
        QCOMPARE(plain.messageText()->shownText(), i18n::tr("errors.generic"));
        QVERIFY(!plain.retryButton());
        // An ApiError's own message is shown as it is, and the callback brings the button.
        ErrorBox service(std::make_exception_ptr(ApiError(400, "bad", "Bad input")), [] {});
        QCOMPARE(service.messageText()->shownText(), QStringLiteral("Bad input"));
        QCOMPARE(service.retryButton()->label(), i18n::tr("common.retry"));
    }
};

QM_TEST_MAIN(AsyncBodyTest)
#include "async_body_test.moc"
