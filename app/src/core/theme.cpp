/*
 * Builds the two colour sets, blends between them and hands the result to Qt. A change of mode or
 * system brightness reaches retarget(), which jumps or animates the darkness towards 0 or 1; each
 * step passes through apply(), which blends the sets, derives a palette for the root widget and
 * emits changed(). Painting code comes from the other side: ThemeX::th climbs the widget's parents
 * to a registered host and falls back to the dark set. ThemeModeController loads, announces and
 * saves the mode without touching a host itself.
 */
#include "core/theme.h"
#include "core/async.h"
#include "core/prefs.h"
#include <QApplication>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The hosts alive, newest last. Every paint asks for its tree's host, so the walk up the
// parents compares pointers instead of reading a property at each level.
QList<ThemeHost *> &liveThemeHosts()
{
    // Plain pointers that own nothing: a host adds itself in its constructor and has to leave in
    // its destructor, or of() would read a dead object.
    static QList<ThemeHost *> hosts;
    return hosts;
}

using theme::argb;

AppTheme makeDark()
{
    AppTheme t;
    t.isDark = true;
    t.bg = argb(0xFF070B1A);
    t.bg2 = argb(0xFF0B1230);
    t.surface = argb(0xFF10151D);
    t.surface2 = argb(0xFF151B25);
    // The top byte is alpha: 0xB8 is 184 of 255, about 72 % opaque, so what lies behind shows
    // through.
    t.glass = argb(0xB80D1220);
    t.glass2 = argb(0xD9121828);
    t.line = argb(0x14FFFFFF);
    t.border = argb(0x29FFFFFF);
    t.text = argb(0xFFE8ECF3);
    t.textMuted = argb(0xFF8B94A7);
    t.textFaint = argb(0xFF5C6478);
    t.primary = argb(0xFF3987E5);
    t.onPrimary = argb(0xFFFFFFFF);
    t.lime = argb(0xFFC8FF3D);
    t.onAccent = argb(0xFF0A1020);
    t.cyan = argb(0xFF22D3EE);
    t.violet = argb(0xFF8B5CF6);
    t.magenta = argb(0xFFEC4899);
    // Has the value of lime but is a field of its own; Hue::lime, the cursor and the switches
    // below read this one.
    t.accent = argb(0xFFC8FF3D);
    t.success = argb(0xFF4ADE80);
    t.warning = argb(0xFFFBBF24);
    t.orange = argb(0xFFFB923C);
    t.danger = argb(0xFFFF5C7A);
    t.info = argb(0xFF22D3EE);
    t.scrim = argb(0xB3030612);
    // Repeats bg, bg2, bg by value, so a change to those two fields does not carry over to the
    // gradient.
    t.bgGradient = {argb(0xFF070B1A), argb(0xFF0B1230), argb(0xFF070B1A)};
    t.glowCyan = argb(0x3822D3EE);
    t.glowViolet = argb(0x4D8B5CF6);
    t.glowMagenta = argb(0x1FEC4899);
    t.glowLime = argb(0x1FC8FF3D);
    t.aurora = {argb(0x8C22D3EE), argb(0x668B5CF6), argb(0x59EC4899), argb(0x14FFFFFF)};
    return t;
}

AppTheme makeLight()
{
    AppTheme t;
    t.isDark = false;
    t.bg = argb(0xFFF4F6FA);
    t.bg2 = argb(0xFFEEF2FB);
    t.surface = argb(0xFFFFFFFF);
    t.surface2 = argb(0xFFEEF1F6);
    t.glass = argb(0xB8FFFFFF);
    t.glass2 = argb(0xE6FFFFFF);
    t.line = argb(0x1A0F1422);
    t.border = argb(0x2E0F1422);
    t.text = argb(0xFF0F1422);
    t.textMuted = argb(0xFF5C6478);
    t.textFaint = argb(0xFF868C9B);
    t.primary = argb(0xFF2A78D6);
    t.onPrimary = argb(0xFFFFFFFF);
    t.lime = argb(0xFF7CC400);
    t.onAccent = argb(0xFF0A1020);
    t.cyan = argb(0xFF0891B2);
    t.violet = argb(0xFF7C3AED);
    t.magenta = argb(0xFFDB2777);
    t.accent = argb(0xFF7CC400);
    t.success = argb(0xFF0CA30C);
    t.warning = argb(0xFFD99A00);
    t.orange = argb(0xFFEC835A);
    t.danger = argb(0xFFD03B3B);
    t.info = argb(0xFF0891B2);
    t.scrim = argb(0x730F1422);
    t.bgGradient = {argb(0xFFF4F6FA), argb(0xFFEEF2FB), argb(0xFFF4F6FA)};
    // The cyan, violet and magenta glows use the dark set's RGB values, not this set's darker
    // ones; only their alpha differs from the dark set.
    t.glowCyan = argb(0x4722D3EE);
    t.glowViolet = argb(0x408B5CF6);
    t.glowMagenta = argb(0x2EEC4899);
    t.glowLime = argb(0x4DA3E635);
    t.aurora = {argb(0x7322D3EE), argb(0x598B5CF6), argb(0x40EC4899), argb(0x140F1422)};
    return t;
}

