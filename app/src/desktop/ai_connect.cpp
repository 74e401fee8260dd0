/*
 * Registers an MCP server entry named "quillmor" in four AI tools, removes it again, and reports
 * which tools are installed and connected. scan probes the tools and keeps its list for lastScan.
 * connect and disconnect dispatch on the tool: Cursor and VS Code take one edit of a JSON file,
 * and Claude Code goes through its own command, run by _run, followed by a skill file. Claude
 * Desktop also needs a key, issued before its file is edited and revoked on removal; the key's id
 * is kept in Prefs between the two.
 */
#include "desktop/ai_connect.h"
#include "core/api/api_error.h"
#include "core/api/calls_desktop.h"
#include "core/api/models.h"
#include "core/env.h"
#include "core/logging.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/save_file.h"
#include "desktop/ai_paths.h"
#include "desktop/claude_process.h"
#include "desktop/plain_http.h"
#include <QCoroProcess>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qm {

namespace {

using namespace std::chrono_literals;

// Holds the id of the key written into Claude Desktop's file, not the key itself, so that a later
// disconnect can revoke it.
const QString kKeyIdPref = QStringLiteral("qm.desktop.claudeDesktopKeyId");
std::chrono::milliseconds g_commandLimit = 20s;

template <class... A>
QStringList argv(const A &...a)
{
    return QStringList{QString(a)...};
}

// An absent file value, a missing table and a table that is not an object all count as "no
// server", so callers need no checks of their own.
bool hasServer(const std::optional<OrderedJson> &file, const QString &tableKey)
{
    if (!file)
        return false;
    const OrderedJson *table = file->find(tableKey);
    return table && table->isObject() && table->contains(QStringLiteral("quillmor"));
}

// Claude Desktop gets a command to start rather than a URL, and the key travels in that command's
// environment. The -y answers npx's install question, which nobody could answer in a process
// started in the background.
OrderedJson desktopEntry(const QString &key)
{
    OrderedJson env = OrderedJson::object();
    env.set(QStringLiteral("QUILLMOR_API_KEY"), key);
    OrderedJson entry = OrderedJson::object();
#ifdef Q_OS_WIN
    // npx is a command shim there, which only cmd.exe runs.
    entry.set(QStringLiteral("command"), QStringLiteral("cmd"));
    entry.set(QStringLiteral("args"),
              OrderedJson::array({QStringLiteral("/c"), QStringLiteral("npx"), QStringLiteral("-y"), QStringLiteral("@quillmor/mcp")}));
#else
    entry.set(QStringLiteral("command"), QStringLiteral("npx"));
    entry.set(QStringLiteral("args"), OrderedJson::array({QStringLiteral("-y"), QStringLiteral("@quillmor/mcp")}));
#endif
    entry.set(QStringLiteral("env"), std::move(env));
    return entry;
}

// VS Code's entry carries "type": "http" beside the URL, Cursor's the URL alone. Neither holds a
// key, so connecting these tools issues none.
OrderedJson urlEntry(bool typed)
{
    OrderedJson entry = OrderedJson::object();
    if (typed)
        entry.set(QStringLiteral("type"), QStringLiteral("http"));
    entry.set(QStringLiteral("url"), AiConnect::mcpEndpoint());
    return entry;
}

QJsonObject desktopKeyRequest(const QString &deviceName)
{
    return {{QStringLiteral("client"), QStringLiteral("Claude Desktop")}, {QStringLiteral("device"), deviceName}};
}

// A failed revocation is logged and swallowed, so it cannot hide the error or the removal it
// accompanies. The id is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<> revokeQuietly(QString id)
{
    try {
        // The key's id goes in as one path segment: it never reaches another endpoint.
        co_await api::revokeMcpKey(id);
    } catch (const std::exception &e) {
        logging::debug(lcConnect()) << "[connect] key revocation failed:" << e.what();
    }
}

} // namespace

QString aiClientName(AiClientId id)
{
    switch (id) {
    case AiClientId::claudeDesktop: return QStringLiteral("claudeDesktop");
    case AiClientId::claudeCode: return QStringLiteral("claudeCode");
    case AiClientId::cursor: return QStringLiteral("cursor");
    case AiClientId::vscode: return QStringLiteral("vscode");
    }
    return {};
}

// The base class is initialised first, so it reads both parameters before the members move them
// away; swapping that work into the members would leave what() empty.
AiConnectError::AiConnectError(QString code, std::optional<QString> detail)
    : std::runtime_error((detail ? *detail : code).toStdString()), code(std::move(code)), detail(std::move(detail))
{
}

QString AiConnect::_home() { return ai_paths::current().home; }
QString AiConnect::_appData() { return ai_paths::current().appData; }
QString AiConnect::_p(const QStringList &parts)
{
    // The first part is the base folder and the rest hang below it: {"/home/u", "a", "b"} gives
    // "/home/u/a/b" with the "/" separator. An empty first part gives an empty path.
    const ai_paths::Folders f = ai_paths::current();
    return parts.isEmpty() ? QString() : f.join(parts.first(), parts.mid(1));
}

