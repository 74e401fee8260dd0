/*
 * Builds the message input area: a row of option pills, a growing text field with a round button,
 * and a hint line. Typed text goes from the field into a shared TextController and comes back from
 * it when other code changes it, and both directions refresh the button. Composer::showState() is
 * the entry point for outside changes: it sets the busy and width modes, then compares the wanted
 * pills with the present ones and rebuilds them only on a difference. User actions leave through
 * the callbacks in Actions, and a pill without a callback is disabled. The latest state is kept so
 * that a language change can rebuild the pills without a new one.
 */
#include "features/assistant/assistant_composer.h"
#include "desktop/cli_bridge.h"
#include "features/assistant/assistant_parts.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/flow_layout.h"
#include "ui/scroll_bar.h"
#include "ui/text_controller.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace qm::assistant_view {

namespace {

using ui::Text;

constexpr int kMaxWidth = 860;
constexpr int kPickerMaxWidth = 220;
constexpr int kPickerHeight = 32;
constexpr int kMaxLines = 6;
constexpr qreal kFieldRadius = 18;

QString menuStyle(const AppTheme &t, const ui::KitPalette &k)
{
    // HexArgb keeps the alpha channel, which the translucent selection colour needs; the plain
    // name() would drop it.
    auto css = [](const QColor &c) { return c.name(QColor::HexArgb); };
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px; }"
                          "QMenu::item { color: %3; padding: 7px 14px; border-radius: 6px; }"
                          "QMenu::item:selected { background: %4; }")
        .arg(css(t.isDark ? t.surface : k.cardFill), css(t.border), css(t.text), css(ui::ColorAlpha::op(t.primary, 0.16)));
}

} // namespace

// --- Picker

Picker::Picker(ui::Icon icon, QString label, Options options, std::function<void(const QString &)> onSelected, QWidget *parent)
    : ui::KitWidget(parent),
      m_icon(std::move(icon)),
      m_label(std::move(label)),
      m_options(std::move(options)),
      m_onSelected(std::move(onSelected))
{
    // An empty callback is the only sign that a pill is disabled. The composer passes one while a
    // turn runs, and openMenu() and choose() check it again because they are public.
    setEnabled(bool(m_onSelected));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(kPickerMaxWidth);
}

namespace {
// Left edge, icon and gap before the label; gap, arrow and right edge after it.
constexpr qreal kPickerLead = 10 + 16 + 6;
constexpr qreal kPickerTrail = 4 + 16 + 8;
} // namespace

// What remains for the label after the fixed parts: a pill at the full 220 leaves 220 - 32 - 28 =
// 160. Clamped at zero so that a very narrow pill never passes a negative width to the text box.
qreal Picker::labelWidth(qreal width) { return std::max<qreal>(0, width - kPickerLead - kPickerTrail); }

ui::TextBox Picker::labelBox() const { return paintedText(m_label, 12.5, ui::TextWeight::medium, 1.3, 1); }

QSize Picker::sizeHint() const
{
    // Rounded up with one pixel to spare, so the label gets at least its natural width until the
    // cap applies: 70.2 of text gives 130.2, then 131, then 132.
    const int w = int(std::ceil(kPickerLead + labelBox().naturalWidth() + kPickerTrail)) + 1;
    return {std::min(w, kPickerMaxWidth), kPickerHeight};
}

// Lets a layout squeeze a long pill down to 90, while a pill already shorter than that keeps its
// full width.
QSize Picker::minimumSizeHint() const { return {std::min(sizeHint().width(), 90), kPickerHeight}; }

QMenu *Picker::openMenu()
{
    if (!m_onSelected)
        return nullptr;
    // The menu is a child of the pill, so deleting the pill takes an open menu with it; otherwise
    // it deletes itself on closing. Callers must not keep the returned pointer past that.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(ui::fonts::sans(13, ui::TextWeight::regular));
    menu->setStyleSheet(menuStyle(th(), kit()));
    for (const auto &[value, label] : m_options) {
        const QString v = value;
        // The value is captured by copy because the action fires after this loop has ended. The
        // pill as context object drops the connection if the pill is destroyed first.
        menu->addAction(label, this, [this, v] { choose(v); });
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 4)));
    return menu;
}

void Picker::choose(const QString &value)
{
    if (!m_onSelected)
        return;
    auto fn = m_onSelected; // choosing rebuilds the row and deletes this pill
    fn(value);
}

