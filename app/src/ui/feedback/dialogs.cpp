/*
 * Shows a confirm box or a bottom sheet over a host widget and lets a coroutine wait for the
 * answer. confirmDialog and showAppSheet create the overlay, copy its result object and suspend; a
 * button, key or drag leads to finish, which completes the result, hides the overlay and deletes
 * it later. The destructors complete it as well, so a waiter gets an answer when the overlay is
 * destroyed some other way. Both overlays place their panel by hand in placePanel, which measures
 * the content, so the content has to be built before opening.
 */
#include "ui/feedback/dialogs.h"
#include "core/i18n.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/metrics.h"
#include "ui/press_tracker.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/scroll_bar.h"
#include "ui/toolkit_texts.h"
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace qm::ui {

namespace {

// A flat text button of the dialog's action row.
class TextButton : public KitWidget {
public:
    TextButton(Text label, TextWeight weight, ColorRef color, std::function<void()> onPressed)
        : m_label(std::move(label)), m_weight(weight), m_color(std::move(color)), m_onPressed(std::move(onPressed))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(fonts::sans(14, m_weight));
        return {int(std::ceil(fm.horizontalAdvance(m_label.str()) + 24)), 40};
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_label.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override
    {
        // A copy keeps the function alive while it runs, even if the call leads to this button's
        // destruction. Clicks and the Space, Return and Enter keys come through here too.
        auto fn = m_onPressed;
        if (fn)
            fn();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        const QColor c = m_color.resolve(t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hover || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorAlpha::op(c, 0.08));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
            if (hasFocus())
                paintFocusRing(&p, rect(), 20, c);
        }
        const QFont f = fonts::sans(14, m_weight);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(c);
        const QString text = m_label.str();
        // drawText takes the baseline: in 40 px with an ascent of 13 and a descent of 4 it is (40
        // - 17) / 2 + 13 = 24.5.
        p.drawText(QPointF((width() - fm.horizontalAdvance(text)) / 2, (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent()), text);
    }
    void enterEvent(QEnterEvent *e) override
    {
        KitWidget::enterEvent(e);
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *e) override
    {
        KitWidget::leaveEvent(e);
        m_hover = false;
        m_press.cancel();
        update();
    }
    void mousePressEvent(QMouseEvent *e) override { m_press.press(e, true); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_press.release(e, rect().contains(e->position().toPoint())))
            accessiblePress();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            accessiblePress();
        else
            KitWidget::keyPressEvent(e);
    }
    void languageChanged() override { updateGeometry(); }

private:
    Text m_label;
    TextWeight m_weight;
    ColorRef m_color;
    std::function<void()> m_onPressed;
    bool m_hover = false;
    PressTracker<> m_press;
};

class DialogBox : public KitWidget {
public:
    using KitWidget::KitWidget;
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.surface);
        const qreal r = metrics::dialogRadius;
        // The half-pixel inset puts the 1 px outline wholly inside the widget, and the radius
        // shrinks by the same half so the outer edge keeps r.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }
};

// The sheet's box: top corners rounded, the drag handle painted in.
class SheetBox : public KitWidget {
public:
    using KitWidget::KitWidget;
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = metrics::sheetRadius;
        QPainterPath path;
        const QRectF box = QRectF(rect());
        // The path starts and closes along the bottom, leaving those corners square where the
        // sheet meets the host's lower edge.
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + r);
        path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
        p.fillPath(path, t.surface);
        p.setPen(Qt::NoPen);
        p.setBrush(t.line);
        // The handle spans y 8 to 12, ending where the layout's 12 px top margin ends, so the
        // header does not cover it.
        p.drawRoundedRect(QRectF(box.center().x() - 20, 8, 40, 4), 2, 2);
    }
};

} // namespace

// ---- BoxDialog

BoxDialog::BoxDialog(QWidget *host) : Overlay(host) {}

void BoxDialog::build(const Text &title, const Text &message, const QList<QWidget *> &actions, int actionGap)
{
    auto *box = new DialogBox;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(16);
    m_titleText = (new AppText(title, TextVariant::heading))->setMaxLines(metrics::dialogTitleMaxLines);
    col->addWidget(m_titleText);
    m_messageText = (new AppText(message, TextVariant::body))->setMuted();
    auto *pad = new QWidget;
    auto *v = new QVBoxLayout(pad);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_messageText);
    m_scroll = new QScrollArea;
    KitScrollBar::dress(m_scroll);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(pad);
    pad->setAutoFillBackground(false); // set by setWidget; the box paints the surface
    col->addWidget(m_scroll);
    auto *row = new QHBoxLayout;
    row->setSpacing(actionGap);
    row->addStretch(1);
    for (QWidget *action : actions)
        row->addWidget(action);
    col->addLayout(row);
    m_actions = row;
    // placePanel reads the title, message, scroll area and action row, so they are all set before
    // the panel is handed over and opened.
    setPanel(box);
    open();
}

