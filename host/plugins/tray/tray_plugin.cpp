/*
 * Keeps one tray icon and at most one menu for the module, and reports clicks on either as
 * "onEvent" posts. A successful setIcon has to come first: setToolTip, setContextMenu and
 * popUpContextMenu go through requireIcon and fail with "no_icon" until then. After destroy the
 * same holds again, until the next setIcon builds a new icon.
 */
#include "tray_plugin.h"
#include <engine/plugin_base.h>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

namespace {

// The icon in the desktop's tray. Clicks go to the module, which decides what they do;
// the menu pops up only when the module asks for it.
class TrayPlugin final : public engine::PluginBase {
public:
    explicit TrayPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/tray")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        if (method == QLatin1String("setIcon")) {
            setIcon(args.value(QStringLiteral("path")).toString());
        } else if (method == QLatin1String("setContextMenu")) {
            setMenu(args.value(QStringLiteral("items")).toList());
        } else if (method == QLatin1String("setToolTip")) {
            requireIcon()->setToolTip(args.value(QStringLiteral("text")).toString());
        } else if (method == QLatin1String("popUpContextMenu")) {
            // Called for its check alone: without an icon the pop-up is an error, without a menu
            // it does nothing.
            requireIcon();
            if (m_menu)
                m_menu->popup(QCursor::pos());
        } else if (method == QLatin1String("destroy")) {
            // Resetting an empty pointer does nothing, so destroy also succeeds when no icon was
            // set.
            m_icon.reset();
            m_menu.reset();
        } else {
            unknownMethod(method);
        }
        co_return QVariant();
    }

private:
    void setIcon(const QString &path)
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw engine::ChannelError(QStringLiteral("unavailable"), QStringLiteral("the desktop offers no tray"));
        const QIcon icon(path);
        // A QIcon made from a file name can be non-null though the file is missing, hence the
        // separate existence test. Both run before m_icon is touched, so a bad path leaves the
        // current icon showing.
        if (!QFileInfo::exists(path) || icon.isNull())
            throw engine::ChannelError(QStringLiteral("invalid_icon"), QStringLiteral("cannot read the icon ") + path);
        // The icon is built once and reused: a later setIcon only swaps the picture, and a second
        // connection would post every click twice.
        if (!m_icon) {
            m_icon = std::make_unique<QSystemTrayIcon>();
            QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                    post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("mouseDown")}});
                else if (why == QSystemTrayIcon::Context)
                    post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("rightMouseDown")}});
            });
        }
        m_icon->setIcon(icon);
        m_icon->show();
    }

    void setMenu(const QVariantList &items)
    {
        requireIcon();
        // Each call replaces the whole menu; deleting the old one also deletes its actions and
        // their connections.
        m_menu = std::make_unique<QMenu>();
        for (const QVariant &v : items) {
            const QVariantMap item = v.toMap();
            if (item.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
                m_menu->addSeparator();
                continue;
            }
            QAction *action = m_menu->addAction(item.value(QStringLiteral("label")).toString());
            action->setEnabled(!item.value(QStringLiteral("disabled")).toBool());
            const QString key = item.value(QStringLiteral("key")).toString();
            // The key is captured by value because the item lasts only for this pass of the loop.
            // An item with key "quit" posts "menuItemClick" with "quit"; one without a key posts
            // an empty string.
            QObject::connect(action, &QAction::triggered, this, [this, key] {
                post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("menuItemClick")}, {QStringLiteral("key"), key}});
            });
        }
    }

    QSystemTrayIcon *requireIcon()
    {
        if (!m_icon)
            throw engine::ChannelError(QStringLiteral("no_icon"), QStringLiteral("the tray icon is not set"));
        return m_icon.get();
    }

    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
} // namespace

void RegisterTrayPlugin(engine::PluginRegistrar *registrar) { new TrayPlugin(registrar); }
