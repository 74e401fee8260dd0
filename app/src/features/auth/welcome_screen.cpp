/*
 * Builds the welcome page: a brand row, an emblem, a pager with the intro texts, a row of dots and
 * the two buttons that open sign-in and registration. A tapped dot only asks the pager to move;
 * the pager reports its page, and that report sets m_index and starts the dots' animation. The
 * emblem is the flexible part of the column: fitOrb() derives its size from the window's width
 * and, once the page is visible, from the height the rest leaves. It runs at construction, on show
 * and on each resize.
 */
#include "features/auth/welcome_screen.h"
#include "core/env.h"
#include "core/i18n.h"
#include "features/auth/auth_parts.h"
#include "features/auth/intro_pager.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/orb.h"
#include "ui/brand/pills.h"
#include "ui/first_frame.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/scroll_bar.h"
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qm {

namespace {

constexpr qreal kSmallestOrb = 96;

// An entry makes one page and one dot. The id also forms the translation keys, so "monitor" needs
// "welcome.monitor.title" and "welcome.monitor.text".
struct Intro {
    const char *id;
    const char *eyebrow;
};
// The eyebrows are fixed texts (U+00B7 between the words), not translated.
const Intro kIntros[] = {
    {"monitor", "SEO \u00B7 CRAWL \u00B7 RANK"},
    {"approve", "AI CONTENT \u00B7 TASKS"},
    {"alerts", "PUSH \u00B7 UPTIME \u00B7 LEADS"},
};

QWidget *introPage(const Intro &intro)
{
    const QString id = QString::fromLatin1(intro.id);
    // Read as UTF-8 because the eyebrow contains U+00B7; the ids are plain ASCII, for which
    // Latin-1 is enough.
    auto *badge = new ui::AppBadge(QString::fromUtf8(intro.eyebrow), Tone::cyan, true);
    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("welcome.") + id + QStringLiteral(".title")), ui::TextVariant::hero);
    title->setAlign(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("welcome.title.") + id);
    auto *text = new ui::AppText(ui::Text::tr(QStringLiteral("welcome.") + id + QStringLiteral(".text")), ui::TextVariant::body);
    text->setMuted()->setSize(15)->setAlign(Qt::AlignHCenter);
    text->setMaximumWidth(320);
    auto *textRow = new QWidget;
    auto *tr = new QHBoxLayout(textRow);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->addStretch(1);
    // The large stretch gives the text nearly the whole row until it reaches its maximum of 320;
    // beyond that the two outer stretches share the rest and keep it centred.
    tr->addWidget(text, 100);
    tr->addStretch(1);

    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(24, 0, 24, 0);
    col->setSpacing(14);
    col->addStretch(1);
    col->addWidget(badge, 0, Qt::AlignHCenter);
    col->addWidget(title);
    col->addWidget(new ui::Underline(64), 0, Qt::AlignHCenter);
    col->addWidget(textRow);
    col->addStretch(1);

    // Each page scrolls on its own when the window is too low for it.
    auto *scroll = new QScrollArea;
    ui::KitScrollBar::dress(scroll);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    // This has to follow setWidget(), which turns the automatic background fill on.
    column->setAutoFillBackground(false); // the page's own background shows through
    return scroll;
}

} // namespace

// m_t holds how far each dot is selected, from 0 to 1, and m_from holds the same values at the
// start of the running change. Dot 0 starts at 1, so the row is right before the first
// setCurrent().
PageDots::PageDots(int count, std::function<void(int)> onTap, QWidget *parent)
    : KitWidget(parent), m_count(count), m_onTap(std::move(onTap)), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("welcome.dots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < count; ++i)
        m_t << (i == 0 ? 1.0 : 0.0);
    m_from = m_t;
    m_anim->setDuration(200);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal k = v.toReal();
        for (int i = 0; i < m_count; ++i) {
            // Each dot moves in a straight line from m_from to its target. The values add up to 1
            // before and after, so they do so in between, and the row keeps its total width while
            // the dots change.
            const qreal target = i == m_current ? 1.0 : 0.0;
            m_t[i] = m_from[i] + (target - m_from[i]) * k;
        }
        update();
    });
}

