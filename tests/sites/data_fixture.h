#pragma once
// What the site data page tests share: the screen fixture signed in as a writer, answers
// put over the stand-in's documents, the sites they use, and readers of what a page shows.
#include "screen_fixture.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qmtest {

inline const QString kSite = QStringLiteral("5e1a00000001");
inline const QString kShop = QStringLiteral("5e1a00000003");   // draft, review, failed, published; Shopify
inline const QString kGithub = QStringLiteral("5e1a00000001"); // channel github

inline qm::ui::AppSheet *openSheet(const QWidget *root)
{
    QM_WAIT_OR_FAIL([&] { return root->findChild<qm::ui::AppSheet *>() != nullptr; }, 3000);
    return root->findChild<qm::ui::AppSheet *>();
}

// The filter bar shown now (a replaced one goes at the next turn).
inline qm::ui::SegmentedBase *filterBar(const QWidget *screen)
{
    settle();
    for (auto *bar : screen->findChildren<qm::ui::SegmentedBase *>())
        if (bar->isVisibleTo(screen->window()))
            return bar;
    return nullptr;
}

// The stand-in answers GET `path` with the document until the scripts are cleared.
// The cell is fetched again too: one kept from an earlier test may have reloaded from the
// fixtures when the session started.
template <class T>
void serve(ScreenFixture &fx, const QString &path, const QJsonValue &document, const qm::state::Provider<T> &cell)
{
    fx.service.server->script(qm::standin::Script::answer(path, 200, document).onMethod("GET").repeat(0));
    wait(qm::providers::appContainer->refresh(cell));
}

// The label, value and footer of each stat tile, in order.
inline QList<QStringList> tilesIn(const QWidget *w)
{
    settle();
    QList<QStringList> out;
    for (auto *tile : w->findChildren<qm::ui::StatTile *>()) {
        if (!tile->isVisibleTo(w->window()))
            continue;
        QStringList texts{QString(), QString(), QString()};
        for (auto *k : tile->findChildren<qm::ui::KitWidget *>()) {
            if (auto *t = qobject_cast<qm::ui::AppText *>(k))
                texts[t == tile->footer() ? 2 : 0] = t->shownText();
            else if (k->accessibleRole() == QAccessible::StaticText)
                texts[1] = k->accessibleText(); // the value, drawn to fit
        }
        out << texts;
    }
    return out;
}

inline QStringList tileValues(const QWidget *w)
{
    QStringList out;
    for (const QStringList &t : tilesIn(w))
        out << t.value(1);
    return out;
}

inline QJsonObject obj(const char *json) { return QJsonDocument::fromJson(json).object(); }
inline QJsonArray arr(const char *json) { return QJsonDocument::fromJson(json).array(); }

} // namespace qmtest
