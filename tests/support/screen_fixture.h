#pragma once
// What the screen tests share: the stand-in service, a signed-in session, a themed root
// view that overlays (toasts) go into, the bundles and fonts, and a record of the in-app
// paths the screens open.
#include "core/api/providers.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/navigation.h"
#include "core/theme.h"
#include "page_readers.h"
#include "service_fixture.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/feedback/toast.h"
#include "ui/fonts.h"
#include "ui/kit_palette.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_text.h"
#include <engine/method_channel.h>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace qmtest {

// A reply in the service's envelope.
inline QJsonObject envelope(const QJsonValue &data) { return QJsonObject{{"ok", true}, {"data", data}}; }

// The page background the app's frame draws behind its pages.
class PageRoot : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), qm::ui::KitPalette::of(this).pageBg);
    }
};

struct ScreenFixture {
    ServiceFixture service;
    std::unique_ptr<QWidget> root;
    qm::ThemeHost *theme = nullptr;
    QStringList opened; // "go /x" or "push /x"

    void start(const QString &language = QStringLiteral("en"))
    {
        service.start();
        qm::ui::fonts::load(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets"));
        qm::I18n::resetForTesting();
        qm::I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
        wait(qm::I18n::use(language));
        root = std::make_unique<PageRoot>();
        auto *layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        theme = new qm::ThemeHost(root.get(), qm::AppThemeMode::dark);
        theme->setBlendDuration(0);
        qm::feedback::rootNavigatorKey().install(root.get());
        qm::navigation::Navigator nav;
        nav.go = [this](const QString &path) { opened << QStringLiteral("go ") + path; };
        nav.push = [this](QWidget *, const QString &path) { return record(this, path); };
        qm::navigation::setNavigator(nav);
    }

    void signIn(const QString &email, const QString &password) { wait(qm::session::signIn(email, password)); }

    // Signed out, the service and the cells back to their start.
    void reset()
    {
        qm::Toast::clearAll();
        opened.clear();
        service.reset();
        qm::providers::clearQueryCache();
    }

    // The look of the pictures: dark in Turkish, light in English, unless told otherwise.
    void useLook(bool dark, const QString &language = {})
    {
        wait(qm::I18n::use(!language.isEmpty() ? language : dark ? QStringLiteral("tr") : QStringLiteral("en")));
        theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
    }

    // Puts the screen into the root view at the given size and shows it.
    template <class W>
    W *show(W *screen, QSize size = {1360, 860})
    {
        while (QLayoutItem *item = root->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        root->layout()->addWidget(screen);
        root->resize(size);
        root->show();
        return screen;
    }

    // Answers the platform side of a channel's method.
    void handle(const QString &channel, std::function<QVariant(const QString &method, const QVariant &args)> f)
    {
        service.engine->messenger()->setHandler(channel, engine::Side::Platform,
                                                [f](const QString &method, const QVariant &args) { return answer(f(method, args)); });
    }

private:
    static QCoro::Task<QVariant> record(ScreenFixture *self, QString path)
    {
        self->opened << QStringLiteral("push ") + path;
        co_return QVariant();
    }
    static QCoro::Task<QVariant> answer(QVariant value) { co_return value; }
};

// The rows of a picture test: the column "dark", a dark and a light row.
// Every page may close, and each one that asks to is given to `record` (empty: the
// navigator's own closing again); the fixture's go and push stay.
inline void recordClosedPages(std::function<void(QWidget *page)> record)
{
    qm::navigation::Navigator nav = qm::navigation::navigator();
    nav.canClose = record ? std::function<bool(const QWidget *)>([](const QWidget *) { return true; }) : nullptr;
    nav.close = record ? std::function<bool(QWidget *)>([record](QWidget *page) {
        record(page);
        return true;
    })
                       : nullptr;
    qm::navigation::setNavigator(nav);
}

inline void addLookRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// The folder the environment variable names for pictures, made; empty when unset or not made.
inline QString shotsDir(const char *variable)
{
    const QString dir = qEnvironmentVariable(variable);
    return !dir.isEmpty() && QDir().mkpath(dir) ? dir : QString();
}

// The whole page as a picture: the root grows to the page's full height first.
inline QImage shootWholePage(QWidget *root, qm::ui::AppScreen *screen, int width)
{
    root->resize(width, 860);
    settle();
    QM_WAIT_OR_FAIL([&] { return animationsDone(root); }, 10000);
    const int full = screen->content()->heightForWidth(screen->scrollArea()->viewport()->width());
    const int bar = screen->hasTopBar() ? 60 : 0;
    root->resize(width, std::max(860, full + bar + 2));
    settle();
    QM_WAIT_OR_FAIL([&] { return animationsDone(root); }, 10000);
    return root->grab().toImage();
}

inline QStringList toastTexts()
{
    QStringList out;
    for (const auto *t : qm::Toast::entries())
        out << t->text();
    return out;
}

// The last toast once one shows (and `also` holds); a wait that runs out fails the test.
inline QString nextToast(const std::function<bool()> &also = {}, int ms = 10000)
{
    QM_WAIT_OR_FAIL([&] { return !toastTexts().isEmpty() && (!also || also()); }, ms);
    return toastTexts().value(toastTexts().size() - 1);
}

} // namespace qmtest