void Picker::mousePressEvent(QMouseEvent *e)
{
    // Opens on the press, not the release, unlike ComposerButton, which waits for the release.
    if (e->button() == Qt::LeftButton)
        openMenu();
}

void Picker::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        openMenu();
        return;
    }
    KitWidget::keyPressEvent(e);
}

void Picker::enterEvent(QEnterEvent *e)
{
    KitWidget::enterEvent(e);
    m_hover = true;
    update();
}

void Picker::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    m_hover = false;
    update();
}

void Picker::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(ui::metrics::disabledOpacity);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.border, 1));
    p.setBrush(m_hover && isEnabled() ? kit().cardFillHover : kit().pillFill);
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus())
        ui::paintFocusRing(&p, rect(), 11, ui::focusRingColor(t));
    ui::paintIcon(&p, QRectF(10, 0, 16, height()), m_icon, 16, t.textMuted);
    const qreal arrowX = width() - 8 - 16;
    // labelBox() returns a fresh text box by value, so setting the colour here leaves the one used
    // for measuring untouched.
    ui::TextBox label = labelBox();
    const qreal w = labelWidth(width());
    label.setColor(t.text);
    label.paint(&p, QPointF(kPickerLead, (height() - label.heightForWidth(w)) / 2), w);
    ui::paintIcon(&p, QRectF(arrowX, 0, 16, height()), ui::Icon("expand_more"), 16, t.textMuted);
}

// --- ComposerEdit

ComposerEdit::ComposerEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::KitScrollBar::dress(this);
    // Tab leaves the field for the next widget instead of inserting a tab character.
    setTabChangesFocus(true);
    setFont(ui::fonts::sans(14.5, ui::TextWeight::regular));
    document()->setDocumentMargin(2);
    // Both the viewport and the frame stay unfilled so that the rounded background painted by
    // FieldBox shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Two triggers are needed: editing changes the text, while a new width can change the
    // wrapping, and so the line count, with the text unchanged.
    connect(this, &QPlainTextEdit::textChanged, this, &ComposerEdit::fit);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ComposerEdit::fit);
    fit();
}

// The plain text layout reports its document height in lines, not pixels, so this counts wrapped
// lines too. An empty document still counts as one.
int ComposerEdit::lineCount() const { return std::max(1, int(std::ceil(document()->documentLayout()->documentSize().height()))); }

void ComposerEdit::fit()
{
    // Beyond six lines the height stays put and the field scrolls. With a line spacing of 20 and
    // the margin of 2, three lines give 60 + 4 + 2 = 66, and ten lines give the same 126 as six.
    const int lines = std::clamp(lineCount(), 1, kMaxLines);
    const qreal lineH = QFontMetricsF(font()).lineSpacing();
    const int h = int(std::ceil(lines * lineH + 2 * document()->documentMargin())) + 2;
    // Resizing can change the document size and call fit() again; setting only a different height
    // ends that loop.
    if (height() != h)
        setFixedHeight(h);
}

void ComposerEdit::setPlaceholder(const QString &text)
{
    m_placeholderText = QStaticText(text);
    m_placeholderText.setTextFormat(Qt::PlainText);
    m_placeholderText.setPerformanceHint(QStaticText::AggressiveCaching);
    // The placeholder is also the field's name for screen readers, so it must be set again when
    // the language changes.
    setAccessibleName(text);
    viewport()->update();
}

void ComposerEdit::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    const QTextBlock first = document()->firstBlock();
    // Text being composed with an input method is not in the document yet, so the document still
    // counts as empty. Without the preedit check the placeholder would be drawn under it.
    if (m_placeholderText.text().isEmpty() || !document()->isEmpty() || (first.layout() && !first.layout()->preeditAreaText().isEmpty()))
        return;
    // Where and how the stock placeholder stands: the viewport inside the document's margin,
    // wrapped at its width, in the palette's placeholder colour.
    const int margin = int(document()->documentMargin());
    const QRect box = viewport()->rect().adjusted(margin, margin, 0, 0);
    // Setting a width throws away the cached layout, so it is done only when the viewport's width
    // really changed.
    if (m_placeholderText.textWidth() != box.width())
        m_placeholderText.setTextWidth(box.width());
    // A QPlainTextEdit paints on its viewport, so the painter must be opened there and not on the
    // widget itself.
    QPainter p(viewport());
    p.setClipRect(e->rect());
    p.setFont(font());
    p.setPen(palette().placeholderText().color());
    p.drawStaticText(box.topLeft(), m_placeholderText);
}

void ComposerEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on the number pad carries the keypad modifier; masking it makes that key count as
        // Enter alone, which sends.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier || !m_wide) {
            if (onSend)
                onSend();
        } else {
            textCursor().insertText(QStringLiteral("\n"));
            // Inserting through a copy of the cursor does not scroll the view, so the new line
            // could otherwise end up out of sight.
            ensureCursorVisible();
        }
        // The key is consumed in both cases, so a sending Enter adds no line break, even when no
        // onSend is set.
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// --- ComposerButton

ComposerButton::ComposerButton(std::function<void()> onPressed, QWidget *parent) : ui::KitWidget(parent), m_onPressed(std::move(onPressed))
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    // The mode is already send, but the call is still needed: it sets the first tooltip, which
    // setMode() does whether or not the mode changes.
    setMode(Mode::send);
}

void ComposerButton::setMode(Mode mode)
{
    // A press held on the send button is not one on the stop button that took its place.
    if (mode != m_mode)
        m_press.cancel();
    m_mode = mode;
    setToolTip(accessibleText());
    notifyAccessibleText();
    update();
}

void ComposerButton::setActive(bool active)
{
    // Inactive is not the same as Qt's disabled: the button keeps its focus and its events, and
    // press() ignores them. The state is passed to screen readers by addAccessibleState().
    if (active == m_active)
        return;
    m_active = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString ComposerButton::accessibleText() const
{
    return m_mode == Mode::stop ? i18n::tr(QStringLiteral("assistant.stop")) : i18n::tr(QStringLiteral("assistant.send"));
}

void ComposerButton::addAccessibleState(QAccessible::State &s) const
{
    if (!m_active)
        s.disabled = true;
}

void ComposerButton::languageChanged() { setToolTip(accessibleText()); }

void ComposerButton::press()
{
    if (m_active && m_onPressed) {
        // Runs a copy, so the callable stays alive even if the callback leads to this button being
        // deleted.
        auto fn = m_onPressed;
        fn();
    }
}

void ComposerButton::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void ComposerButton::mouseReleaseEvent(QMouseEvent *e)
{
    // The pointer must still be over the button on release, so dragging off it before letting go
    // cancels the press.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        press();
}

void ComposerButton::keyPressEvent(QKeyEvent *e)
{
    // Keys act at once, without the press tracking used for the mouse.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        press();
        return;
    }
    KitWidget::keyPressEvent(e);
}

void ComposerButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    if (m_mode == Mode::stop) {
        p.setBrush(t.text);
        p.drawEllipse(r);
        ui::paintIcon(&p, r, ui::Icon("stop"), 18, kit().pageBg);
    } else {
        p.setBrush(m_active ? t.primary : ui::ColorAlpha::op(t.primary, 0.3));
        p.drawEllipse(r);
        ui::paintIcon(&p, r, ui::Icon("arrow_upward"), 18, QColor(Qt::white));
    }
    if (hasFocus()) {
        ui::paintFocusRing(&p, rect(), std::min(width(), height()) / 2.0, ui::focusRingColor(t));
    }
}

// --- Composer

class FieldBox : public ui::KitWidget {
public:
    // Adding both widgets to the layout makes them children of this box. The button is aligned to
    // the bottom, so it stays beside the last line as the field grows.
    FieldBox(ComposerEdit *edit, ComposerButton *button)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 7, 7, 7);
        row->setSpacing(10);
        row->addWidget(edit, 1, Qt::AlignVCenter);
        row->addWidget(button, 0, Qt::AlignBottom);
        // The focus belongs to the edit while the border is drawn here, so its focus changes have
        // to be watched to repaint the border.
        edit->installEventFilter(this);
    }
    bool paintsSurface() const override { return true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut || event->type() == QEvent::EnabledChange)
            update();
        // The events are only observed; whether one is swallowed is left to the base class.
        return KitWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = findChild<ComposerEdit *>() && findChild<ComposerEdit *>()->hasFocus();
        p.setPen(QPen(focused ? ui::ColorAlpha::op(t.primary, 0.6) : t.border, 1));
        p.setBrush(t.isDark ? kit().fieldFill : kit().cardFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kFieldRadius, kFieldRadius);
    }
};

