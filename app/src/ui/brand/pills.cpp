/*
 * Paints two pill controls and runs the sheet on which a language is picked. A press on the
 * language pill opens that sheet, and a tapped row starts a detached coroutine that switches the
 * language, tells the callback and then closes the sheet. The organisation pill instead keeps a
 * name and a count from its owner, and sync() derives visibility, cursor and focus from them, so a
 * change has to go through setOrg. Both pills send mouse and keyboard activation through
 * accessiblePress, and their size hints and painting share fonts and measures that have to stay in
 * step.
 */
#include "ui/brand/pills.h"
#include "core/async.h"
#include "core/i18n.h"
#include "ui/feedback/dialogs.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/language.h"
#include "ui/layout/app_list_item.h"
#include "ui/metrics.h"
#include "ui/primitives/rows.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace qm::ui {

namespace {

AppLocale currentLocale()
{
    const QString code = I18n::current();
    for (const AppLocale &l : i18n::locales())
        if (l.code == code)
            return l;
    // An unlisted code falls back to the first locale, and value(0) yields a default-constructed
    // one if the list is empty.
    return i18n::locales().value(0);
}

// The parameters are taken by value so the coroutine frame owns them: a language change rebuilds
// the list and deletes the row that started this.
QCoro::Task<> pickLanguage(QPointer<AppSheet> sheet, QString code, LanguageChosen onChosen)
{
    co_await brand::chooseLanguage(code, std::move(onChosen));
    // The sheet may have been destroyed while the switch was awaited, so the guarded pointer is
    // tested only now.
    if (sheet)
        sheet->close(QVariant());
}

// The sheet's body: one row per language; the current one carries a check.
class LanguageList : public QWidget {
public:
    LanguageList(AppSheet &sheet, LanguageChosen onChosen) : m_sheet(&sheet), m_onChosen(std::move(onChosen))
    {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        rebuild();
    }

protected:
    // Rebuilding the rows moves the check to the new language if the sheet is still open.
    void changeEvent(QEvent *e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::LanguageChange)
            rebuild();
    }

private:
    void rebuild()
    {
        // The cast holds because the constructor installs this layout before it first calls
        // rebuild().
        auto *col = static_cast<QVBoxLayout *>(layout());
        while (QLayoutItem *item = col->takeAt(0)) {
            // Deletion is deferred because a rebuild can be set off by a tap on one of these rows,
            // whose handler may still be running.
            if (item->widget())
                item->widget()->deleteLater();
            // takeAt() hands over the layout item, and deleting it leaves the widget alone.
            delete item;
        }
        const QString current = I18n::current();
        for (const AppLocale &l : i18n::locales()) {
            const QString code = l.code;
            QPointer<AppSheet> sheet = m_sheet;
            // The tap handler captures copies instead of this list, and detaching lets the switch
            // go on after the handler returns.
            AppListItem::Options o{
                .title = l.flag + QStringLiteral("  ") + l.name,
                .hue = Hue::cyan,
                .trailing = l.code == current ? new IconView(Icon("check"), 20, &AppTheme::accent) : nullptr,
                .onTap = [sheet, code,
                          onChosen = m_onChosen] { async::detach(pickLanguage(sheet, code, onChosen), QStringLiteral("i18n")); },
                .chevron = false};
            auto *row = new AppListItem(o);
            row->setObjectName(QStringLiteral("lang-") + l.code);
            col->addWidget(row);
        }
    }

    QPointer<AppSheet> m_sheet;
    LanguageChosen m_onChosen;
};

// Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
QFont captionFont() { return fonts::sans(11, TextWeight::regular); }
QFont orgFont() { return fonts::sans(11, TextWeight::semibold); }

} // namespace