using theme::mix;

// N is deduced from the arguments, so the three-colour gradient and the four-colour aurora share
// this code.
template <std::size_t N>
std::array<QColor, N> mixAll(const std::array<QColor, N> &a, const std::array<QColor, N> &b, qreal t)
{
    std::array<QColor, N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = mix(a[i], b[i], t);
    return out;
}

} // namespace

const AppTheme &AppTheme::dark()
{
    static const AppTheme t = makeDark();
    return t;
}

const AppTheme &AppTheme::light()
{
    static const AppTheme t = makeLight();
    return t;
}

QColor AppTheme::deskSidebar() const { return isDark ? argb(0xFF080A0F) : argb(0xFFFFFFFF); }

// The first colour comes from the set and changes between dark and light; the second is the same
// literal in both. Neutral is fixed on both sides.
std::array<QColor, 2> AppTheme::huePair(Hue hue) const
{
    switch (hue) {
    case Hue::cyan: return {cyan, argb(0xFF3B82F6)};
    case Hue::violet: return {violet, argb(0xFF6366F1)};
    case Hue::magenta: return {magenta, argb(0xFFA855F7)};
    case Hue::lime: return {accent, argb(0xFF4ADE80)};
    case Hue::blue: return {primary, argb(0xFF60A5FA)};
    case Hue::danger: return {danger, argb(0xFFF43F5E)};
    case Hue::warning: return {warning, argb(0xFFF97316)};
    case Hue::success: return {success, argb(0xFF10B981)};
    case Hue::neutral: return {argb(0xFF64748B), argb(0xFF475569)};
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return {cyan, argb(0xFF3B82F6)};
}

// Violet and magenta get literals lighter than their fields, equal in both sets. Neutral takes
// textMuted, because the pair's grey would not follow the set.
QColor AppTheme::hueText(Hue hue) const
{
    switch (hue) {
    case Hue::violet: return argb(0xFFA78BFA);
    case Hue::magenta: return argb(0xFFF472B6);
    case Hue::neutral: return textMuted;
    default: return huePair(hue)[0];
    }
}

QColor AppTheme::hueColor(Hue hue) const
{
    switch (hue) {
    case Hue::cyan: return cyan;
    case Hue::violet: return violet;
    case Hue::magenta: return magenta;
    case Hue::lime: return accent;
    case Hue::blue: return primary;
    case Hue::danger: return danger;
    case Hue::warning: return warning;
    case Hue::success: return success;
    case Hue::neutral: return textMuted;
    }
    return cyan;
}

// The result is a snapshot that does not follow this set later, so apply() derives it anew at each
// blend step.
MaterialTheme AppTheme::toMaterial() const
{
    MaterialTheme m;
    m.dark = isDark;
    m.scaffold = bg;
    m.fontFamily = QStringLiteral("Geist");
    m.appBarBackground = bg;
    m.appBarForeground = text;
    m.appBarTitleFont = QFont(m.fontFamily);
    m.appBarTitleFont.setPixelSize(18);
    m.appBarTitleFont.setWeight(QFont::Bold);
    // The same spacing is repeated in the field below, so the two have to change together.
    m.appBarTitleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    m.appBarTitleLetterSpacing = -0.3;
    m.appBarTitleColor = text;
    m.divider = line;
    m.cursor = accent;
    m.selectionHandle = accent;
    // 0.35 × 255 = 89.25, stored as alpha 89.
    m.selection = ColorAlpha::op(accent, 0.35);
    m.progress = accent;
    m.switchThumbSelected = argb(0xFF0A1020);
    m.switchThumbUnselected = textMuted;
    m.switchTrackSelected = accent;
    m.switchTrackUnselected = isDark ? argb(0x14FFFFFF) : argb(0x140F1422);
    m.switchTrackOutline = Qt::transparent;

    QPalette &p = m.palette;
    // A group left out would keep the default palette's colours, so all three are filled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, bg);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, surface2);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, textFaint);
        p.setColor(group, QPalette::Button, surface2);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, onPrimary);
        p.setColor(group, QPalette::Highlight, m.selection);
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, primary);
        p.setColor(group, QPalette::LinkVisited, primary);
        p.setColor(group, QPalette::ToolTipBase, surface2);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Mid, border);
        p.setColor(group, QPalette::Midlight, line);
        p.setColor(group, QPalette::Dark, bg2);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 80));
    }
    // Has to follow the loop, which wrote the normal text colour into the Disabled group too.
    p.setColor(QPalette::Disabled, QPalette::Text, textFaint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, textFaint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, textFaint);
    return m;
}

