/*
 * Registers the bundled font files once and builds the fonts the interface asks for. Registration
 * runs either directly in load() or earlier on a worker thread started by preload(), whose result
 * load() then collects. The worker only returns a value; the shared state is written by the
 * functions that start or collect the work, without a lock, so these belong on one thread. The
 * font builders use family names and do not trigger loading themselves.
 */
#include "ui/fonts.h"
#include "core/logging.h"
#include "ui/assets.h"
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <future>

namespace qm::ui::fonts {

namespace {
struct State {
    bool loaded = false;
    // Set by preload() as well as load(), so after a preload the result can only come through the
    // pending future.
    bool triedDefault = false;
    // Stands until a registered file reports its own family name.
    QString mono = QStringLiteral("Geist Mono");
};
State &state()
{
    static State s;
    return s;
}

const char *const kFiles[] = {
    "Geist-Regular.ttf",
    "Geist-Medium.ttf",
    "Geist-SemiBold.ttf",
    "Geist-Bold.ttf",
    "Geist-Black.ttf",
    "Geist-Italic.ttf",
    "Geist-BoldItalic.ttf",
    "GeistMono-Regular.ttf",
    "GeistMono-Medium.ttf",
    "GeistMono-SemiBold.ttf",
    "GeistMono-Bold.ttf",
    "MaterialIcons-Regular.ttf",
    "MaterialIconsOutlined-Regular.ttf",
};

QFont::Weight qtWeight(int css) { return static_cast<QFont::Weight>(std::clamp(css, 100, 900)); }

// What registering the files gave: whether all of them loaded, and the mono family's name.
struct FontFiles {
    bool ok = true;
    QString mono;
};

// From any thread: the font database is thread-safe.
FontFiles registerFontFiles(const QString &dir)
{
    FontFiles out;
    for (const char *name : kFiles) {
        const QString path = dir + QLatin1String(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            logging::warning(lcUi()) << "[ui] font not loaded:" << path;
            out.ok = false;
            // One missing file does not stop the others: those that load stay usable, though the
            // overall result is false.
            continue;
        }
        // One weight is enough to learn the family name that the mono files are asked for by.
        if (QByteArray(name).startsWith("GeistMono-Medium")) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                out.mono = families.first();
        }
    }
    return out;
}

std::future<FontFiles> &fontsPending()
{
    static std::future<FontFiles> loading;
    return loading;
}

// The folder of the files, or empty when the program's own folder was tried already.
QString fontsFolder(const QString &assetsDir)
{
    State &s = state();
    if (!assetsDir.isEmpty())
        return assetsDir + QStringLiteral("/fonts/");
    // The program's own folder is tried once; a failure is logged once.
    if (s.triedDefault || assets::path(QString()) == QLatin1String("/"))
        return {};
    s.triedDefault = true;
    return assets::path(QStringLiteral("fonts")) + QLatin1Char('/');
}

bool finishFontLoad(const FontFiles &r)
{
    State &s = state();
    if (!r.mono.isEmpty())
        s.mono = r.mono;
    // After a failure this stays false, so a later load() with an explicit folder registers again,
    // while one with the default folder returns false.
    s.loaded = r.ok;
    return r.ok;
}
} // namespace

void preload()
{
    // A valid future means a load is running or its result has not been collected; starting
    // another would register the files twice.
    if (state().loaded || fontsPending().valid())
        return;
    const QString dir = fontsFolder(QString());
    if (dir.isEmpty())
        return;
    fontsPending() = std::async(std::launch::async, [dir] { return registerFontFiles(dir); });
    // Not left running into the application's teardown when nothing asked for the fonts.
    qAddPostRoutine([] {
        // wait() rather than get(): the future keeps its result.
        if (fontsPending().valid())
            fontsPending().wait();
    });
}

bool load(const QString &assetsDir)
{
    if (state().loaded)
        return true;
    // get() blocks until the worker ends and leaves the future invalid, so this branch runs once
    // per preload. The folder passed in is not looked at here.
    if (fontsPending().valid())
        return finishFontLoad(fontsPending().get());
    const QString dir = fontsFolder(assetsDir);
    if (dir.isEmpty())
        return false;
    return finishFontLoad(registerFontFiles(dir));
}

bool loaded() { return state().loaded; }

QString sansFamily() { return QStringLiteral("Geist"); }
QString monoFamily() { return state().mono; }
QString iconFamily(bool outlined) { return outlined ? QStringLiteral("Material Icons Outlined") : QStringLiteral("Material Icons"); }

QFont font(const QString &family, qreal px, int cssWeight, qreal letterSpacing, bool italic)
{
    QFont f(family);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    const qreal rounded = std::round(px);
    // Sizes within 0.01 of a whole pixel take the exact integer path. Others are converted: 12.5
    // px at 96 dpi becomes 12.5 * 72 / 96 = 9.375 pt.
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

QFont sans(qreal px, TextWeight weight, qreal letterSpacing) { return font(sansFamily(), px, cssWeight(weight), letterSpacing); }

} // namespace qm::ui::fonts
