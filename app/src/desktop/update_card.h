#pragma once
#include "desktop/updater.h"
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QMargins>
#include <optional>

namespace qm {

namespace ui {
class AppButton;
class AppText;
} // namespace ui

class UpdateProgressBar;

// Offers the newer release that the update check found: a card with the version, and a
// button that asks first (with the release notes) and then downloads and installs it,
// showing the progress. Without an offered release it is hidden and takes no room.
class UpdateCard : public ui::KitWidget {
    Q_OBJECT
public:
    explicit UpdateCard(QMargins margin = {}, QWidget *parent = nullptr);

    const std::optional<DesktopRelease> &release() const { return m_release; }
    // None while idle; 0..1 while an install runs.
    std::optional<double> progress() const { return m_progress; }
    ui::AppButton *button() const { return m_button; }
    ui::AppText *title() const { return m_title; }
    ui::AppText *downloading() const { return m_downloading; }
    UpdateProgressBar *progressBar() const { return m_bar; }

    // The sidebar's card, with the sidebar's margin (for the desktop frame's slot).
    static UpdateCard *forSidebar();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _update(DesktopRelease release);
    void setProgress(std::optional<double> progress);
    void refresh();

    QMargins m_margin;
    std::optional<DesktopRelease> m_release;
    std::optional<double> m_progress;
    ui::AppText *m_title = nullptr;
    ui::AppButton *m_button = nullptr;
    UpdateProgressBar *m_bar = nullptr;
    ui::AppText *m_downloading = nullptr;
};

// A 4-px rounded bar: the fraction, or a moving stripe while the amount is unknown (0).
class UpdateProgressBar : public ui::KitWidget {
    Q_OBJECT
public:
    explicit UpdateProgressBar(QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    bool isIndeterminate() const { return m_value <= 0; }
    QSize sizeHint() const override { return {100, 4}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void updateTimer();
    double m_value = 0;
    int m_timer = 0;
    qint64 m_startMs = 0;
};

} // namespace qm