void PageDots::setCurrent(int index)
{
    // A repeated report of the same page must not restart the animation, and an index outside the
    // row is ignored.
    if (index == m_current || index < 0 || index >= m_count)
        return;
    m_current = index;
    // Starting from the values now shown avoids a jump when a change interrupts another. Halfway
    // from dot 0 to dot 1 the values are 0.5, 0.5, 0; a change to dot 2 goes on from there.
    m_from = m_t;
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    m_anim->stop();
    m_anim->start();
    notifyAccessibleText();
}

// A dot is 8 wide at rest and 22 when fully selected.
qreal PageDots::dotWidth(int index) const { return 8 + 14 * m_t.value(index); }

QRectF PageDots::dotRect(int index) const
{
    qreal x = 0;
    for (int i = 0; i < index; ++i)
        x += dotWidth(i) + 6;
    // The dots before this one give x, with gaps of 6. The subtracted sum is the full row width,
    // the same as in sizeHint(): for three dots 24 + 14 + 12 = 50. It centres the row if the
    // widget is wider than that.
    return {x + (width() - (8 * m_count + 14 + 6 * (m_count - 1))) / 2.0, (height() - 8) / 2.0, dotWidth(index), 8};
}

QSize PageDots::sizeHint() const { return {8 * m_count + 14 + 6 * (m_count - 1), 16}; }

QString PageDots::accessibleText() const { return QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_count); }

void PageDots::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        const qreal k = m_t[i];
        // Mixes the border and accent colours channel by channel, alpha included, so the colour
        // changes in step with the width.
        const QColor c = QColor::fromRgbF(
            t.border.redF() + (t.accent.redF() - t.border.redF()) * k, t.border.greenF() + (t.accent.greenF() - t.border.greenF()) * k,
            t.border.blueF() + (t.accent.blueF() - t.border.blueF()) * k, t.border.alphaF() + (t.accent.alphaF() - t.border.alphaF()) * k);
        p.setBrush(c);
        p.drawRoundedRect(dotRect(i), 4, 4);
    }
}

int PageDots::dotAt(const QPointF &pos) const
{
    // Each target is widened by half the gap, so neighbours meet without a dead zone. With dot 0
    // of three selected, its target spans -3 to 25 and the next one 25 to 39; on the shared edge
    // the lower index wins.
    for (int i = 0; i < m_count; ++i)
        if (dotRect(i).adjusted(-3, -4, 3, 4).contains(pos))
            return i;
    return -1;
}

void PageDots::mousePressEvent(QMouseEvent *e) { m_press.press(e, dotAt(e->position())); }

void PageDots::mouseReleaseEvent(QMouseEvent *e)
{
    const int dot = dotAt(e->position());
    // The dot is looked up anew at the release point, with the widths of that moment. The callback
    // may be empty, and the dots do not move here.
    if (m_press.release(e, dot) && m_onTap)
        m_onTap(dot);
}

