#pragma once
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/text_controller.h"
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QFont;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QVariantAnimation;

namespace qm::ui {

class AppText;
class GlowLayer;
class IconButton;

enum class KeyboardKind { text, multiline, email, number, datetime, url };
enum class Capitalization { none, words };

// The labelled text field: label, a rounded box with an optional icon, the editor and
// (for passwords) a show/hide toggle, then the error or the note. The border turns cyan
// with a glow while focused and red when there is an error.
class AppInput : public KitWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<Text> label = {};
        std::optional<Text> error = {};
        std::optional<Text> note = {};
        std::optional<Text> hint = {};
        Icon icon = {};
        bool obscure = false;
        std::optional<KeyboardKind> keyboardType = {};
        std::function<void(const QString &)> onChanged = {};
        std::function<void()> onSubmitted = {}; // Enter in a one-line field
        QStringList autofillHints = {};
        std::optional<int> maxLines = 1; // none: no limit
        std::optional<int> minLines = {};
        bool enabled = true;
        Capitalization textCapitalization = Capitalization::none;
        std::optional<int> maxLength = {};
        std::optional<qreal> letterSpacing = {};
        bool autocorrect = true;
    };

    AppInput(TextController *controller, Options options, QWidget *parent = nullptr);

    void setError(std::optional<Text> error);
    void setNote(std::optional<Text> note);
    void setEnabledField(bool enabled);

    TextController *controller() const { return m_controller; }
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    IconButton *revealToggle() const { return m_toggle; }
    bool isRevealed() const { return m_revealed; }
    bool isMultiLine() const { return m_multi != nullptr; }
    bool hasFieldFocus() const { return m_focused; }
    KeyboardKind keyboardKind() const;
    QColor borderColor() const;
    AppText *errorText() const { return m_errorText; }
    AppText *noteText() const { return m_noteText; }
    const Options &options() const { return m_opt; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void themeChanged() override;
    void languageChanged() override;

private:
    void build();
    void buildBox();
    void addIcon(QHBoxLayout *row, Qt::Alignment align);
    Qt::InputMethodHints inputHints() const;
    void buildLineEditor(const QFont &font);
    void buildMultiLineEditor(const QFont &font);
    void followController();
    void addRevealToggle(QHBoxLayout *row, Qt::Alignment align);
    void buildCaptions(QVBoxLayout *col);
    void buildFocusAnimation();
    void setFocused(bool focused);
    void toggleReveal();
    void applyEditorLook();
    void updateGlow();
    void syncCaptions();
    void fitMultiLine();

    TextController *m_controller;
    Options m_opt;
    QWidget *m_box = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    class IconView *m_icon = nullptr;
    IconButton *m_toggle = nullptr;
    AppText *m_label = nullptr;
    AppText *m_errorText = nullptr;
    AppText *m_noteText = nullptr;
    QWidget *m_captionGap = nullptr;
    GlowLayer *m_glow = nullptr;
    QVariantAnimation *m_anim = nullptr;
    qreal m_focus = 0; // animated 0..1
    bool m_focused = false;
    bool m_revealed = false;
    bool m_syncing = false;
};

// The six-digit code field of the e-mail checks: "auth.code", digits only and spaced
// apart, offered to one-time-code autofill; Enter runs `onSubmitted`.
AppInput *codeField(TextController *controller, std::function<void()> onSubmitted = {});

} // namespace qm::ui