QString AiConnect::claudeDesktopConfig() { return ai_paths::filesOf(ai_paths::current()).claudeDesktop; }
QString AiConnect::claudeCodeConfig() { return ai_paths::filesOf(ai_paths::current()).claudeCode; }
QString AiConnect::cursorConfig() { return ai_paths::filesOf(ai_paths::current()).cursor; }
QString AiConnect::vscodeConfig() { return ai_paths::filesOf(ai_paths::current()).vscode; }
QString AiConnect::skillPath() { return ai_paths::filesOf(ai_paths::current()).skill; }
QString AiConnect::mcpEndpoint() { return Env::apiBaseUrl() + QStringLiteral("/api/mcp"); }

void AiConnect::setCommandLimitForTesting(std::chrono::milliseconds limit)
{
    // Zero and negative limits both restore the default.
    g_commandLimit = limit.count() > 0 ? limit : std::chrono::milliseconds(20s);
}

std::optional<QList<AiClientState>> &AiConnect::lastScanSlot()
{
    // Shared state behind scan, which replaces it, and lastScan, which hands it out read-only.
    static std::optional<QList<AiClientState>> scan;
    return scan;
}

const std::optional<QList<AiClientState>> &AiConnect::lastScan() { return lastScanSlot(); }

bool AiConnect::_hasNode() { return platform::findExecutable(QStringLiteral("npx")).has_value(); }

// ---- probing

QCoro::Task<AiClientState> AiConnect::_jsonState(AiClientId id, QString path, QString tableKey, std::optional<QString> note)
{
    // The tool counts as installed when the folder of its configuration file exists; the file
    // itself may still be missing, which reads as an empty object and so as notConnected.
    if (path.isEmpty() || !QFileInfo(path).absoluteDir().exists())
        co_return AiClientState{id, AiStatus::notInstalled, std::nullopt};
    // An unreadable or malformed file comes back as none instead of throwing, and hasServer
    // reports it as not connected, so one broken file does not spoil the whole scan.
    const auto file = co_await _readJsonAsync(path);
    co_return AiClientState{id, hasServer(file, tableKey) ? AiStatus::connected : AiStatus::notConnected, note};
}

QCoro::Task<AiClientState> AiConnect::_claudeCodeState()
{
    // Here the executable decides whether the tool is installed, because connecting runs it; the
    // configuration file merely tells whether the server is registered.
    if (!platform::findClaude())
        co_return AiClientState{AiClientId::claudeCode, AiStatus::notInstalled, std::nullopt};
    const QString path = claudeCodeConfig();
    std::optional<OrderedJson> file;
    if (!path.isEmpty())
        file = co_await _readJsonAsync(path);
    co_return AiClientState{AiClientId::claudeCode,
                            hasServer(file, QStringLiteral("mcpServers")) ? AiStatus::connected : AiStatus::notConnected, std::nullopt};
}

QCoro::Task<QList<AiClientState>> AiConnect::scan()
{
    // The note goes to Claude Desktop alone, since its entry starts npx while the other tools are
    // given a URL.
    const std::optional<QString> desktopNote = _hasNode() ? std::nullopt : std::optional<QString>(QStringLiteral("noNode"));
    // Started together; each only reads files.
    auto desktop = _jsonState(AiClientId::claudeDesktop, claudeDesktopConfig(), QStringLiteral("mcpServers"), desktopNote);
    auto code = _claudeCodeState();
    auto cursor = _jsonState(AiClientId::cursor, cursorConfig(), QStringLiteral("mcpServers"));
    auto vscode = _jsonState(AiClientId::vscode, vscodeConfig(), QStringLiteral("servers"));
    QList<AiClientState> states;
    // The order of these awaits, not the order in which the tasks end, fixes the order of the
    // list.
    states << co_await std::move(desktop);
    states << co_await std::move(code);
    states << co_await std::move(cursor);
    states << co_await std::move(vscode);
    lastScanSlot() = states;
    co_return states;
}

// ---- connecting

QCoro::Task<> AiConnect::connect(AiClientId id, QString deviceName)
{
    // deviceName matters for Claude Desktop alone, the one tool here for which a key is issued.
    switch (id) {
    case AiClientId::claudeDesktop: co_await connectClaudeDesktop(deviceName); co_return;
    case AiClientId::claudeCode: co_await connectClaudeCode(); co_return;
    case AiClientId::cursor: _upsert(cursorConfig(), QStringLiteral("mcpServers"), urlEntry(false)); co_return;
    case AiClientId::vscode: _upsert(vscodeConfig(), QStringLiteral("servers"), urlEntry(true)); co_return;
    }
}

