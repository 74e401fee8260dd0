/*
 * Creates the platform plugins for one engine, asking it for a registrar under each plugin's name
 * and handing that to the plugin's own register function. EngineWindow::afterCreate calls this
 * once it knows the engine and view exist, and before it attaches the view to the window.
 */
#include "register_plugins.h"
#include "firebase_core_plugin.h"
#include <engine/engine.h>
#include <biometric_plugin.h>
#include <deep_links_plugin.h>
#include <folder_picker_plugin.h>
#include <screen_info_plugin.h>
#include <secure_storage_plugin.h>
#include <share_plugin.h>
#include <tray_plugin.h>
#include <url_launcher_plugin.h>
#include <window_plugin.h>

void RegisterAllPlugins(engine::Engine *engine)
{
    RegisterDeepLinksPlugin(engine->registrarForPlugin(QStringLiteral("DeepLinksPlugin")));
    RegisterFolderPickerPlugin(engine->registrarForPlugin(QStringLiteral("FolderPickerPlugin")));
    RegisterFirebaseCorePlugin(engine->registrarForPlugin(QStringLiteral("FirebaseCorePlugin")));
    RegisterSecureStoragePlugin(engine->registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    RegisterBiometricPlugin(engine->registrarForPlugin(QStringLiteral("BiometricPlugin")));
    RegisterScreenInfoPlugin(engine->registrarForPlugin(QStringLiteral("ScreenInfoPlugin")));
    RegisterSharePlugin(engine->registrarForPlugin(QStringLiteral("SharePlugin")));
    RegisterTrayPlugin(engine->registrarForPlugin(QStringLiteral("TrayPlugin")));
    RegisterUrlLauncherPlugin(engine->registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
    // The view may have no top-level window yet, so this plugin looks the window up at each use
    // instead of here.
    RegisterWindowPlugin(engine->registrarForPlugin(QStringLiteral("WindowPlugin")));
}
