#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "features/sites/keyword_rows.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace qm {

namespace ui {
class AppButton;
class AppSheet;
class GlassCard;
class Slot;
class TextController;
} // namespace ui
namespace screens {
class FormSubmit;
} // namespace screens

// The site's tracked keywords: three summary tiles, a search, one row per keyword (its
// text opens the history), an add sheet that takes several keywords at once, and removal.
// The search text, and the add text until an add succeeds, stay while the screen lives.
class KeywordsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit KeywordsScreen(QString id, QWidget *parent = nullptr);

    ui::TextController *search() const { return m_search; }
    ui::TextController *addText() const { return m_addText; }
    bool isBusy() const;
    // The keyword rows' list, while at least one keyword is shown.
    ui::LazyList *list() const { return m_list; }

    void openAdd();
    void add(QPointer<ui::AppSheet> sheet);
    QCoro::Task<> remove(QString keywordId, QString keyword);

private:
    QWidget *buildBody(const providers::KeywordList &result);
    QWidget *buildSearchRow();
    QList<int> visibleRows() const;
    void filterRows();
    QWidget *buildRows(const QList<int> &rows);
    ui::LazyList::Rows listRows(const QList<int> &shown);
    void syncSheetButton();

    QString m_id;
    ui::TextController *m_search;
    ui::TextController *m_addText;
    screens::FormSubmit *m_submit;
    bool m_canWrite = false;
    // The rows of the reply shown, searched without reading them again.
    std::shared_ptr<const keyword_rows::KeywordIndex> m_index;
    QPointer<ui::Slot> m_rows;
    QPointer<ui::LazyList> m_list;
    QPointer<ui::GlassCard> m_card;
    QPointer<QWidget> m_searchRow;
    QPointer<ui::AppButton> m_sheetButton;
    screens::CellBody<providers::KeywordList> *m_body;
};

} // namespace qm
