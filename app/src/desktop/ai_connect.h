#pragma once
#include "core/ordered_json.h"
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace qm {

enum class AiClientId { claudeDesktop, claudeCode, cursor, vscode };
enum class AiStatus { notInstalled, notConnected, connected };

// The value name of a tool as translation keys use it ("claudeDesktop" …).
QString aiClientName(AiClientId id);

struct AiClientState {
    AiClientId id = AiClientId::claudeDesktop;
    AiStatus status = AiStatus::notInstalled;
    std::optional<QString> note; // "noNode": npx was not found

    bool operator==(const AiClientState &) const = default;
};

// A failure of a registration: "noNode", "api", "cli", "io" or "badJson", with an optional
// detail (the command's error output, the file system's message, the file's path).
class AiConnectError : public std::runtime_error {
public:
    AiConnectError(QString code, std::optional<QString> detail = std::nullopt);
    QString code;
    std::optional<QString> detail;
    // The detail when there is one, else the code.
    QString text() const { return detail ? *detail : code; }
};

// Registers the service's MCP server in the local AI tools, or removes it: Claude Desktop,
// Cursor and VS Code through their JSON configuration files (rewritten atomically with a
// backup, everything else in them kept in its order), Claude Code through its own
// `mcp add`/`mcp remove` commands plus a skill file from the service.
class AiConnect {
public:
    AiConnect() = delete;

    // The four tools in the order Claude Desktop, Claude Code, Cursor, VS Code. Never fails.
    static QCoro::Task<QList<AiClientState>> scan();
    // The result of the latest scan of this run, none before the first.
    static const std::optional<QList<AiClientState>> &lastScan();

    // Fails with AiConnectError, with the REST layer's ApiError (Claude Desktop's key
    // request) or with a file system failure.
    static QCoro::Task<> connect(AiClientId id, QString deviceName);
    static QCoro::Task<> disconnect(AiClientId id);

    static QString claudeDesktopConfig();
    static QString claudeCodeConfig();
    static QString cursorConfig();
    static QString vscodeConfig();
    static QString skillPath();
    // The service's MCP endpoint: "/api/mcp" on the service origin.
    static QString mcpEndpoint();

    // Tests: a shorter limit for the Claude Code commands (zero restores 20 s).
    static void setCommandLimitForTesting(std::chrono::milliseconds limit);

    struct RunResult {
        int exitCode = 0;
        QString out;
        QString err;
    };

private:
    static QString _home();
    static QString _appData();
    static QString _p(const QStringList &parts);
    static QCoro::Task<AiClientState> _jsonState(AiClientId id, QString path, QString tableKey, std::optional<QString> note = std::nullopt);
    static QCoro::Task<AiClientState> _claudeCodeState();
    static QCoro::Task<std::optional<OrderedJson>> _readJsonAsync(QString path);
    static OrderedJson _readJson(const QString &path);
    static void _upsert(const QString &path, const QString &tableKey, const OrderedJson &entry);
    static void _remove(const QString &path, const QString &tableKey);
    static void _write(const QString &path, const OrderedJson &object);
    static QCoro::Task<std::optional<RunResult>> _run(QStringList arguments);
    static QCoro::Task<> _installSkill();
    static bool _hasNode();
    static QCoro::Task<> connectClaudeDesktop(QString deviceName);
    static QCoro::Task<> connectClaudeCode();
    static QCoro::Task<> disconnectClaudeDesktop();
    static std::optional<QList<AiClientState>> &lastScanSlot();
};

} // namespace qm
