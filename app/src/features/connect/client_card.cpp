/*
 * Builds one tool's card in a single pass: the constructor turns the options into a tile, a title
 * with a status pill, a description, at times a warning, and on the right a button or an install
 * hint. No code here changes a finished card's state, so a new status or busy flag takes a new
 * card. The button just calls the given onToggle; the work behind it is left to whoever supplied
 * it. The pill keeps its Text and reads it again when the language changes.
 */
#include "features/connect/client_card.h"
#include "core/i18n.h"
#include "ui/fonts.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/tiles.h"
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace qm::connect {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The button and the install hint share this width, so the texts of stacked cards end at the same
// place.
constexpr int kActionWidth = 132;

// The state pill: like the kit's badge, in any theme colour (the faint one included).
class StatusPill : public ui::KitWidget {
public:
    // m_shown reads m_text, not the parameter, which has been moved from by then; this relies on
    // m_text being declared before m_shown.
    StatusPill(Text text, ui::ColorRef color) : m_text(std::move(text)), m_shown(m_text.str()), m_color(std::move(color))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString shownText() const { return m_shown; }
    QSize sizeHint() const override
    {
        // 9 px of padding and 1 px of border at each side, rounded up so the text is not cut. The
        // height comes to 14.3 + 6 + 2 = 22.3, so 23.
        const qreal w = QFontMetricsF(font()).horizontalAdvance(m_shown) + 2 * 9 + 2;
        return {int(std::ceil(w)), int(std::ceil(11 * 1.3 + 2 * 3 + 2))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_shown; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor c = m_color.resolve(th());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on every side keeps the 1 px outline sharp and inside the widget. A pill
        // 23 px high gives a 22 px box and a radius of 11, so its ends are half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = box.height() / 2;
        p.setPen(QPen(ColorAlpha::op(c, 0.32), 1));
        p.setBrush(ColorAlpha::op(c, kit().badgeFillAlpha));
        p.drawRoundedRect(box, r, r);
        p.setFont(font());
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, m_shown);
    }
    void languageChanged() override
    {
        // The same words need no new layout. Other words can change the width hint, so the layout
        // is told as well as the painter.
        const QString shown = m_text.str();
        if (shown == m_shown)
            return;
        m_shown = shown;
        updateGeometry();
        update();
        notifyAccessibleText();
    }

private:
    QFont font() const { return ui::fonts::font(ui::fonts::sansFamily(), 11, 600); }

    Text m_text;
    QString m_shown;
    ui::ColorRef m_color;
};

QWidget *pillFor(AiStatus status)
{
    switch (status) {
    case AiStatus::connected: return new StatusPill(Text::tr(QStringLiteral("connect.status.connected")), &AppTheme::success);
    case AiStatus::notConnected: return new StatusPill(Text::tr(QStringLiteral("connect.status.notConnected")), &AppTheme::textMuted);
    case AiStatus::notInstalled: return new StatusPill(Text::tr(QStringLiteral("connect.status.notInstalled")), &AppTheme::textFaint);
    }
    return nullptr;
}

} // namespace

ui::Icon ClientCard::iconOf(AiClientId id)
{
    switch (id) {
    case AiClientId::claudeDesktop: return ui::Icon("desktop_windows");
    case AiClientId::claudeCode: return ui::Icon("terminal");
    case AiClientId::cursor: return ui::Icon("code");
    case AiClientId::vscode: return ui::Icon("integration_instructions");
    }
    return {};
}

ClientCard::ClientCard(Options o, QWidget *parent) : ui::GlassCard(nullptr, parent), m_state(o.state), m_nameKey(o.nameKey)
{
    // Connected sets both flags, notConnected only installed, notInstalled neither.
    const bool connected = o.state.status == AiStatus::connected;
    const bool installed = o.state.status != AiStatus::notInstalled;
    auto *tile = new ui::SoftTile(connected ? Hue::success : Hue::blue, o.icon,
                                  connected ? ui::ColorRef(&AppTheme::success) : ui::ColorRef(&AppTheme::primary));

    auto *name = (new AppText(Text::tr(o.nameKey), TextVariant::body))->setWeight(ui::TextWeight::semibold)->setMaxLines(1);
    auto *title = new ui::HRow({name, pillFor(o.state.status)}, 8, ui::CrossAxis::center);
    QList<QWidget *> lines{title};
    lines << (new AppText(Text::tr(o.descKey), TextVariant::body))->setMuted()->setSize(13);
    // The missing-Node warning shows only beside a Connect button: a connected tool or one that is
    // not installed leaves it out, even with the same note.
    if (o.state.note == QLatin1String("noNode") && installed && !connected)
        lines
            << (new AppText(Text::tr(QStringLiteral("connect.needsNode")), TextVariant::body))->setSize(12.5)->setColor(&AppTheme::warning);
    auto *texts = new ui::VCol(lines, 4);

    // Without an installed tool m_button stays null, and the hint takes the button's place.
    QWidget *action;
    if (installed) {
        m_button = new ui::AppButton(Text::tr(connected ? QStringLiteral("connect.disconnect") : QStringLiteral("connect.connect")),
                                     connected ? ui::ButtonVariant::secondary : ui::ButtonVariant::primary, ui::ButtonSize::sm, o.onToggle);
        m_button->setExpand(true)->setBusy(o.busy)->setDisabled(o.disabled);
        action = m_button;
    } else {
        action = (new AppText(Text::tr(QStringLiteral("connect.install")), TextVariant::body))
                     ->setMuted()
                     ->setSize(12.5)
                     ->setAlign(Qt::AlignRight);
    }
    action->setFixedWidth(kActionWidth);

    auto *row = new ui::HRow({tile, texts, action}, 14, ui::CrossAxis::center);
    // The texts take the spare width; the action keeps its fixed one.
    row->setFill(texts);
    setChild(row);
}

QString ClientCard::accessibleText() const { return i18n::tr(m_nameKey); }

} // namespace qm::connect