void BoxDialog::placePanel()
{
    QWidget *box = panel();
    if (!box || !m_scroll)
        return;
    // 40 px stay free at each side within these limits: a host 500 wide gives 420, 1000 gives 560,
    // and 300 gives 280.
    const int w = std::clamp(width() - 80, 280, 560);
    box->setFixedWidth(w);
    const QMargins m = box->layout()->contentsMargins();
    const int inner = w - m.left() - m.right();
    // The height of everything but the message; three items have two gaps. With a title of 30 and
    // actions of 40 this is 40 + 32 + 30 + 40 = 142.
    const int chrome =
        m.top() + m.bottom() + 2 * box->layout()->spacing() + m_titleText->heightForWidth(inner) + m_actions->sizeHint().height();
    // The message gets what the window leaves after the rest; beyond that it scrolls.
    const int room = std::max(0, height() - 2 * metrics::dialogMargin - chrome);
    const int shown = std::min(m_messageText->heightForWidth(inner), room);
    m_scroll->setFixedHeight(shown);
    const int h = chrome + shown;
    // Centred, but a box too tall for the window keeps its top at the margin, so the title stays
    // in view.
    box->setGeometry((width() - w) / 2, std::max(metrics::dialogMargin, (height() - h) / 2), w, h);
}

// ---- ConfirmDialog

ConfirmDialog::ConfirmDialog(QWidget *host, QString title, QString message, QString confirmLabel, bool destructive)
    : BoxDialog(host), m_title(title)
{
    m_cancel =
        new TextButton(Text::tr(QStringLiteral("common.cancel")), TextWeight::semibold, &AppTheme::textMuted, [this] { finish(false); });
    m_confirm = new TextButton(confirmLabel, TextWeight::bold, destructive ? ColorRef(&AppTheme::danger) : ColorRef(&AppTheme::accent),
                               [this] { finish(true); });
    build(title, message, {m_cancel, m_confirm}, 8);
    // build has opened the dialog by now. Focus on cancel makes a stray Return or Space answer no,
    // which matters for destructive actions.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

// Going away any other way (the window closing) answers no.
ConfirmDialog::~ConfirmDialog() { m_result.complete(false); }

void ConfirmDialog::finish(bool result)
{
    if (m_result.isDone())
        return;
    // The waiter resumes from a zero timer, after the present event is finished. deleteLater is
    // needed because the call comes from a handler of a button inside this dialog.
    m_result.complete(result);
    hide();
    deleteLater();
}

// ---- AppSheet

AppSheet::AppSheet(QWidget *host, QString title) : Overlay(host), m_title(title)
{
    auto *box = new SheetBox;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 12, 0, 16);
    col->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(new AppText(title, TextVariant::heading), 1, Qt::AlignVCenter);
    m_close = new IconButton(Icon("close"), 22, &AppTheme::textMuted, Text::of([] { return toolkitText(ToolkitText::close); }),
                             [this] { finish(std::nullopt); });
    m_close->setProperty("padding", 4);
    static_cast<IconButton *>(m_close)->setPadding(4);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    col->addLayout(header);
    m_scroll = new QScrollArea;
    KitScrollBar::dress(m_scroll);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(m_scroll, 1);
    setPanel(box);
    box->installEventFilter(this);

    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(200);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // Each tick moves m_t from 0 towards 1, which fades the scrim in and lifts the panel together.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        setScrimOpacity(m_t);
        placePanel();
    });
}

// Covers destruction without finish, so the waiter is not left suspended; after finish this does
// nothing, as the first value stands.
AppSheet::~AppSheet() { m_result.complete(std::nullopt); }

void AppSheet::setBody(QWidget *body)
{
    m_body = body;
    auto *pad = new QWidget;
    auto *v = new QVBoxLayout(pad);
    v->setContentsMargins(16, 0, 16, 0);
    v->addWidget(body);
    // The stretch takes spare height, so a short body stays at the top.
    v->addStretch(1);
    // The scroll area owns its widget: calling setBody again deletes the earlier body with its
    // pad.
    m_scroll->setWidget(pad);
    pad->setAutoFillBackground(false); // set by setWidget; the sheet paints the surface
}

