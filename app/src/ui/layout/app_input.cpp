/*
 * Builds a text field from a single-line or multi-line editor inside a painted box, and keeps the
 * editor in step with an optional text controller. Edits go to the controller and outside changes
 * come back, with m_syncing held during each write so that it does not echo. An event filter turns
 * the editor's focus into one animated value, m_focus, which the border, icon and glow follow.
 * Theme and language changes reapply colours and texts to the existing widgets.
 */
#include "ui/layout/app_input.h"
#include "core/theme.h"
#include "ui/blur.h"
#include "ui/fonts.h"
#include "ui/glow_layer.h"
#include "ui/metrics.h"
#include "ui/press_gate.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/scroll_bar.h"
#include "ui/toolkit_texts.h"
#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace qm::ui {

namespace {

using theme::mix;

// Hidden text shows as "•".
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Keeps the 14 px above and below the text inside the scrolling editor.
class PaddedTextEdit : public QPlainTextEdit {
public:
    explicit PaddedTextEdit(QWidget *parent) : QPlainTextEdit(parent)
    {
        // Viewport margins stay put while the text scrolls under them. fitMultiLine() adds the
        // same padding twice to the height, so the two must change together.
        setViewportMargins(0, int(metrics::fieldTextVPad), 0, int(metrics::fieldTextVPad));
    }
};

class FieldBox : public KitWidget {
public:
    // The input is also the box's parent and deletes it, so the plain pointer is valid whenever
    // the box paints.
    explicit FieldBox(AppInput *input) : KitWidget(input), m_input(input) {}
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = metrics::fieldRadius;
        p.setPen(QPen(m_input->borderColor(), 1));
        p.setBrush(kit().fieldFill);
        // A 1 px pen is centred on its path, so the path is inset by half a pixel to keep the
        // stroke inside: in a box 100 px wide it runs from 0.5 to 99.5. The radius shrinks by the
        // same half, which leaves the outer edge at fieldRadius.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }

private:
    AppInput *m_input;
};

} // namespace

AppInput::AppInput(TextController *controller, Options options, QWidget *parent)
    : KitWidget(parent), m_controller(controller), m_opt(std::move(options))
{
    // Only the line editor can hide its text, so this must be settled before build() chooses the
    // editor.
    if (m_opt.obscure)
        m_opt.maxLines = 1;
    build();
}

// buildBox() creates one of the two editors, and code that serves both kinds goes through here.
QWidget *AppInput::editor() const { return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi); }

KeyboardKind AppInput::keyboardKind() const
{
    // An explicit kind wins. Otherwise only a maxLines of exactly 1 means plain text; an unset
    // maxLines counts as multi-line, here and in buildBox().
    if (m_opt.keyboardType)
        return *m_opt.keyboardType;
    return m_opt.maxLines == 1 ? KeyboardKind::text : KeyboardKind::multiline;
}

// Label, box, error and note in a column; the box holds the icon, the editor and the
// reveal toggle in a row.
void AppInput::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (m_opt.label) {
        m_label = new AppText(*m_opt.label, TextVariant::mono);
        m_label->setColor(&AppTheme::textMuted);
        col->addWidget(m_label);
        col->addSpacing(int(metrics::fieldCaptionGap));
    }
    buildBox();
    col->addWidget(m_box);
    buildCaptions(col);
    buildFocusAnimation();

    // These run last because they write to the editor, the caption labels and the box, which must
    // all exist by now.
    applyEditorLook();
    syncCaptions();
    fitMultiLine();
}

void AppInput::buildBox()
{
    m_box = new FieldBox(this);
    m_box->setMinimumHeight(int(metrics::fieldMinHeight));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(int(metrics::fieldSideInset), 0, int(metrics::fieldSideInset), 0);
    row->setSpacing(0);
    const bool single = m_opt.maxLines == 1;
    const Qt::Alignment rowAlign = single ? Qt::AlignVCenter : Qt::AlignTop;

    if (!m_opt.icon.isNull())
        addIcon(row, rowAlign);
    const QFont font = fonts::font(fonts::sansFamily(), metrics::fieldTextSize, 400, m_opt.letterSpacing.value_or(0));
    if (single) {
        buildLineEditor(font);
        row->addWidget(m_line, 1, rowAlign);
    } else {
        buildMultiLineEditor(font);
        row->addWidget(m_multi, 1);
    }
    editor()->setInputMethodHints(inputHints());
    // The filter brings in the focus changes that drive the fade and the Enter presses that may
    // have to be dropped.
    editor()->installEventFilter(this);
    editor()->setProperty("autofillHints", m_opt.autofillHints);
    editor()->setEnabled(m_opt.enabled);
    followController();
    if (m_opt.obscure)
        addRevealToggle(row, rowAlign);
}