// The text controller is kept as a plain pointer and used on each edit, so it must outlive the
// composer's use of it. The actions may be empty; each is tested before it is called or handed to
// a pill.
Composer::Composer(ui::TextController *input, Actions actions, QWidget *parent)
    : ui::KitWidget(parent), m_input(input), m_actions(std::move(actions))
{
    auto *outer = new QHBoxLayout(this);
    // The one pixel at the top is kept free for the separating line drawn in paintEvent().
    outer->setContentsMargins(0, 1, 0, 0);
    outer->setSpacing(0);
    m_column = new QWidget;
    m_column->setMaximumWidth(kMaxWidth);
    outer->addStretch(0);
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
    auto *col = new QVBoxLayout(m_column);
    col->setSpacing(10);

    m_pickers = new QWidget;
    new ui::FlowLayout(m_pickers, 8);
    // Hidden until there is a pill to show, so the column keeps no empty row and no spacing above
    // the field.
    m_pickers->hide();
    col->addWidget(m_pickers);

    m_edit = new ComposerEdit;
    // Loaded before the signals are connected, so a draft already in the controller appears
    // without being written back to it.
    m_edit->setPlainText(m_input->text());
    m_edit->setPlaceholder(i18n::tr(QStringLiteral("assistant.placeholder")));
    // No busy check is needed for the keyboard: showState() disables the field during a turn, so
    // Enter does not reach it.
    m_edit->onSend = [this] {
        if (m_actions.send)
            m_actions.send();
    };
    // One callback serves both modes. It reads m_busy at the time of the press, the same flag from
    // which refreshButton() picks the mode.
    m_button = new ComposerButton([this] {
        if (m_busy) {
            if (m_actions.stop)
                m_actions.stop();
        } else if (m_actions.send) {
            m_actions.send();
        }
    });
    m_field = new FieldBox(m_edit, m_button);
    col->addWidget(m_field);

    m_hint = (new ui::AppText(Text::tr(QStringLiteral("assistant.hint")), ui::TextVariant::caption))->setFaint();
    m_hint->setAlign(Qt::AlignHCenter);
    col->addWidget(m_hint);

    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        m_input->setText(m_edit->toPlainText());
        refreshButton();
    });
    connect(m_input, &ui::TextController::textChanged, this, [this](const QString &text) {
        // Breaks the circle of the two connections: after typing, both texts are equal and nothing
        // is set. Setting it anyway would move the cursor to the start and clear the undo history.
        if (m_edit->toPlainText() != text)
            m_edit->setPlainText(text);
        refreshButton();
    });
    refreshButton();
}

QList<Picker *> Composer::pickers() const
{
    QList<Picker *> out;
    // The list holds guarded pointers, so a pill deleted elsewhere reads as null and is left out.
    for (const QPointer<Picker> &p : m_pickerList)
        if (p)
            out << p;
    return out;
}

void Composer::refreshButton()
{
    m_button->setMode(m_busy ? ComposerButton::Mode::stop : ComposerButton::Mode::send);
    // While busy the button is active even with an empty field, since stopping needs no text.
    // Otherwise text of only spaces or line breaks counts as empty.
    m_button->setActive(m_busy || !m_input->text().trimmed().isEmpty());
}

void Composer::showState(const AssistantState &s, bool wide)
{
    if (s.busy != m_busy) {
        // Read before the field is disabled below, because disabling a widget takes its focus
        // away.
        if (s.busy)
            m_refocus = m_edit->hasFocus();
        m_busy = s.busy;
        m_edit->setEnabled(!s.busy);
        // Focus comes back only if the field had it when the turn began, and only after it is
        // enabled again, since a disabled widget cannot take focus.
        if (!s.busy && m_refocus) {
            m_refocus = false;
            m_edit->setFocus();
        }
    }
    m_wide = wide;
    m_edit->setWide(wide);
    const int side = wide ? 28 : 12;
    m_column->layout()->setContentsMargins(side, 12, side, wide ? 10 : 12);
    m_hint->setVisible(wide);
    refreshButton();
    rebuildPickers(s);
    // Kept for languageChanged(), which has to rebuild the pills' translated labels without a new
    // state.
    m_last = s;
}

void Composer::languageChanged()
{
    m_edit->setPlaceholder(i18n::tr(QStringLiteral("assistant.placeholder")));
    if (m_last)
        rebuildPickers(*m_last);
}

