#pragma once
#include "features/assistant/assistant_state.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStaticText>
#include <functional>
#include <optional>
#include <utility>

class QMenu;

namespace qm::ui {
class AppText;
class TextController;
} // namespace qm::ui

namespace qm::assistant_view {

// A pill that opens a menu of options; without a selection action it is disabled.
class Picker : public ui::KitWidget {
    Q_OBJECT
public:
    using Options = QList<std::pair<QString, QString>>; // value, label
    Picker(ui::Icon icon, QString label, Options options, std::function<void(const QString &)> onSelected, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    const Options &options() const { return m_options; }
    // Opens the menu below the pill (not blocking); the menu lives until it closes.
    QMenu *openMenu();
    void choose(const QString &value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label as painted: one line, cut with an ellipsis where the widest pill is too narrow.
    ui::TextBox labelBox() const;
    static qreal labelWidth(qreal width);

    // A combo box whose choices are its children: Qt leaves the popup menu out of the
    // window's tree, so a screen reader reaches and picks them here.
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QString accessibleText() const override { return m_label; }
    bool accessiblePressable() const override { return bool(m_onSelected); }
    void accessiblePress() override { openMenu(); }
    int accessiblePartCount() const override { return m_onSelected ? int(m_options.size()) : 0; }
    AccessiblePart accessiblePart(int index) const override
    {
        const QString label = m_options.value(index).second;
        return {.role = QAccessible::ListItem, .name = label, .description = {}, .selected = label == m_label};
    }
    void pressAccessiblePart(int index) override { choose(m_options.value(index).first); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    ui::Icon m_icon;
    QString m_label;
    Options m_options;
    std::function<void(const QString &)> m_onSelected;
    bool m_hover = false;
};

// The message field: Enter alone sends; any other Enter is a new line on a wide window and
// sends on a narrow one. It grows from one to six lines.
class ComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerEdit(QWidget *parent = nullptr);
    void setWide(bool wide) { m_wide = wide; }
    std::function<void()> onSend;
    int lineCount() const;
    // The grey hint while the field is empty, painted as the stock one is but laid out once:
    // the stock one lays out its text on every paint, and the cursor's blink repaints.
    void setPlaceholder(const QString &text);
    QString placeholder() const { return m_placeholderText.text(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void fit();
    bool m_wide = true;
    QStaticText m_placeholderText;
};

// The round button at the right of the field: send (white arrow on the primary colour) or,
// while a turn runs, stop (filled with the text colour).
class ComposerButton : public ui::KitWidget {
    Q_OBJECT
public:
    enum class Mode { send, stop };
    explicit ComposerButton(std::function<void()> onPressed, QWidget *parent = nullptr);
    void setMode(Mode mode);
    void setActive(bool active);
    Mode mode() const { return m_mode; }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override { return {36, 36}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override;
    bool accessiblePressable() const override { return m_active; }
    void accessiblePress() override { press(); }
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;

private:
    void press();
    std::function<void()> m_onPressed;
    Mode m_mode = Mode::send;
    bool m_active = false;
    ui::PressTracker<> m_press;
};

// The bottom of the page: the pickers (once the configuration is loaded), the field with
// its send or stop button, and on a wide window a hint under it.
class Composer : public ui::KitWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> send;
        std::function<void()> stop;
        std::function<void(const QString &)> setEngine;
        std::function<void(const QString &)> setClaudeModel;
        std::function<void(const QString &)> setModel;
        std::function<void(const QString &)> setSite;
    };
    Composer(ui::TextController *input, Actions actions, QWidget *parent = nullptr);

    void showState(const AssistantState &state, bool wide);

    ComposerEdit *edit() const { return m_edit; }
    ComposerButton *button() const { return m_button; }
    QList<Picker *> pickers() const;
    ui::AppText *hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override;

private:
    void rebuildPickers(const AssistantState &state);
    void refreshButton();

    ui::TextController *m_input;
    Actions m_actions;
    QWidget *m_column;
    QWidget *m_pickers;
    QList<QPointer<Picker>> m_pickerList;
    class FieldBox *m_field;
    ComposerEdit *m_edit;
    ComposerButton *m_button;
    ui::AppText *m_hint;
    bool m_busy = false;
    bool m_wide = true;
    bool m_refocus = false;
    std::optional<AssistantState> m_last;
};

} // namespace qm::assistant_view