void AppInput::addIcon(QHBoxLayout *row, Qt::Alignment align)
{
    // The colour is worked out from m_focus at each lookup, so the animation only has to request a
    // repaint of the icon.
    m_icon =
        new IconView(m_opt.icon, metrics::fieldIconSize, ColorRef([this](const AppTheme &t) { return mix(t.textMuted, t.cyan, m_focus); }));
    if (m_opt.maxLines == 1) {
        row->addWidget(m_icon, 0, align);
    } else {
        // The row aligns to the top here, and the holder's margin is what pushes the icon down
        // from the box's edge.
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        v->setContentsMargins(0, int(metrics::fieldMultiLineIconTop), 0, 0);
        v->addWidget(m_icon);
        row->addWidget(holder, 0, align);
    }
    row->addSpacing(int(metrics::fieldIconGap));
}

Qt::InputMethodHints AppInput::inputHints() const
{
    Qt::InputMethodHints hints;
    switch (keyboardKind()) {
    case KeyboardKind::email: hints |= Qt::ImhEmailCharactersOnly; break;
    case KeyboardKind::number: hints |= Qt::ImhFormattedNumbersOnly; break;
    case KeyboardKind::datetime: hints |= Qt::ImhDate | Qt::ImhTime; break;
    case KeyboardKind::url: hints |= Qt::ImhUrlCharactersOnly; break;
    case KeyboardKind::multiline: hints |= Qt::ImhMultiLine; break;
    case KeyboardKind::text: break;
    }
    // Hints add up: the code field asks for numbers with autocorrect off, so it gets
    // ImhFormattedNumbersOnly together with ImhNoPredictiveText.
    if (m_opt.obscure || !m_opt.autocorrect)
        hints |= Qt::ImhNoPredictiveText;
    if (m_opt.obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    if (m_opt.textCapitalization == Capitalization::none)
        hints |= Qt::ImhNoAutoUppercase;
    return hints;
}

void AppInput::buildLineEditor(const QFont &font)
{
    m_line = new QLineEdit(m_box);
    auto *style = new BulletStyle;
    // setStyle() does not take ownership, so the editor is made the style's parent and deletes it.
    style->setParent(m_line);
    m_line->setStyle(style);
    m_line->setFrame(false);
    m_line->setFont(font);
    m_line->setTextMargins(0, int(metrics::fieldTextVPad), 0, int(metrics::fieldTextVPad));
    // Set before the signals are connected, so the starting text triggers neither a write to the
    // controller nor onChanged.
    m_line->setText(m_controller ? m_controller->text() : QString());
    if (m_opt.maxLength)
        m_line->setMaxLength(*m_opt.maxLength);
    if (m_opt.obscure)
        m_line->setEchoMode(QLineEdit::Password);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_syncing || !m_controller)
            return;
        // The controller's own textChanged would otherwise come back through followController()
        // while this write is still under way.
        m_syncing = true;
        m_controller->setText(text);
        m_syncing = false;
    });
    // textEdited comes from user edits only, so text set through the controller does not call
    // onChanged; textChanged above covers both.
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_opt.onChanged)
            m_opt.onChanged(text);
    });
    connect(m_line, &QLineEdit::returnPressed, this, [this] {
        if (m_opt.onSubmitted)
            m_opt.onSubmitted();
    });
}

void AppInput::buildMultiLineEditor(const QFont &font)
{
    m_multi = new PaddedTextEdit(m_box);
    KitScrollBar::dress(m_multi);
    m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_multi->setFont(font);
    // Leaves the viewport margins as the only padding, which the height in fitMultiLine() relies
    // on.
    m_multi->document()->setDocumentMargin(0);
    m_multi->setPlainText(m_controller ? m_controller->text() : QString());
    // Tab moves on to the next control instead of typing a tab character.
    m_multi->setTabChangesFocus(true);
    connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        QString text = m_multi->toPlainText();
        // The editor has no length limit of its own, so the excess is cut after the fact: with a
        // limit of 5, "abcdefg" becomes "abcde". Setting the text resets the cursor, hence the
        // move to the end, and the flag makes the nested textChanged return at once. The
        // controller and onChanged receive the cut text.
        if (m_opt.maxLength && text.size() > *m_opt.maxLength) {
            text.truncate(*m_opt.maxLength);
            m_syncing = true;
            m_multi->setPlainText(text);
            m_multi->moveCursor(QTextCursor::End);
            m_syncing = false;
        }
        m_syncing = true;
        if (m_controller)
            m_controller->setText(text);
        m_syncing = false;
        // Called with the flag already cleared, so a callback that sets other text on the
        // controller still sees it shown in the editor.
        if (m_opt.onChanged)
            m_opt.onChanged(text);
        fitMultiLine();
    });
}

