/*
 * Shows an offered release as a small card and runs its installation. A watcher on the update
 * provider fills m_release, and m_progress tells whether an install is running; refresh() derives
 * every visible part from these two, so a change to either must be followed by a call to it. A
 * click starts the _update() coroutine, which asks first, then feeds the installer's progress back
 * through setProgress() to the bar and the caption. The bar paints itself and runs a timer only
 * while it is visible with an unknown amount.
 */
#include "desktop/update_card.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>

namespace qm {

namespace {
// The colour is taken by value, so the theme's own colour keeps its alpha.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}
} // namespace

// The card is created without a parent, so whoever places it has to take ownership.
UpdateCard *UpdateCard::forSidebar() { return new UpdateCard(QMargins(12, 0, 12, 8)); }

UpdateCard::UpdateCard(QMargins margin, QWidget *parent) : KitWidget(parent), m_margin(margin)
{
    setObjectName(QStringLiteral("UpdateCard"));
    auto *column = new QVBoxLayout(this);
    // The outer margin is part of the widget and stays unpainted; 12 px of padding come on top.
    // For the sidebar's (12, 0, 12, 8) the contents are inset by 24, 12, 24 and 20.
    column->setContentsMargins(m_margin + QMargins(12, 12, 12, 12));
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ui::IconView(ui::Icon("system_update"), 16, &AppTheme::primary));
    m_title = new ui::AppText(QString(), ui::TextVariant::label);
    m_title->setSize(12.5)->setWeight(ui::TextWeight::semibold);
    row->addWidget(m_title, 1);
    column->addLayout(row);
    column->addSpacing(8);

    m_button =
        new ui::AppButton(ui::Text::tr(QStringLiteral("desktop.update.button")), ui::ButtonVariant::accent, ui::ButtonSize::sm, [this] {
            // The coroutine gets its own copy of the release, so a later check that replaces or
            // clears m_release does not change what is being installed.
            if (m_release && !m_progress)
                async::detach(_update(*m_release), QStringLiteral("update"));
        });
    m_button->setExpand(true);
    column->addWidget(m_button);

    m_bar = new UpdateProgressBar;
    column->addWidget(m_bar);
    // refresh() finds this gap as the last item but one of the column (index 4 of 6). Adding or
    // removing items after it means changing that index too.
    column->addSpacing(6);
    m_downloading = new ui::AppText(QString(), ui::TextVariant::caption);
    m_downloading->setMuted();
    column->addWidget(m_downloading);

    auto *watcher = new state::Watcher(this);
    watcher->watch(updater::updateProvider, [this](const state::AsyncValue<std::optional<DesktopRelease>> &v) {
        // While the cell reloads it still holds the previous offer.
        m_release = v.hasValue() ? v.value() : std::nullopt;
        refresh();
    });
}

