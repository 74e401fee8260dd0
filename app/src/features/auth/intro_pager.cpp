/*
 * Shows pages side by side at a fractional position m_pos, where 1.5 is halfway between the second
 * and third page. Drags, wheel turns, focus changes and animations end in setPosition(), which
 * clamps the value, lays the pages out and signals when the nearest page changes. A drag moves the
 * position directly, and its release hands over to settle(), which picks a page and animates to
 * it. IntroPage adds the keyboard side: an arrow key focuses a sibling page, and the pager's event
 * filter answers that focus by scrolling to it.
 */
#include "features/auth/intro_pager.h"
#include "core/i18n.h"
#include "ui/focus_ring.h"
#include <QDateTime>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace qm::auth {

namespace {
// A drag this far (in pixels) is a swipe, not a click on the page.
constexpr qreal kDragSlop = 6;
// A flick this fast (pages per second) turns the page even when it moved less than half.
constexpr qreal kFlick = 0.8;
} // namespace

IntroPager::IntroPager(const QList<QWidget *> &pages, QWidget *parent)
    : QWidget(parent), m_pages(pages), m_anim(new QVariantAnimation(this))
{
    for (QWidget *p : m_pages) {
        p->setParent(this); // presses on the pages' texts reach the pager unhandled
        p->installEventFilter(this);
    }
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPosition(v.toReal()); });
}

bool IntroPager::eventFilter(QObject *watched, QEvent *event)
{
    // A page that takes the keyboard focus is brought into view.
    if (event->type() == QEvent::FocusIn) {
        const int i = int(m_pages.indexOf(static_cast<QWidget *>(watched)));
        if (i >= 0 && i != int(std::lround(m_pos)))
            animateTo(i);
    }
    return QWidget::eventFilter(watched, event);
}

void IntroPager::setPosition(qreal pos)
{
    // The inner max keeps the range valid with no pages, where count() - 1 would be -1 and below
    // the lower bound.
    m_pos = std::clamp<qreal>(pos, 0, std::max(0, count() - 1));
    place();
    const int nearest = int(std::lround(m_pos));
    if (nearest != m_current) {
        m_current = nearest;
        Q_EMIT pageChanged(nearest);
    }
}

void IntroPager::place()
{
    const int w = width();
    // At position 0.25 and a width of 400, page 0 lies at x = -100 and page 1 at 300.
    for (int i = 0; i < count(); ++i)
        m_pages[i]->setGeometry(int(std::round((i - m_pos) * w)), 0, w, height());
}

void IntroPager::animateTo(int page, int durationMs)
{
    page = std::clamp(page, 0, std::max(0, count() - 1));
    m_anim->stop();
    m_anim->setDuration(durationMs);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // Starts from where the pages stand now, so a turn that interrupts another one does not jump.
    m_anim->setStartValue(m_pos);
    m_anim->setEndValue(qreal(page));
    m_anim->start();
}

void IntroPager::jumpTo(int page)
{
    m_anim->stop();
    setPosition(page);
}

void IntroPager::resizeEvent(QResizeEvent *) { place(); }

void IntroPager::settle(qreal velocity)
{
    int target = int(std::lround(m_pos));
    // At 1.2 a flick of 1 page per second goes on to page 2 and one of -1 goes back to page 1;
    // slower releases round to the nearest, here 1.
    if (std::abs(velocity) > kFlick)
        target = velocity > 0 ? int(std::ceil(m_pos)) : int(std::floor(m_pos));
    animateTo(target, 300);
}

void IntroPager::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_anim->stop();
    m_pressAt = e->globalPosition();
    m_pressPos = m_pos;
    m_lastX = e->globalPosition().x();
    m_lastT = QDateTime::currentMSecsSinceEpoch();
    m_velocity = 0;
    m_dragging = false;
}

void IntroPager::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton) || width() <= 0)
        return;
    const qreal dx = e->globalPosition().x() - m_pressAt.x();
    if (!m_dragging && std::abs(dx) < kDragSlop)
        return;
    m_dragging = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Dragging left moves on, hence the minus sign: 8 pixels left in 10 ms at a width of 400 is 2
    // pages per second. Equal timestamps are skipped, as they would divide by zero.
    if (now > m_lastT)
        m_velocity = -(e->globalPosition().x() - m_lastX) / width() * 1000.0 / double(now - m_lastT);
    m_lastX = e->globalPosition().x();
    m_lastT = now;
    setPosition(m_pressPos - dx / width());
}

void IntroPager::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (m_dragging)
        settle(m_velocity);
    m_dragging = false;
}

void IntroPager::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    // Mainly vertical scrolling is left for a parent to handle, and while a turn runs further
    // wheel steps are ignored so that one gesture does not run through several pages.
    if (std::abs(d.x()) <= std::abs(d.y()) || m_anim->state() == QAbstractAnimation::Running) {
        e->ignore();
        return;
    }
    // May ask for page -1 or one past the end, which animateTo() clamps.
    animateTo(m_current + (d.x() < 0 ? 1 : -1));
    e->accept();
}

IntroPage::IntroPage(QWidget *content, std::function<QString()> title, int index, int count, QWidget *parent)
    : KitWidget(parent), m_title(std::move(title)), m_index(index), m_count(count)
{
    setObjectName(QStringLiteral("welcome.page.%1").arg(index));
    setFocusPolicy(Qt::TabFocus);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4); // room for the focus ring round the content
    l->addWidget(content);
    // The content gives up the focus so that Tab stops at the page itself.
    content->setFocusPolicy(Qt::NoFocus);
    describe();
}

void IntroPage::describe()
{
    setAccessibleDescription(
        i18n::tr(QStringLiteral("welcome.pageOf"), {{QStringLiteral("n"), m_index + 1}, {QStringLiteral("count"), m_count}}));
}

void IntroPage::languageChanged()
{
    describe();
    notifyAccessibleText();
}

void IntroPage::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    ui::paintFocusRing(&p, rect(), 16, ui::focusRingColor(th()));
}

void IntroPage::keyPressEvent(QKeyEvent *e)
{
    const int step = e->key() == Qt::Key_Right ? 1 : e->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0 || !parentWidget()) {
        KitWidget::keyPressEvent(e);
        return;
    }
    // Looks for the neighbour among the parent's direct children; at either end none matches and
    // the key does nothing.
    for (auto *sibling : parentWidget()->findChildren<IntroPage *>(Qt::FindDirectChildrenOnly)) {
        if (sibling->index() == m_index + step) {
            sibling->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace qm::auth