// The controller's text set from elsewhere shows in the editor.
void AppInput::followController()
{
    if (!m_controller)
        return;
    connect(m_controller, &TextController::textChanged, this, [this](const QString &text) {
        if (m_syncing)
            return;
        m_syncing = true;
        // Equal text is not set again, because that would move the cursor.
        if (m_line && m_line->text() != text)
            m_line->setText(text);
        if (m_multi && m_multi->toPlainText() != text)
            m_multi->setPlainText(text);
        m_syncing = false;
        // The editor's own handler returned early because of the flag, so the height is fitted
        // here.
        fitMultiLine();
    });
}

void AppInput::addRevealToggle(QHBoxLayout *row, Qt::Alignment align)
{
    // The label reads m_revealed when it is looked up, so it names the right action after a toggle
    // and after a language change.
    m_toggle = new IconButton(Icon("visibility"), metrics::fieldIconSize, &AppTheme::textMuted,
                              Text::of([this] { return toolkitText(m_revealed ? ToolkitText::hideText : ToolkitText::showText); }),
                              [this] { toggleReveal(); });
    m_toggle->setPadding(metrics::fieldRevealPadding);
    row->addWidget(m_toggle, 0, align);
}

void AppInput::buildCaptions(QVBoxLayout *col)
{
    // A widget rather than plain spacing, so that syncCaptions() can hide it and the gap closes
    // when there is no caption.
    m_captionGap = new QWidget(this);
    m_captionGap->setFixedHeight(int(metrics::fieldCaptionGap));
    col->addWidget(m_captionGap);
    m_errorText = new AppText(QString(), TextVariant::caption);
    m_errorText->setColor(&AppTheme::danger);
    col->addWidget(m_errorText);
    m_noteText = new AppText(QString(), TextVariant::caption);
    m_noteText->setFaint();
    col->addWidget(m_noteText);
}

// Focus fades the border, the icon and the glow in and out.
void AppInput::buildFocusAnimation()
{
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(metrics::fieldAnimMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_focus = v.toReal();
        m_box->update();
        if (m_icon)
            m_icon->update();
        if (m_glow)
            m_glow->setLayerOpacity(m_focus);
    });
    // The box is watched for resizes, after which an existing glow is set up again.
    m_box->installEventFilter(this);
}

void AppInput::applyEditorLook()
{
    const AppTheme &t = th();
    QPalette pal = editor()->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Transparent backgrounds let the fill and border painted by FieldBox show through.
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Window, Qt::transparent);
        pal.setColor(group, QPalette::Text, t.text);
        pal.setColor(group, QPalette::PlaceholderText, t.textFaint);
        pal.setColor(group, QPalette::Highlight, ColorAlpha::op(t.accent, 0.35));
        pal.setColor(group, QPalette::HighlightedText, t.text);
    }
    // Must follow the loop, which gives the disabled group the normal text colour as well.
    pal.setColor(QPalette::Disabled, QPalette::Text, t.textMuted);
    editor()->setPalette(pal);
    editor()->setAutoFillBackground(false);
    if (m_multi)
        m_multi->viewport()->setAutoFillBackground(false);
    const QString hint = m_opt.hint ? m_opt.hint->str() : QString();
    if (m_line)
        m_line->setPlaceholderText(hint);
    if (m_multi)
        m_multi->setPlaceholderText(hint);
}

void AppInput::fitMultiLine()
{
    if (!m_multi)
        return;
    const qreal lineH = QFontMetricsF(m_multi->font()).lineSpacing();
    const int minLines = std::max(1, m_opt.minLines.value_or(1));
    // A plain text document reports its height in lines, not pixels, wrapped lines included. An
    // empty document still counts as one line.
    int lines = std::max(1, int(std::ceil(m_multi->document()->size().height())));
    lines = std::max(lines, minLines);
    if (m_opt.maxLines)
        lines = std::min(lines, std::max(*m_opt.maxLines, minLines));
    // With a line spacing of 20 px and padding of 14 px, 3 lines give 60 + 28 + 2 = 90 px.
    const int h = int(std::ceil(lines * lineH + 2 * metrics::fieldTextVPad)) + 2;
    m_multi->setFixedHeight(h);
    m_box->setMinimumHeight(std::max(int(metrics::fieldMinHeight), h));
}

void AppInput::syncCaptions()
{
    const bool hasError = m_opt.error.has_value();
    // An error hides the note but does not drop it; the note returns once the error is cleared.
    const bool hasNote = !hasError && m_opt.note.has_value();
    m_errorText->setText(hasError ? *m_opt.error : Text());
    m_noteText->setText(hasNote ? *m_opt.note : Text());
    m_errorText->setVisible(hasError);
    m_noteText->setVisible(hasNote);
    m_captionGap->setVisible(hasError || hasNote);
    // Named by its label or, without one, by its placeholder.
    editor()->setAccessibleName(accessibleText());
    // Read from the labels after their texts are set, so the description matches what is shown. It
    // is emptied when there is neither error nor note.
    editor()->setAccessibleDescription(hasError ? m_errorText->shownText() : (hasNote ? m_noteText->shownText() : QString()));
    // The border colour depends on the error, so the box has to repaint too.
    m_box->update();
}