void AppSheet::openSheet()
{
    open();
    m_anim->start();
}

void AppSheet::freezeEntranceAt(int ms)
{
    // Stopping comes first, or the next tick would overwrite m_t. At 100 ms the progress is 0.5,
    // which the cubic ease-out turns into 1 - 0.5³ = 0.875.
    m_anim->stop();
    m_t = m_anim->easingCurve().valueForProgress(std::clamp(ms / 200.0, 0.0, 1.0));
    setScrimOpacity(m_t);
    placePanel();
}

void AppSheet::placePanel()
{
    QWidget *box = panel();
    if (!box)
        return;
    const int w = std::min(width(), 640);
    const int maxH = int(height() * metrics::sheetMaxHeightFactor);
    // Height from the content: the column's own parts at this width plus the body's.
    int bodyH = 0;
    // The larger of the two heights wins, so that content is not measured below its own minimum.
    if (QWidget *content = m_scroll->widget())
        bodyH = std::max(content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height(),
                         content->minimumSizeHint().height());
    auto *col = static_cast<QVBoxLayout *>(box->layout());
    int chrome = col->contentsMargins().top() + col->contentsMargins().bottom();
    // Only nested layouts count here, which means the header; the scroll area is a widget item, so
    // its layout() is null, and bodyH stands for it.
    for (int i = 0; i < col->count(); ++i)
        if (QLayout *part = col->itemAt(i)->layout())
            chrome += part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
    const int h = std::min(maxH, chrome + bodyH);
    // In a host 800 high, a sheet of 400 has its top at 800 when m_t is 0, at 600 at 0.5 and at
    // 400 when fully open; a drag of 50 then gives 450.
    const int y = height() - int(std::lround(h * m_t)) + int(std::lround(m_drag));
    box->setGeometry((width() - w) / 2, y, w, h);
}

bool AppSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel()) {
        // Dragging the sheet down by its top part closes it past a third of its height.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && me->position().y() < 48)
                m_dragStart = me->globalPosition().y();
        } else if (event->type() == QEvent::MouseMove && m_dragStart >= 0) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Global positions are used because the panel moves under the pointer, which would
            // shift local ones. The floor of 0 keeps the sheet from being pulled above its resting
            // place.
            m_drag = std::max<qreal>(0, me->globalPosition().y() - m_dragStart);
            placePanel();
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragStart >= 0) {
            m_dragStart = -1;
            // On a sheet 300 high, 101 px closes it while 100 px snaps back.
            if (m_drag > panel()->height() / 3.0) {
                dismiss();
            } else {
                m_drag = 0;
                placePanel();
            }
        }
    }
    return Overlay::eventFilter(watched, event);
}

// An invalid QVariant passed here still counts as an answer, unlike the nullopt of dismiss.
void AppSheet::close(QVariant value) { finish(std::move(value)); }

void AppSheet::dismiss() { finish(std::nullopt); }

void AppSheet::finish(std::optional<QVariant> value)
{
    if (m_result.isDone())
        return;
    m_result.complete(std::move(value));
    hide();
    deleteLater();
}

} // namespace qm::ui

namespace qm::feedback {

QCoro::Task<bool> confirmDialog(QWidget *context, QString title, QString message, QString confirmLabel, bool destructive)
{
    QWidget *host = overlayHostFor(context);
    if (!host)
        co_return false;
    auto *dialog = new ui::ConfirmDialog(host, title, message, confirmLabel, destructive);
    // The copy shares the result's state, so waiting does not depend on the dialog, which may
    // already be deleted when this coroutine resumes.
    const auto result = dialog->result();
    co_return co_await result.wait();
}

QCoro::Task<std::optional<QVariant>> showAppSheet(QWidget *context, QString title, std::function<QWidget *(ui::AppSheet &sheet)> body)
{
    QWidget *host = overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    auto *sheet = new ui::AppSheet(host, title);
    // The body goes in before opening so the first placement can measure it; the builder gets the
    // sheet so its controls can close it with a value.
    if (body)
        sheet->setBody(body(*sheet));
    sheet->openSheet();
    const auto result = sheet->result();
    co_return co_await result.wait();
}

} // namespace qm::feedback