// Works in two steps: first list the pills this state calls for, then replace the present row if
// any of them differs. Without a loaded configuration the list is empty and the row is hidden.
void Composer::rebuildPickers(const AssistantState &s)
{
    struct PickerDef {
        ui::Icon icon;
        QString label;
        Picker::Options options;
        std::function<void(const QString &)> action;
    };
    QList<PickerDef> wanted;
    if (s.config) {
        const bool claude = s.engine == QLatin1String("claude");
        // During a turn every action becomes an empty function, which is what makes the Picker
        // disabled.
        auto enabled = [&](const std::function<void(const QString &)> &f) { return s.busy ? std::function<void(const QString &)>() : f; };
        if (s.claudeAvailable)
            wanted.append({ui::Icon(claude ? "terminal" : "cloud"),
                           claude ? i18n::tr(QStringLiteral("assistant.engineClaude")) : i18n::tr(QStringLiteral("assistant.engineServer")),
                           {{QStringLiteral("server"), i18n::tr(QStringLiteral("assistant.engineServer"))},
                            {QStringLiteral("claude"), i18n::tr(QStringLiteral("assistant.engineClaude"))}},
                           enabled(m_actions.setEngine)});
        // The two model pills exclude each other: this one for the claude engine, the one built
        // from the configuration for the other engine.
        if (claude) {
            // This model comes from CliBridge and not from the state, so the pill shows a new
            // choice only when the pills are next rebuilt from showState() or a language change.
            // An empty stored value is shown under the "default" label.
            const QString stored = CliBridge::model();
            const QString shown = stored.isEmpty() ? QStringLiteral("default") : stored;
            Picker::Options options;
            for (const char *m : {"", "opus", "sonnet", "haiku"}) {
                const QString value = QString::fromLatin1(m);
                options.append(
                    {value, i18n::tr(QStringLiteral("assistant.claudeModels.") + (value.isEmpty() ? QStringLiteral("default") : value))});
            }
            wanted.append({ui::Icon("auto_awesome"), i18n::tr(QStringLiteral("assistant.claudeModels.") + shown), options,
                           enabled(m_actions.setClaudeModel)});
        }
        if (!s.config->models.isEmpty() && !claude) {
            Picker::Options options;
            for (const AsModel &m : s.config->models)
                options.append({m.id, m.label});
            // If no model matches the choice, the pill falls back to a general label instead of
            // staying blank.
            const auto chosen = s.chosenModel();
            wanted.append({ui::Icon("psychology"), chosen ? chosen->label : i18n::tr(QStringLiteral("assistant.model")), options,
                           enabled(m_actions.setModel)});
        }
        if (!s.config->sites.isEmpty()) {
            // The first entry has an empty id and stands for all sites, so picking it passes an
            // empty string to setSite.
            Picker::Options options{{QString(), i18n::tr(QStringLiteral("assistant.allSites"))}};
            for (const AsSite &site : s.config->sites)
                options.append({site.id, site.domain});
            const auto chosen = s.chosenSite();
            wanted.append({ui::Icon("language"), chosen ? chosen->domain : i18n::tr(QStringLiteral("assistant.allSites")), options,
                           enabled(m_actions.setSite)});
        }
    }
    // Built again only when something shown changed, so an open menu survives other updates.
    const QList<Picker *> now = pickers();
    // Compares everything visible, including the enabled state: when a turn starts, the labels
    // stay equal but the actions become empty, so the row is built again.
    bool same = now.size() == wanted.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = now[i]->label() == wanted[i].label && now[i]->options() == wanted[i].options && now[i]->isEnabled() == bool(wanted[i].action)
            && now[i]->property("icon").toString() == wanted[i].icon.name;
    if (same)
        return;
    // Later, not now: the change may come from a pill's own menu, still on the stack.
    for (Picker *p : now) {
        // Taken out of the layout and hidden at once, so the old pills neither take up space nor
        // show beside the new ones until the event loop deletes them.
        m_pickers->layout()->removeWidget(p);
        p->hide();
        p->deleteLater();
    }
    m_pickerList.clear();
    for (const PickerDef &def : wanted) {
        auto *picker = new Picker(def.icon, def.label, def.options, def.action, m_pickers);
        // Picker offers no way to read its icon, so the name is stored as a property for the next
        // comparison.
        picker->setProperty("icon", def.icon.name);
        m_pickers->layout()->addWidget(picker);
        m_pickerList << picker;
    }
    m_pickers->setVisible(!wanted.isEmpty());
}

void Composer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), th().line);
}

} // namespace qm::assistant_view