namespace brand {

QCoro::Task<> chooseLanguage(QString code, LanguageChosen onChosen)
{
    if (LocaleController *c = followedLocale()) {
        // On this path the controller is left to do the whole switch; the explicit announcement
        // belongs to the other branch.
        co_await c->set(code);
    } else {
        co_await I18n::use(code);
        // Announced after the await, so that listeners which read the current language find the
        // new one.
        announceLanguageChange();
    }
    // Runs after the switch has finished, and not at all if the switch throws. The test matters
    // because calling an empty std::function throws.
    if (onChosen)
        onChosen(code);
}

QCoro::Task<> showLanguageSheet(QWidget *context, LanguageChosen onChosen)
{
    // The factory is a local of the coroutine, so it stays alive until the sheet's await
    // completes.
    const std::function body = [onChosen](AppSheet &sheet) -> QWidget * { return new LanguageList(sheet, onChosen); };
    co_await feedback::showAppSheet(context, i18n::tr(QString::fromLatin1("settings.language")), body);
}

} // namespace brand

// ---- LanguagePill

LanguagePill::LanguagePill(LanguageChosen onChosen, QWidget *parent) : KitWidget(parent), m_onChosen(std::move(onChosen))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed policy the layout gives the pill exactly its sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LanguagePill::shownText() const
{
    const AppLocale l = currentLocale();
    return l.flag + QLatin1Char(' ') + l.code.toUpper();
}

QSize LanguagePill::sizeHint() const
{
    const QFontMetricsF fm(captionFont());
    // Padding, text, gap, arrow and padding, in the order paintEvent() lays them out; a change
    // here needs the same change there.
    const qreal w = 10 + fm.horizontalAdvance(shownText()) + 6 + 14 + 10;
    // The text line is 11 * 1.4 = 15.4, more than the arrow's 14, so h is 27.4. Rounded up to 28,
    // plus 2 for the outline, the pill is 30 high.
    const qreal h = 6 + std::max<qreal>(11 * 1.4, 14) + 6;
    return {int(std::ceil(w)) + 2, int(std::ceil(h)) + 2};
}

void LanguagePill::languageChanged()
{
    // The new code or flag may have another width, so the layout has to ask for the size again.
    updateGeometry();
    notifyAccessibleText();
}

// An event handler cannot await, so the sheet's coroutine is detached.
void LanguagePill::accessiblePress() { async::detach(brand::showLanguageSheet(this, m_onChosen), QStringLiteral("i18n")); }

void LanguagePill::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void LanguagePill::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

void LanguagePill::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}

void LanguagePill::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on pixel centres and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (hasFocus())
        paintFocusRing(&p, rect(), height() / 2.0, focusRingColor(t));
    const QFont f = captionFont();
    const QFontMetricsF fm(f);
    const qreal cy = height() / 2.0;
    p.setFont(f);
    p.setPen(t.text);
    const QString text = shownText();
    // 11 is the outline's 1 plus the padding of 10. The y is a baseline: at height 30 with ascent
    // 10 and descent 4, it is 15 - 7 + 10 = 18.
    p.drawText(QPointF(11, cy - (fm.ascent() + fm.descent()) / 2 + fm.ascent()), text);
    const qreal x = 11 + fm.horizontalAdvance(text) + 6;
    paintIcon(&p, QRectF(x, cy - 7, 14, 14), Icon("keyboard_arrow_down"), 14, t.textMuted);
}

// ---- OrgPill

OrgPill::OrgPill(QWidget *parent) : KitWidget(parent)
{
    // The pill may shrink below its size hint, down to minimumSizeHint(), and the name is then
    // elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    sync();
}

void OrgPill::setOrg(std::optional<QString> name, qsizetype count)
{
    // No current organisation and one with an empty name compare as different, so a change between
    // them still syncs.
    if (name == m_name && count == m_count)
        return;
    m_name = std::move(name);
    m_count = count;
    sync();
}

// Without a name the pill still says what it stands for.
QString OrgPill::accessibleText() const
{
    if (!hasOrg())
        return {};
    const QString name = orgName();
    return name.isEmpty() ? i18n::tr(QStringLiteral("org.title")) : name;
}

