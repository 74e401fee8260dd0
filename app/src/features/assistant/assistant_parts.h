#pragma once
#include "features/assistant/assistant_state.h"
#include "ui/color_ref.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/metrics.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <QStringList>
#include <functional>

class QLabel;
class QVariantAnimation;

namespace qm::ui {
class AppText;
class GlowLayer;
} // namespace qm::ui

// The pieces of the assistant's chat page, each built from the values it shows.
namespace qm::assistant_view {

// Plain text the user can select and copy, in the theme's font and a colour of the theme.
class SelectableText : public ui::KitWidget {
    Q_OBJECT
public:
    SelectableText(QString text, ui::ColorRef color, QWidget *parent = nullptr);
    QLabel *label() const { return m_label; }
    QString text() const;
    // The width of the longest line unwrapped.
    int naturalWidth() const;

protected:
    void themeChanged() override;
    bool event(QEvent *e) override;

private:
    void restyle();
    QLabel *m_label;
    ui::ColorRef m_color;
};

// A small rounded box with a muted text.
class ChatNote : public ui::KitWidget {
    Q_OBJECT
public:
    explicit ChatNote(ui::Text text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// One ready-made command: icon tile, title and one line of description. Hovering lifts it
// by 2 px and tints it in the primary colour.
// A painted text of the assistant's parts in Geist at `px`; the colour is set when painting.
ui::TextBox paintedText(const QString &text, qreal px, ui::TextWeight weight, qreal lineHeight, int maxLines);

class CommandCard : public ui::KitWidget {
    Q_OBJECT
public:
    CommandCard(ui::Icon icon, ui::Text title, ui::Text description, std::function<void()> onTap, QWidget *parent = nullptr);
    ~CommandCard() override;

    QString title() const { return m_title.str(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_title.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { tap(); }

    static ui::Icon iconFor(const QString &command);
    // The description as painted (it wraps to three lines at most).
    ui::TextBox descriptionBox() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void languageChanged() override;

private:
    void tap();
    ui::TextBox titleBox() const;
    qreal textWidth(qreal width) const;
    void setHovered(bool hovered);
    void updateGlow();

    ui::Icon m_icon;
    ui::Text m_title;
    ui::Text m_description;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ui::PressTracker<> m_press;
    qreal m_hover = 0; // animated 0..1
    QVariantAnimation *m_anim;
    ui::GlowLayer *m_glow = nullptr;
};

// The empty chat: the orb, the greeting, a line of description and the command cards, in
// two columns on a wide window.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    WelcomeView(const QStringList &commands, bool wide, std::function<void(const QString &)> onCommand, QWidget *parent = nullptr);
    const QStringList &commands() const { return m_commands; }
    bool wide() const { return m_wide; }

private:
    QStringList m_commands;
    bool m_wide;
};

// The user's message: white on the primary colour, at the right.
class UserBubble : public QWidget {
    Q_OBJECT
public:
    explicit UserBubble(const AsMsg &message, QWidget *parent = nullptr);
    const AsMsg &message() const { return m_message; }

private:
    AsMsg m_message;
};

// An answer (Markdown) or an error (plain text in a danger-tinted box), with the orb at the
// left and the meta line under it.
class AssistantBubble : public QWidget {
    Q_OBJECT
public:
    explicit AssistantBubble(const AsMsg &message, QWidget *parent = nullptr);
    const AsMsg &message() const { return m_message; }

protected:
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    AsMsg m_message;
};

// Three dots that hop one after the other.
class Dots : public ui::KitWidget {
    Q_OBJECT
public:
    explicit Dots(QWidget *parent = nullptr);
    ~Dots() override;
    QSize sizeHint() const override { return {18, 14}; }
    // Dot i's lift at progress t of the 1200 ms cycle.
    static qreal lift(qreal t, int i);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QVariantAnimation *m_c = nullptr;
    qreal m_t = 0;
};

// The running turn: a spinning orb and the last five steps, the newest in progress.
class WorkingView : public QWidget {
    Q_OBJECT
public:
    explicit WorkingView(QWidget *parent = nullptr);
    void setSteps(const QStringList &steps);

private:
    class WorkingBox *m_box;
};

} // namespace qm::assistant_view