WelcomeScreen::WelcomeScreen(QWidget *parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(0);

    auto *top = auth::edgeRow(new ui::BrandRow(34), screens::languagePill());
    top->layout()->setContentsMargins(24, 20, 24, 0);
    col->addWidget(top);

    m_orbBox = new QWidget;
    auto *orbRow = new QHBoxLayout(m_orbBox);
    orbRow->setContentsMargins(0, 12, 0, 0);
    // The emblem shrinks to the room (fitOrb), so it does not hold the window's height up.
    m_orbBox->setMinimumHeight(int(kSmallestOrb) + 12);
    col->addWidget(m_orbBox);

    QList<QWidget *> pages;
    const int count = int(std::size(kIntros));
    for (int i = 0; i < count; ++i) {
        const QString titleKey = QStringLiteral("welcome.") + QString::fromLatin1(kIntros[i].id) + QStringLiteral(".title");
        // The key is captured by value because the function outlives this loop pass, and the title
        // is translated at each call.
        pages << new auth::IntroPage(
            introPage(kIntros[i]), [titleKey] { return i18n::tr(titleKey); }, i, count);
    }
    m_pager = new auth::IntroPager(pages);
    m_pager->setObjectName(QStringLiteral("welcome.pager"));
    m_pager->setMinimumHeight(200);
    col->addWidget(m_pager, 1);

    m_dots = new PageDots(int(pages.size()), [this](int i) { m_pager->animateTo(i, 300); });
    col->addWidget(m_dots, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    // The dots follow what the pager reports, not the tap.
    connect(m_pager, &auth::IntroPager::pageChanged, this, [this](int page) {
        m_index = page;
        m_dots->setCurrent(page);
    });

    m_signIn = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.signIn")), ui::ButtonVariant::accent, ui::ButtonSize::lg,
                                 [this] { screens::open(this, QStringLiteral("/login")); });
    m_signIn->setTrailingIcon(ui::Icon("arrow_forward"))->setExpand(true);
    m_signIn->setObjectName(QStringLiteral("welcome.signIn"));
    m_register = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.createAccount")), ui::ButtonVariant::aurora, ui::ButtonSize::lg,
                                   [this] { screens::open(this, QStringLiteral("/register")); });
    m_register->setExpand(true);
    m_register->setObjectName(QStringLiteral("welcome.register"));
    auto *footer = new ui::AppText(QStringLiteral("Tovrane \u00B7 ") + Env::serviceHost(), ui::TextVariant::mono);
    footer->setColor(&AppTheme::textFaint)->setAlign(Qt::AlignHCenter);
    auto *actions = auth::centredColumn({m_signIn, m_register, footer}, 12);
    actions->layout()->setContentsMargins(24, 0, 24, 0);
    col->addWidget(actions);
    fitOrb();
    ui::logFirstFrameOnScreen(this, "[welcome] first frame on screen");
}

// Gives 216 for a window 360 wide; from 400 on it stays at 240.
qreal WelcomeScreen::orbSizeFor(int windowWidth) { return std::min(0.6 * windowWidth, 240.0); }

void WelcomeScreen::fitOrb()
{
    const QWidget *win = window();
    qreal size = orbSizeFor(win && win != this ? win->width() : width());
    // A low window gives the emblem what the texts and buttons leave, so that it is never cut.
    if (isVisible()) {
        // The height all other parts need at least, margins included. It does not depend on the
        // current emblem, because the box counts with its fixed minimum.
        const int others = layout()->minimumSize().height() - m_orbBox->minimumHeight();
        const int margin = m_orbBox->layout()->contentsMargins().top();
        // With 400 for the others, a height of 560 leaves 560 - 400 - 12 = 148, which limits an
        // emblem of 216. A height of 480 leaves 68, which is raised to 96.
        size = std::max(kSmallestOrb, std::min(size, qreal(height() - others - margin)));
    }
    // Most of the work is skipped when the size stays the same, as when only the width of an
    // already wide window changes.
    if (m_orb && size == m_orbSize)
        return;
    m_orbSize = size;
    // The size is given to the constructor, so a new size means a new widget. Deleting the old one
    // also takes it out of the row's layout.
    delete m_orb;
    m_orb = new ui::Orb(size);
    m_orb->setObjectName(QStringLiteral("welcome.orb"));
    static_cast<QHBoxLayout *>(m_orbBox->layout())->addWidget(m_orb, 0, Qt::AlignHCenter);
}

void WelcomeScreen::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    fitOrb();
}

void WelcomeScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kit().pageBg);
}

void WelcomeScreen::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    // The size from the constructor ignored the height, as the page was not yet visible; now it
    // can be taken into account.
    fitOrb();
}

} // namespace qm
