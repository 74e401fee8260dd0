#pragma once
// What the organisation and inbox screen tests share on top of the screen fixture:
// scripted replies in the service's envelope, the controls on a page, and the page
// navigation that records closes.
#include "screen_fixture.h"
#include "ui/feedback/dialogs.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/glass_card.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qmtest {

// The next GET of `path` answers with `data`, every time until the scripts are cleared.
inline void serve(ScreenFixture &fx, const QString &path, const QJsonValue &data)
{
    fx.service.server->script(qm::standin::Script::answer(path, 200, envelope(data)).onMethod("GET").repeat(0));
}

// The shown child of that name (a rebuilt view's old children linger until deleted).
template <class T = QWidget>
T *named(const QWidget *w, const QString &name)
{
    for (T *c : shown<T>(w))
        if (c->objectName() == name)
            return c;
    return nullptr;
}

inline qm::ui::GlassCard *card(const QWidget *w, const QString &id) { return named<qm::ui::GlassCard>(w, id); }

inline QStringList buttonLabels(const QWidget *w)
{
    QStringList out;
    for (const auto *b : shown<qm::ui::AppButton>(w))
        out << b->label();
    return out;
}

inline qm::ui::ConfirmDialog *dialog(const ScreenFixture &fx)
{
    settle();
    return fx.root->findChild<qm::ui::ConfirmDialog *>();
}

// Records the pages that asked to be closed.
struct PopRecorder {
    QList<const QWidget *> popped;
    PopRecorder()
    {
        recordClosedPages([this](QWidget *page) { popped << page; });
    }
    ~PopRecorder() { recordClosedPages({}); }
};

inline int count(const ScreenFixture &fx, const QString &path, const QString &method = QStringLiteral("GET"))
{
    return int(fx.service.requests(path, method).size());
}

} // namespace qmtest
