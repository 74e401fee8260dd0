#pragma once
#include "core/api/providers.h"
#include "core/tone.h"
#include "features/shared/cell_body.h"
#include "features/shared/form_submit.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>

namespace qm {

namespace ui {
class AppButton;
class AppSheet;
class LazyList;
class Slot;
class TextController;
} // namespace ui

namespace content {

// The stages of the pipeline the list narrows to, in their order.
enum class Filter { review, scheduled, published, all };

// Whether an item of this status belongs to the stage.
bool matches(Filter filter, const QString &status);
// The badge tone of a status on the list card.
Tone statusTone(const QString &status);
// The keywords of a comma-separated text: trimmed, empty pieces dropped, order and
// duplicates kept.
QStringList keywordList(const QString &text);

// The sheet that asks the service to write a new piece for a title and keywords.
class RequestSheet : public QWidget {
    Q_OBJECT
public:
    RequestSheet(QString siteId, ui::AppSheet *sheet, QWidget *parent = nullptr);

    ui::TextController *title() const { return m_title; }
    ui::TextController *keywords() const { return m_keywords; }
    ui::AppButton *sendButton() const { return m_send; }
    // Sends the request; on success the list reloads and the sheet closes.
    QCoro::Task<> request();

private:
    void sync();
    // The list reloads and the sheet closes.
    screens::FormSubmit::Success requested();

    QString m_siteId;
    QPointer<ui::AppSheet> m_sheet;
    ui::TextController *m_title;
    ui::TextController *m_keywords;
    screens::FormSubmit *m_submit;
    ui::AppButton *m_send;
};

} // namespace content

// One site's content pipeline, narrowed to one stage; opens an item's review page and
// asks the service for a new piece.
class ContentListScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit ContentListScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    content::Filter filter() const { return m_filter; }
    void setFilter(content::Filter filter);
    // Opens the request sheet.
    void openRequest();

private:
    void buildControls();
    QWidget *buildList(const providers::Maps &items);

    QString m_id;
    content::Filter m_filter = content::Filter::review;
    bool m_canWrite = false;
    providers::Maps m_items;
    ui::Slot *m_controls;
    screens::CellBody<providers::Maps> *m_body;
    QPointer<ui::LazyList> m_list;
};

} // namespace qm
