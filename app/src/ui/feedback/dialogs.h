#pragma once
#include "ui/completion.h"
#include "ui/feedback/overlay.h"
#include "ui/language.h"
#include <QCoro/QCoroTask>
#include <QVariant>
#include <functional>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace qm::ui {

class AppText;

// A question in a box in the middle of the host (280 to 560 px wide): the painted surface
// with the title, the muted message and the row of actions at its end. The box stays
// inside the host: a message too long for it scrolls between the title and the actions,
// and the title is cut after a few lines, so the actions are always within reach.
class BoxDialog : public Overlay {
    Q_OBJECT
public:
    explicit BoxDialog(QWidget *host);

    // The scroll view around the message.
    QScrollArea *messageScroll() const { return m_scroll; }

protected:
    // Fills the box, the actions `actionGap` apart at the end of their row, and opens it.
    void build(const Text &title, const Text &message, const QList<QWidget *> &actions, int actionGap);
    void placePanel() override;

private:
    AppText *m_titleText = nullptr;
    AppText *m_messageText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLayout *m_actions = nullptr;
};

// The yes/no question box: title, message and two text buttons (cancel, confirm).
class ConfirmDialog : public BoxDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget *host, QString title, QString message, QString confirmLabel, bool destructive);
    ~ConfirmDialog() override;

    void dismiss() override { finish(false); }
    void finish(bool result);
    Completion<bool> result() const { return m_result; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    QString accessibleText() const override { return m_title; }

private:
    QString m_title;
    Completion<bool> m_result;
    QWidget *m_cancel = nullptr;
    QWidget *m_confirm = nullptr;
};

// A bottom sheet: handle, title row with a close icon, and the body in a scroll view, at
// most 85 % of the window high. Dismissed by the scrim, Escape, the close icon or a drag
// down; `close(value)` closes it with a value.
class AppSheet : public Overlay {
    Q_OBJECT
public:
    AppSheet(QWidget *host, QString title);
    ~AppSheet() override;

    void setBody(QWidget *body);
    void close(QVariant value);
    void dismiss() override;
    Completion<std::optional<QVariant>> result() const { return m_result; }
    QWidget *closeButton() const { return m_close; }
    QWidget *body() const { return m_body; }
    void openSheet();
    // Stops the entrance at this many ms (for pictures of the kit).
    void freezeEntranceAt(int ms);

    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    QString accessibleText() const override { return m_title; }

protected:
    void placePanel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish(std::optional<QVariant> value);

    QString m_title;
    Completion<std::optional<QVariant>> m_result;
    QWidget *m_close = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVariantAnimation *m_anim = nullptr;
    qreal m_t = 0;    // entrance, 0..1
    qreal m_drag = 0; // px dragged down
    qreal m_dragStart = -1;
};

} // namespace qm::ui

namespace qm::feedback {

// True only when the confirm button was pressed; every other way out gives false.
QCoro::Task<bool> confirmDialog(QWidget *context, QString title, QString message, QString confirmLabel, bool destructive = false);

// Opens a bottom sheet over the context's page; completes with the value the sheet's
// content closed it with (`sheet.close(value)`), or none when it was dismissed.
QCoro::Task<std::optional<QVariant>> showAppSheet(QWidget *context, QString title, std::function<QWidget *(ui::AppSheet &sheet)> body);

} // namespace qm::feedback
