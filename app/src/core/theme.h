#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <array>

class QVariantAnimation;
class QWidget;

namespace qm {

// Decorative colour pairs for gradient tiles and initials.
enum class Hue { cyan, violet, magenta, lime, blue, danger, warning, success, neutral };

// The user's choice, stored in "qm.theme" by name.
enum class AppThemeMode { dark, system, light };

struct MaterialTheme;

// The colour record of the client. Two constant sets exist (dark and light); components
// name colours by these fields.
struct AppTheme {
    bool isDark = true;
    QColor bg;
    QColor bg2;
    QColor surface;
    QColor surface2;
    QColor glass;
    QColor glass2;
    QColor line;
    QColor border;
    QColor text;
    QColor textMuted;
    QColor textFaint;
    QColor primary;
    QColor onPrimary;
    QColor lime;
    QColor onAccent;
    QColor cyan;
    QColor violet;
    QColor magenta;
    QColor accent;
    QColor success;
    QColor warning;
    QColor orange;
    QColor danger;
    QColor info;
    QColor scrim;
    std::array<QColor, 3> bgGradient;
    QColor glowCyan;
    QColor glowViolet;
    QColor glowMagenta;
    QColor glowLime;
    std::array<QColor, 4> aurora;

    static const AppTheme &dark();
    static const AppTheme &light();

    QColor deskSidebar() const;
    std::array<QColor, 2> huePair(Hue hue) const;
    QColor hueText(Hue hue) const;
    // The main colour of a hue, as components that take a hue draw it.
    QColor hueColor(Hue hue) const;

    MaterialTheme toMaterial() const;

    // Field-wise blend; the flag switches at the midpoint.
    static AppTheme lerp(const AppTheme &a, const AppTheme &b, qreal t);

    bool operator==(const AppTheme &) const = default;
};

// The toolkit's theme values derived from one set: the palette that Qt's own widgets
// (text fields, scroll bars, selections) draw with, and the few named values beyond it.
struct MaterialTheme {
    bool dark = true;
    QPalette palette;
    QColor scaffold;
    QString fontFamily;
    QColor appBarBackground;
    QColor appBarForeground;
    QFont appBarTitleFont;
    qreal appBarTitleLetterSpacing = 0;
    QColor appBarTitleColor;
    QColor divider;
    QColor cursor;
    QColor selectionHandle;
    QColor selection;
    QColor progress;
    QColor switchThumbSelected;
    QColor switchThumbUnselected;
    QColor switchTrackSelected;
    QColor switchTrackUnselected;
    QColor switchTrackOutline;
};

class ColorAlpha {
public:
    // The colour with its alpha replaced by `alpha` (0..1).
    static QColor op(const QColor &color, qreal alpha);
};

// Holds the theme of one view tree: the mode, the system's brightness and the set shown
// now. A switch blends the sets over 200 ms; every step sets the root's palette, which Qt
// hands down to every widget (each repaints), and emits `changed`. The settled set is the
// application's palette too, for windows outside the tree.
class ThemeHost : public QObject {
    Q_OBJECT
public:
    explicit ThemeHost(QWidget *root, AppThemeMode mode = AppThemeMode::dark);
    ~ThemeHost() override;

    // The host of the tree the widget belongs to, or null.
    static ThemeHost *of(const QWidget *widget);

    const AppTheme &current() const { return m_current; }
    // 1 when the dark set shows, 0 for the light set, between while blending.
    qreal darkness() const { return m_darkness; }
    bool targetDark() const;

    AppThemeMode mode() const { return m_mode; }
    void setMode(AppThemeMode mode);
    void setSystemDark(bool dark);

    void setBlendDuration(int ms) { m_blendMs = ms; }
    int blendDuration() const { return m_blendMs; }

Q_SIGNALS:
    void changed();

private:
    void retarget();
    void apply(qreal darkness);

    QPointer<QWidget> m_root;
    AppThemeMode m_mode;
    bool m_systemDark = false;
    qreal m_darkness = 1;
    int m_blendMs = 200;
    AppTheme m_current;
    QVariantAnimation *m_anim = nullptr;
};

class ThemeX {
public:
    // The set shown for the widget's tree; the dark set where no host is installed.
    static const AppTheme &th(const QWidget *context);
};

// The notifier of the theme mode: starts from "qm.theme", and `set` changes it at once
// and stores it without waiting for the write.
class ThemeModeController : public QObject {
    Q_OBJECT
public:
    explicit ThemeModeController(QObject *parent = nullptr);

    AppThemeMode state() const { return m_state; }
    void set(AppThemeMode mode);

    static AppThemeMode fromPreference();

Q_SIGNALS:
    void changed(qm::AppThemeMode mode);

private:
    AppThemeMode m_state;
};

namespace theme {
// 0xAARRGGBB.
inline QColor argb(quint32 v) { return QColor::fromRgba(v); }
// The colour a share t of the way from a to b, alpha included.
QColor mix(const QColor &a, const QColor &b, qreal t);

QString modeName(AppThemeMode mode);
// "light" and "system" by exact name; anything else, absence included, is dark.
AppThemeMode modeFromName(const QString &name);
} // namespace theme

} // namespace qm