AppTheme AppTheme::lerp(const AppTheme &a, const AppTheme &b, qreal t)
{
    // Outside 0..1 the nearer set is copied whole: nothing is extrapolated, and a settled theme
    // equals its constant set exactly.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    AppTheme r;
    // At exactly 0.5 the flag already comes from b: from light to dark it is false at 0.49 and
    // true at 0.5.
    r.isDark = t < 0.5 ? a.isDark : b.isDark;
// A colour added to AppTheme needs a line here as well; without it the field is an invalid QColor
// during a blend and right only at the ends.
#define QM_MIX(f) r.f = mix(a.f, b.f, t)
    QM_MIX(bg);
    QM_MIX(bg2);
    QM_MIX(surface);
    QM_MIX(surface2);
    QM_MIX(glass);
    QM_MIX(glass2);
    QM_MIX(line);
    QM_MIX(border);
    QM_MIX(text);
    QM_MIX(textMuted);
    QM_MIX(textFaint);
    QM_MIX(primary);
    QM_MIX(onPrimary);
    QM_MIX(lime);
    QM_MIX(onAccent);
    QM_MIX(cyan);
    QM_MIX(violet);
    QM_MIX(magenta);
    QM_MIX(accent);
    QM_MIX(success);
    QM_MIX(warning);
    QM_MIX(orange);
    QM_MIX(danger);
    QM_MIX(info);
    QM_MIX(scrim);
    QM_MIX(glowCyan);
    QM_MIX(glowViolet);
    QM_MIX(glowMagenta);
    QM_MIX(glowLime);
#undef QM_MIX
    r.bgGradient = mixAll(a.bgGradient, b.bgGradient, t);
    r.aurora = mixAll(a.aurora, b.aurora, t);
    return r;
}

QColor ColorAlpha::op(const QColor &color, qreal alpha)
{
    QColor c = color;
    // Clamped first, so setAlpha() gets 0..255. Rounding matters: 0.5 × 255 = 127.5 gives 128,
    // where a plain cast would give 127.
    c.setAlpha(int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
    return c;
}

// ---- ThemeHost

ThemeHost::ThemeHost(QWidget *root, AppThemeMode mode) : QObject(root), m_root(root), m_mode(mode)
{
    // Without a root there is no tree to serve, and of() could never match the host.
    if (root)
        liveThemeHosts().append(this);
    // The first set is applied without a blend. Its changed() fires before anyone can connect, so
    // users read current() first. In system mode this is the light set until setSystemDark(true)
    // arrives.
    apply(targetDark() ? 1 : 0);
}

ThemeHost::~ThemeHost() { liveThemeHosts().removeOne(this); }

ThemeHost *ThemeHost::of(const QWidget *widget)
{
    const QList<ThemeHost *> &hosts = liveThemeHosts();
    if (hosts.isEmpty())
        return nullptr;
    // Starts at the widget itself, so the nearest enclosing host wins over one further out.
    // parentWidget() also leads from a dialog to its parent window, so dialogs opened with a
    // parent find that tree's host.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (auto it = hosts.crbegin(); it != hosts.crend(); ++it) // a newer host on the same root wins
            if ((*it)->m_root == w)
                return *it;
    }
    return nullptr;
}

