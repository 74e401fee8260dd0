#pragma once
// Shared set-up of the kit's widget tests: the fonts from the source tree and a themed root.
#include "core/theme.h"
#include "ui/fonts.h"
#include <QImage>
#include <QWidget>
#include <memory>

namespace kittest {

inline void loadFonts()
{
    static const bool ok = qm::ui::fonts::load(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets");
    Q_UNUSED(ok);
}

// A top-level widget carrying a theme host in the given mode, without the blend.
struct ThemedRoot {
    explicit ThemedRoot(qm::AppThemeMode mode = qm::AppThemeMode::dark, QSize size = {480, 640}) : widget(std::make_unique<QWidget>())
    {
        loadFonts();
        host = new qm::ThemeHost(widget.get(), mode);
        host->setBlendDuration(0);
        widget->resize(size);
    }
    std::unique_ptr<QWidget> widget;
    qm::ThemeHost *host;
};

inline QColor pixel(QWidget *w, QPoint at)
{
    const QImage img = w->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    return img.pixelColor(QPoint(int(at.x() * dpr), int(at.y() * dpr)));
}

} // namespace kittest