// Called after the name or count changes. The constructor's call hides the pill explicitly; if a
// name arrives before a parent does, that mark is cleared so the pill can appear with its parent.
void OrgPill::sync()
{
    setCursor(canSwitch() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(canSwitch() ? Qt::StrongFocus : Qt::NoFocus);
    // Nothing drawn without an organisation: nothing for assistive technology either. A pill
    // not yet placed shows with the page it goes into; shown now, it would be a window.
    if (parentWidget() || !hasOrg())
        setVisible(hasOrg());
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    updateGeometry();
    update();
    notifyAccessibleText();
}

QSize OrgPill::sizeHint() const
{
    if (!hasOrg())
        return {0, 0};
    const metrics::OrgPillMetrics &m = metrics::orgPill;
    const QFontMetricsF fm(orgFont());
    const qreal w = m.padX + m.icon + m.gap + fm.horizontalAdvance(orgName()) + m.padX + arrowWidth();
    const qreal h = m.padY + std::max<qreal>(m.textLine, m.arrow) + m.padY;
    // A long name stops growing the pill at maxWidth; paintEvent() elides what no longer fits.
    return {int(std::ceil(std::min<qreal>(w + 2, m.maxWidth))), int(std::ceil(h)) + 2};
}

// The arrow and the gap before it, while there is another organisation to switch to.
int OrgPill::arrowWidth() const { return canSwitch() ? metrics::orgPill.gap + metrics::orgPill.arrow : 0; }

QSize OrgPill::minimumSizeHint() const
{
    if (!hasOrg())
        return {0, 0};
    const metrics::OrgPillMetrics &m = metrics::orgPill;
    // Keeps leastName pixels for the name, so a squeezed pill still shows its icon and, if there
    // is one, the arrow.
    return {m.padX + m.icon + m.gap + m.leastName + m.padX + arrowWidth(), sizeHint().height()};
}

void OrgPill::accessiblePress()
{
    // Checked here too, since assistive technology can call this directly and the owner may have
    // set no handler.
    if (canSwitch() && m_onSwitch)
        m_onSwitch();
}

void OrgPill::mousePressEvent(QMouseEvent *e) { m_press.press(e, canSwitch()); }

void OrgPill::mouseReleaseEvent(QMouseEvent *e)
{
    // The tracker gets the release first, whatever the count. canSwitch() is asked again because
    // setOrg may have run between press and release.
    if (m_press.release(e, rect().contains(e->position().toPoint())) && canSwitch())
        accessiblePress();
}

void OrgPill::keyPressEvent(QKeyEvent *e)
{
    // While there is nothing to switch to, even Space and Enter go to the base class.
    if (canSwitch() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}

void OrgPill::paintEvent(QPaintEvent *)
{
    if (!hasOrg())
        return;
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.border, 1));
    p.setBrush(kit().pillFill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (hasFocus())
        paintFocusRing(&p, rect(), height() / 2.0, focusRingColor(t));
    const metrics::OrgPillMetrics &m = metrics::orgPill;
    const qreal cy = height() / 2.0;
    qreal x = m.padX;
    paintIcon(&p, QRectF(x, cy - m.icon / 2.0, m.icon, m.icon), Icon::outline("business"), m.icon, t.cyan);
    x += m.icon + m.gap;
    const QFont f = orgFont();
    const QFontMetricsF fm(f);
    // The name gets what is left: with a width of 100, x at 30, padX 10 and an arrow width of 20,
    // that is 40. The floor of 0 covers a widget narrower than its fixed parts.
    const QString name = fm.elidedText(orgName(), Qt::ElideRight, std::max<qreal>(0, width() - x - m.padX - arrowWidth()));
    p.setFont(f);
    p.setPen(t.text);
    p.drawText(QPointF(x, cy - (fm.ascent() + fm.descent()) / 2 + fm.ascent()), name);
    // Placed from the right edge, not after the name, so it stays put when the name is elided.
    if (canSwitch())
        paintIcon(&p, QRectF(width() - m.padX - m.arrow, cy - m.arrow / 2.0, m.arrow, m.arrow), Icon("keyboard_arrow_down"), m.arrow,
                  t.textMuted);
}

} // namespace qm::ui