bool ThemeHost::targetDark() const
{
    switch (m_mode) {
    case AppThemeMode::dark: return true;
    case AppThemeMode::light: return false;
    case AppThemeMode::system: return m_systemDark;
    }
    return true;
}

void ThemeHost::setMode(AppThemeMode mode)
{
    // Without this test, setting the same mode again during a blend would restart it for the full
    // duration.
    if (mode == m_mode)
        return;
    m_mode = mode;
    retarget();
}

void ThemeHost::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    // Kept in the fixed modes too, so that a later switch to system finds the right value.
    m_systemDark = dark;
    retarget();
}

void ThemeHost::retarget()
{
    const qreal target = targetDark() ? 1 : 0;
    // The old blend goes first, or two animations would both drive apply(). deleteLater() is used
    // because this call may come from the animation's own valueChanged, through a slot on
    // changed().
    if (m_anim) {
        m_anim->stop();
        m_anim->deleteLater();
        m_anim = nullptr;
    }
    // Already there, as when dark changes to system on a dark system; changed() is not emitted
    // then.
    if (m_darkness == target)
        return;
    if (m_blendMs <= 0) {
        apply(target);
        return;
    }
    m_anim = new QVariantAnimation(this);
    // Starts from the shade shown now, so a reversal does not jump: turned back at 0.4, the blend
    // runs from 0.4 to 0, still over the full m_blendMs.
    m_anim->setStartValue(m_darkness);
    m_anim->setEndValue(target);
    m_anim->setDuration(m_blendMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toReal()); });
    m_anim->start();
}

void ThemeHost::apply(qreal darkness)
{
    // The state is replaced before setPalette() and changed(), since both lead readers back to
    // current(), which must already hold this step.
    m_darkness = darkness;
    m_current = AppTheme::lerp(AppTheme::light(), AppTheme::dark(), darkness);
    const QPalette palette = m_current.toMaterial().palette;
    if (m_root)
        m_root->setPalette(palette);
    // Windows outside the tree (the platform's dialogs opened over it) take the settled set;
    // the steps of a blend repaint the tree alone.
    if (darkness == 0 || darkness == 1)
        QApplication::setPalette(palette);
    Q_EMIT changed();
}

const AppTheme &ThemeX::th(const QWidget *context)
{
    // The reference points into the host: its colours change with the next apply(), and it dangles
    // once the host is gone. Copy the set to keep it.
    if (const ThemeHost *host = ThemeHost::of(context))
        return host->current();
    return AppTheme::dark();
}

// ---- mode

namespace theme {
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Linear for each channel: the red of `text`, 15 of 255 in the light set and 232 in the dark
    // one, is at 69.25 when t is 0.25.
    auto ch = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()), ch(a.alphaF(), b.alphaF()));
}

// modeFromName() has to know these names: were "light" renamed here alone, a saved light choice
// would load as dark.
QString modeName(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::dark: return QStringLiteral("dark");
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    }
    return QStringLiteral("dark");
}

AppThemeMode modeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return AppThemeMode::light;
    if (name == QLatin1String("system"))
        return AppThemeMode::system;
    return AppThemeMode::dark;
}

} // namespace theme

ThemeModeController::ThemeModeController(QObject *parent) : QObject(parent), m_state(fromPreference()) {}

AppThemeMode ThemeModeController::fromPreference()
{
    return theme::modeFromName(Prefs::get(QStringLiteral("qm.theme")).value_or(QString()));
}

void ThemeModeController::set(AppThemeMode mode)
{
    // Set before the signal, so a slot that asks state() gets the new mode. Setting the same mode
    // again still emits and writes.
    m_state = mode;
    Q_EMIT changed(mode);
    // Started after the slots have run; m_state is not rolled back here if the write fails.
    async::detach(Prefs::set(QStringLiteral("qm.theme"), theme::modeName(mode)), QStringLiteral("theme"));
}

} // namespace qm