void AppInput::setError(std::optional<Text> error)
{
    // An empty optional clears the error.
    m_opt.error = std::move(error);
    syncCaptions();
}

void AppInput::setNote(std::optional<Text> note)
{
    m_opt.note = std::move(note);
    syncCaptions();
}

void AppInput::setEnabledField(bool enabled)
{
    m_opt.enabled = enabled;
    editor()->setEnabled(enabled);
}

QColor AppInput::borderColor() const
{
    const AppTheme &t = th();
    // An error keeps its colour whether or not the field has focus.
    if (m_opt.error)
        return t.danger;
    return mix(t.border, t.cyan, m_focus);
}

QString AppInput::accessibleText() const
{
    if (m_label)
        return m_label->shownText();
    return m_opt.hint ? m_opt.hint->str() : QString();
}

void AppInput::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    // Comes before the animation starts, so that on first focus the layer exists when the first
    // value arrives.
    updateGlow();
    m_anim->stop();
    // Starts from the current value rather than an end point, so a reversal does not jump: losing
    // focus at 0.4 fades from 0.4 to 0.
    m_anim->setStartValue(m_focus);
    m_anim->setEndValue(focused ? 1.0 : 0.0);
    m_anim->start();
}

void AppInput::updateGlow()
{
    // The layer is created on first focus and then kept; fields that were never focused do without
    // one.
    if (!m_focused && !m_glow)
        return;
    if (!m_glow) {
        m_glow = new GlowLayer(m_box);
        // The field's fill is see-through in the dark set: the glow stays outside it.
        m_glow->setClipOut(metrics::fieldRadius);
    }
    // The patch has the theme colour and the pixel ratio baked in, so it is made anew on each
    // call.
    m_glow->setPatch(blur::roundedRectPatch(metrics::fieldRadius, blur::sigmaOfRadius(metrics::fieldGlowBlur),
                                            ColorAlpha::op(th().cyan, 0.35), devicePixelRatioF()),
                     QPointF(0, 0));
    m_glow->setLayerOpacity(m_focus);
}

void AppInput::toggleReveal()
{
    m_revealed = !m_revealed;
    if (m_line)
        m_line->setEchoMode(m_revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_toggle->setIcon(Icon(m_revealed ? "visibility_off" : "visibility"));
    m_toggle->setTooltip(Text::of([this] { return toolkitText(m_revealed ? ToolkitText::hideText : ToolkitText::showText); }));
}

bool AppInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line && event->type() == QEvent::KeyPress) {
        // Enter twice in quick succession submits once (press_gate.h).
        const auto *key = static_cast<QKeyEvent *>(event);
        // Dropping the key here keeps returnPressed, and so onSubmitted, from firing again. The
        // editor is a plain Qt widget, so the check in KitWidget::event() does not see its keys.
        // In the multi-line editor Enter is left alone.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && press_gate::isRestOfDoublePress(key)) {
            event->accept();
            return true;
        }
    }
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn)
            setFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setFocused(false);
    } else if (watched == m_box && event->type() == QEvent::Resize) {
        if (m_glow)
            updateGlow();
    }
    // Focus and resize events are only observed and still reach their widgets.
    return KitWidget::eventFilter(watched, event);
}

void AppInput::themeChanged()
{
    // The editor's palette holds copies of the theme colours, so each step of a blend must set
    // them again. The change lands on the editor, not on this widget, so it does not call this
    // hook again.
    applyEditorLook();
    if (m_glow)
        updateGlow();
}

void AppInput::languageChanged()
{
    // Looks up the placeholder again; syncCaptions() then renews the editor's accessible name and
    // description.
    applyEditorLook();
    syncCaptions();
}

AppInput *codeField(TextController *controller, std::function<void()> onSubmitted)
{
    // Created without a parent, so the caller has to place it in a layout or own it. Designated
    // initialisers must keep the order in which Options declares its fields.
    return new AppInput(controller,
                        {.label = Text::tr(QStringLiteral("auth.code")),
                         .icon = Icon("dialpad"),
                         .keyboardType = KeyboardKind::number,
                         .onSubmitted = std::move(onSubmitted),
                         .autofillHints = {QStringLiteral("oneTimeCode")},
                         .maxLength = 6,
                         .letterSpacing = 6,
                         .autocorrect = false});
}

} // namespace qm::ui
