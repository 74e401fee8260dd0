// The Linux side of the platform layer: no console or COM steps, arguments as given,
// the desktop's colour-scheme setting in place of the registry, and the X11 property
// that asks the window manager for dark decorations.
#include "../platform.h"
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstring>
#include <xcb/xcb.h>

namespace host::platform {

void prepareConsole(void (*)()) {}
bool initComApartment() { return true; }
void uninitComApartment() {}

std::vector<std::string> collectCommandLineArguments(int argc, char **argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i)
        out.emplace_back(argv[i] ? argv[i] : "");
    return out;
}

std::optional<std::uint32_t> readAppsUseLightTheme() { return std::nullopt; }

std::optional<bool> prefersDarkTitleBar()
{
    // org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"));
    if (!portal.isValid())
        return std::nullopt;
    QDBusReply<QDBusVariant> reply =
        portal.call(QStringLiteral("Read"), QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    if (!reply.isValid())
        return std::nullopt;
    QVariant value = reply.value().variant();
    // Read wraps the value in one more variant.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok || scheme == 0)
        return std::nullopt;
    return scheme == 1;
}

bool applyTitleBarTheme(std::uintptr_t nativeWindow)
{
    const auto dark = prefersDarkTitleBar();
    if (!dark || !nativeWindow)
        return true;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    xcb_connection_t *c = x11->connection();
    const char name[] = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_intern_atom_reply_t *utf8 = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    bool ok = atom && utf8;
    if (ok) {
        const char *variant = *dark ? "dark" : "light";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(nativeWindow), atom->atom, utf8->atom, 8,
                            static_cast<uint32_t>(std::strlen(variant)), variant);
        xcb_flush(c);
    }
    std::free(atom);
    std::free(utf8);
    return ok;
}

} // namespace host::platform
