#pragma once
#include "features/assistant/assistant_state.h"
#include "ui/layout/app_divider.h"
#include <QList>
#include <QPointer>
#include <optional>
#include <tuple>
#include <utility>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace qm::ui {
class LazyList;
class TextController;
} // namespace qm::ui
namespace qm::state {
class Watcher;
}

namespace qm {

class AssistantController;

namespace assistant_view {
class ChatHeader;
class ChatNote;
class Composer;
class WelcomeView;
class WorkingView;
} // namespace assistant_view

// The assistant's chat page ("/assistant"): the header with the state of the turn, the
// chat (the welcome with the ready-made commands while it is empty), and the composer with
// the engine, model and site pickers. It holds no chat of its own: it shows the current
// organisation's chat from the assistant controller and sends the user's actions to it.
// It keeps only the typed text, the scroll position and the field's focus.
class AssistantScreen : public ui::AuroraBackground {
    Q_OBJECT
public:
    explicit AssistantScreen(QWidget *parent = nullptr);
    ~AssistantScreen() override;

    QScrollArea *chatList() const { return m_scroll; }
    // The list is gliding to its end.
    bool scrolling() const;
    assistant_view::Composer *composer() const { return m_composer; }
    QWidget *header() const;
    ui::TextController *input() const { return m_input; }
    // The chat's items in order (note, welcome, bubbles, working), those shown only: of the
    // messages, the bubbles built, those in view and near it.
    QList<QWidget *> chatItems() const;
    // The messages' column: a bubble exists only for a message in view or near it.
    ui::LazyList *messageList() const { return m_list; }
    // A window at least 900 wide.
    bool isWide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;

private:
    void render(const AssistantState &state);
    void syncMessages(const QList<AsMsg> &messages);
    void _send();
    void _toEnd();
    AssistantController &controller() const;

    ui::TextController *m_input;
    state::Watcher *m_watcher;
    assistant_view::ChatHeader *m_header;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_items;
    assistant_view::ChatNote *m_note;
    QPointer<assistant_view::WelcomeView> m_welcome;
    ui::LazyList *m_list;
    QList<AsMsg> m_messages;
    assistant_view::WorkingView *m_working;
    assistant_view::Composer *m_composer;
    QVariantAnimation *m_scrollAnim = nullptr;
    QPointer<QWidget> m_window;
    std::optional<AssistantState> m_last;
    std::optional<std::tuple<qsizetype, qsizetype, bool>> m_scrollKey;
    std::optional<bool> m_wide;
    bool m_focused = false;
    bool m_scrollWhenShown = false;
};

} // namespace qm
