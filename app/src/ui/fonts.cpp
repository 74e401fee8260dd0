#include "ui/fonts.h"
#include "core/logging.h"
#include "ui/assets.h"
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace qm::ui::fonts {

namespace {
struct State {
    bool loaded = false;
    bool triedDefault = false;
    QString mono = QStringLiteral("Geist Mono");
};
State &state()
{
    static State s;
    return s;
}

const char *const kFiles[] = {
    "Geist-Regular.ttf", "Geist-Medium.ttf", "Geist-SemiBold.ttf", "Geist-Bold.ttf", "Geist-Black.ttf",
    "Geist-Italic.ttf", "Geist-BoldItalic.ttf", "GeistMono-Regular.ttf", "GeistMono-Medium.ttf",
    "GeistMono-SemiBold.ttf", "GeistMono-Bold.ttf", "MaterialIcons-Regular.ttf",
    "MaterialIconsOutlined-Regular.ttf",
};

QFont::Weight qtWeight(int css)
{
    return static_cast<QFont::Weight>(std::clamp(css, 100, 900));
}
} // namespace

bool load(const QString &assetsDir)
{
    State &s = state();
    if (s.loaded)
        return true;
    if (assetsDir.isEmpty()) {
        // The program's own folder is tried once; a failure is logged once.
        if (s.triedDefault || assets::path(QString()) == QLatin1String("/"))
            return false;
        s.triedDefault = true;
    }
    const QString dir = (assetsDir.isEmpty() ? assets::path(QStringLiteral("fonts")) : assetsDir + QStringLiteral("/fonts")) + QLatin1Char('/');
    bool ok = true;
    for (const char *name : kFiles) {
        const QString path = dir + QLatin1String(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            logging::warning(lcUi()) << "[ui] font not loaded:" << path;
            ok = false;
            continue;
        }
        if (QByteArray(name).startsWith("GeistMono-Medium")) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                s.mono = families.first();
        }
    }
    s.loaded = ok;
    return ok;
}

bool loaded() { return state().loaded; }

QString sansFamily() { return QStringLiteral("Geist"); }
QString monoFamily() { return state().mono; }
QString iconFamily(bool outlined)
{
    return outlined ? QStringLiteral("Material Icons Outlined") : QStringLiteral("Material Icons");
}

QFont font(const QString &family, qreal px, int cssWeight, qreal letterSpacing, bool italic)
{
    QFont f(family);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    const qreal rounded = std::round(px);
    if (std::abs(px - rounded) < 0.01) {
        f.setPixelSize(int(rounded));
    } else {
        // No fractional pixel size in QFont: go through points at the screen's logical dpi.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        f.setPointSizeF(px * 72.0 / dpi);
    }
    f.setWeight(qtWeight(cssWeight));
    f.setItalic(italic);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setKerning(true);
    return f;
}

QFont sans(qreal px, TextWeight weight, qreal letterSpacing)
{
    return font(sansFamily(), px, cssWeight(weight), letterSpacing);
}

} // namespace qm::ui::fonts