void UpdateCard::refresh()
{
    // With no offer the rest is skipped, since the title below reads m_release.
    setVisible(m_release.has_value());
    if (!m_release)
        return;
    m_title->setText(ui::Text::tr(QStringLiteral("desktop.update.title"), {{QStringLiteral("v"), m_release->version}}));
    // Presence counts, not the amount: 0.0 already means running and swaps the button for the bar.
    const bool running = m_progress.has_value();
    m_button->setVisible(!running);
    m_bar->setVisible(running);
    m_downloading->setVisible(running);
    if (running) {
        m_bar->setValue(*m_progress);
        // The percentage is rounded, not cut: 0.456 is shown as 46.
        const int percent = int(std::lround(*m_progress * 100));
        m_downloading->setText(ui::Text::tr(QStringLiteral("desktop.update.downloading"), {{QStringLiteral("p"), percent}}));
    }
    // The last spacing belongs to the progress rows.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        if (QSpacerItem *gap = column->itemAt(column->count() - 2)->spacerItem())
            gap->changeSize(0, running ? 6 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    updateGeometry();
}

void UpdateCard::setProgress(std::optional<double> progress)
{
    m_progress = progress;
    refresh();
}

QCoro::Task<> UpdateCard::_update(DesktopRelease release)
{
    // The card can be destroyed while the dialog or the download is awaited. This pointer then
    // turns null, and it is tested after each wait before a member is touched.
    QPointer<UpdateCard> self(this);
    const QString notes = release.notesFor(I18n::current());
    const QString confirm = i18n::tr(QStringLiteral("desktop.update.confirmText"));
    const QString message = notes.isEmpty() ? confirm : notes + QStringLiteral("\n\n") + confirm;
    const i18n::Params version{{QStringLiteral("v"), release.version}};
    const bool yes = co_await feedback::confirmDialog(this, i18n::tr(QStringLiteral("desktop.update.confirmTitle"), version), message,
                                                      i18n::tr(QStringLiteral("desktop.update.button")));
    if (!yes || !self)
        co_return;
    // Zero hides the button, which prevents a second start from it, and shows the moving stripe
    // until a first amount above zero arrives.
    setProgress(0.0);
    QString failure;
    try {
        // Not built inside the co_await: g++ 12 mishandles such temporaries.
        const std::function<void(double)> onProgress = [self](double p) {
            if (self)
                self->setProgress(p);
        };
        co_await updater::installUpdate(release, onProgress);
        co_return; // the app ends with the installer's start
    } catch (const UpdateError &e) {
        // The code becomes the end of a translation key: "checksum" reads
        // "desktop.update.errors.checksum". Each UpdateError code therefore needs a text of its
        // own.
        failure = e.code;
    } catch (...) {
        // This also takes the HTTP client's own error, which installUpdate() passes on unchanged.
        failure = QStringLiteral("download");
    }
    Toast::error(i18n::tr(QStringLiteral("desktop.update.errors.") + failure));
    // The error is shown even when the card is gone; if it still exists, clearing the progress
    // brings the button back for another try.
    if (self)
        self->setProgress(std::nullopt);
}

void UpdateCard::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-px outline on whole pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect().marginsRemoved(m_margin)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(t.primary, 0.35), 1));
    p.setBrush(withAlpha(t.primary, t.isDark ? 0.10 : 0.07));
    p.drawRoundedRect(box, 10, 10);
}

UpdateProgressBar::UpdateProgressBar(QWidget *parent) : KitWidget(parent)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UpdateProgressBar::setValue(double value)
{
    // Negative amounts become 0 and so count as unknown; amounts above 1 fill the whole track.
    m_value = std::clamp(value, 0.0, 1.0);
    updateTimer();
    update();
}

void UpdateProgressBar::updateTimer()
{
    // Called on each change of value or visibility, this starts the timer at most once and stops
    // it when the stripe is hidden or a real amount is known. The start time is taken anew, so the
    // stripe enters from the left each time.
    const bool moving = isIndeterminate() && isVisible();
    if (moving && !m_timer) {
        m_startMs = QDateTime::currentMSecsSinceEpoch();
        m_timer = startTimer(16);
    } else if (!moving && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void UpdateProgressBar::showEvent(QShowEvent *) { updateTimer(); }
void UpdateProgressBar::hideEvent(QHideEvent *) { updateTimer(); }

void UpdateProgressBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        update();
}

void UpdateProgressBar::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(rect());
    QPainterPath clip;
    clip.addRoundedRect(all, 2, 2);
    p.setClipPath(clip);
    p.fillRect(all, withAlpha(t.primary, 0.2));
    QRectF fill;
    if (isIndeterminate()) {
        // A stripe of a third of the width crossing the track every 1.5 s.
        const qreal phase = std::fmod(qreal(QDateTime::currentMSecsSinceEpoch() - m_startMs) / 1500.0, 1.0);
        const qreal w = all.width() / 3;
        // The stripe starts just outside the left edge and ends just outside the right one, so the
        // jump back is not seen. On a 90-px track it is 30 px wide: after 750 ms the phase is 0.5
        // and its left edge is at -30 + 0.5 * 120 = 30.
        fill = QRectF(all.left() - w + phase * (all.width() + w), all.top(), w, all.height());
    } else {
        fill = QRectF(all.left(), all.top(), all.width() * m_value, all.height());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(t.primary);
    p.drawRoundedRect(fill, 2, 2);
}

} // namespace qm