QCoro::Task<> AiConnect::connectClaudeDesktop(QString deviceName)
{
    // The checks that can fail locally come before the key request, so a missing npx leaves no
    // unused key behind on the service.
    if (!_hasNode())
        throw AiConnectError(QStringLiteral("noNode"));
    const QString path = claudeDesktopConfig();
    // A file we could not rewrite is found before a key is issued for it.
    _readJson(path);
    const QJsonObject body = desktopKeyRequest(deviceName);
    const QJsonObject reply = co_await api::issueMcpKey(body);
    const QString key = models::js(reply, QStringLiteral("key"));
    if (key.isEmpty())
        throw AiConnectError(QStringLiteral("api"));
    const QString keyId = models::js(reply, QStringLiteral("id"));
    // The exception is carried out of the handler because C++ forbids co_await inside a catch
    // block, and the new key has to be revoked before the error goes on.
    std::exception_ptr failure;
    try {
        _upsert(path, QStringLiteral("mcpServers"), desktopEntry(key));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The file still holds the earlier key (if any), whose id stays stored; the new
        // key would be used nowhere.
        if (!keyId.isEmpty())
            co_await revokeQuietly(keyId);
        std::rethrow_exception(failure);
    }
    // Stored after the file was written, so the id on record belongs to the key that the file now
    // holds.
    const std::optional<QString> stored = keyId;
    co_await Prefs::set(kKeyIdPref, stored);
}

QCoro::Task<> AiConnect::connectClaudeCode()
{
    const auto result = co_await _run(argv("mcp", "add", "--scope", "user", "--transport", "http", "quillmor", mcpEndpoint()));
    // A server that is already registered counts as success, which makes connecting twice
    // harmless; the message is looked for in both output streams. No result at all, from a timeout
    // or a crash, is a failure.
    const bool ok = result && (result->exitCode == 0 || (result->err + result->out).contains(QLatin1String("already exists")));
    if (!ok)
        throw AiConnectError(QStringLiteral("cli"), result ? result->err.trimmed() : QString());
    co_await _installSkill();
}

// ---- disconnecting

QCoro::Task<> AiConnect::disconnect(AiClientId id)
{
    switch (id) {
    case AiClientId::claudeDesktop: co_await disconnectClaudeDesktop(); co_return;
    case AiClientId::claudeCode: co_await _run(argv("mcp", "remove", "--scope", "user", "quillmor")); co_return;
    case AiClientId::cursor: _remove(cursorConfig(), QStringLiteral("mcpServers")); co_return;
    case AiClientId::vscode: _remove(vscodeConfig(), QStringLiteral("servers")); co_return;
    }
}

QCoro::Task<> AiConnect::disconnectClaudeDesktop()
{
    // The file is changed first: if that throws, the key still works and its id stays stored, so
    // the disconnect can be tried again.
    _remove(claudeDesktopConfig(), QStringLiteral("mcpServers"));
    const std::optional<QString> keyId = Prefs::get(kKeyIdPref);
    if (!keyId)
        co_return;
    // The id is empty when the service's reply carried none; there is nothing to revoke then, but
    // the stored value is still reset below.
    if (!keyId->isEmpty())
        co_await revokeQuietly(*keyId);
    const std::optional<QString> none;
    co_await Prefs::set(kKeyIdPref, none);
}

// ---- the Claude Code command and the skill

QCoro::Task<std::optional<AiConnect::RunResult>> AiConnect::_run(QStringList arguments)
{
    QProcess process;
    claude_process::prepare(process, claude_process::program(), arguments);
    // Nothing to answer: a command that asks a question reads the end of its input
    // instead of waiting out the limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    const bool finished = co_await qCoro(process).waitForFinished(g_commandLimit);
    if (!finished) {
        // waitForFinished also returns false for a process that never started, so the state tells
        // a timeout, which needs an end, from a failed start, which does not.
        if (process.state() != QProcess::NotRunning) {
            logging::debug(lcConnect()) << "[connect] claude" << arguments.value(0) << arguments.value(1) << "took too long";
            claude_process::end(process);
            // end alone may be a polite request that the process ignores, so a kill follows. The
            // short wait lets it go before QProcess is destroyed, whose destructor would otherwise
            // block the thread.
            process.kill();
            co_await qCoro(process).waitForFinished(2s);
        }
        co_return std::nullopt;
    }
    // After a crash the exit code has no meaning, so callers get none rather than a code that
    // might pass for success.
    if (process.exitStatus() != QProcess::NormalExit)
        co_return std::nullopt;
    RunResult result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    co_return result;
}

QCoro::Task<> AiConnect::_installSkill()
{
    const QString path = skillPath();
    if (path.isEmpty())
        co_return;
    try {
        const QUrl url(Env::apiBaseUrl() + QStringLiteral("/downloads/quillmor-skill.md"));
        const QByteArray text = co_await plain_http::getText(url, 20s);
        // A skill file opens with a "---" front matter line. Any other reply, such as an HTML
        // page, is dropped before the existing file is touched.
        if (!text.startsWith("---"))
            co_return;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("cannot create the skill folder");
        // Like every file the program creates for an AI tool, a new one is the owner's only.
        if (const auto failure = files::save(path, text, files::kOwnerOnly))
            throw std::runtime_error(failure->toStdString());
    } catch (const std::exception &e) {
        // The registration stands without the skill.
        logging::debug(lcConnect()) << "[connect] skill not installed:" << e.what();
    }
}

} // namespace qm
