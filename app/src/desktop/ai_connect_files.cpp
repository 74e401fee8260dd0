// The JSON configuration files of the AI tools: read strictly, changed in one member,
// written back atomically with a backup of what was there.
#include "core/save_file.h"
#include "desktop/ai_connect.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace qm {

namespace {

// Without a home folder the tools' files have no place; nothing is read or written.
void requirePath(const QString &path)
{
    if (path.isEmpty())
        throw AiConnectError(QStringLiteral("io"), QStringLiteral("no home folder is set"));
}

std::runtime_error fileError(const QString &what, const QString &path, const QString &reason)
{
    return std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason).toStdString());
}

// The file's bytes; none when it does not exist. Throws when it cannot be read.
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("cannot read"), path, file.errorString());
    return file.readAll();
}

// The file's content beside it, with its mode (it may hold a key). The backup is replaced in
// one step, so a kill at any moment leaves a whole one; an empty file replaces none.
void backUp(const QString &path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return;
    const QString backup = path + QStringLiteral(".quillmor-bak");
    if (bytes->trimmed().isEmpty() && QFileInfo::exists(backup))
        return;
    if (const auto failure = files::save(backup, *bytes, QFile(path).permissions(), files::ModeRule::always))
        throw fileError(QStringLiteral("cannot back up"), path, *failure);
}

} // namespace

QCoro::Task<std::optional<OrderedJson>> AiConnect::_readJsonAsync(QString path)
{
    try {
        const auto bytes = readBytes(path);
        if (!bytes || bytes->trimmed().isEmpty())
            co_return OrderedJson::object();
        auto value = OrderedJson::parse(*bytes);
        if (!value || !value->isObject())
            co_return std::nullopt;
        co_return value;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

OrderedJson AiConnect::_readJson(const QString &path)
{
    requirePath(path);
    const auto bytes = readBytes(path);
    if (!bytes || bytes->trimmed().isEmpty())
        return OrderedJson::object();
    auto value = OrderedJson::parse(*bytes);
    if (!value || !value->isObject())
        throw AiConnectError(QStringLiteral("badJson"), QDir::toNativeSeparators(path));
    return std::move(*value);
}

void AiConnect::_upsert(const QString &path, const QString &tableKey, const OrderedJson &entry)
{
    OrderedJson file = _readJson(path);
    const OrderedJson *current = file.find(tableKey);
    OrderedJson table = current && current->isObject() ? *current : OrderedJson::object();
    table.set(QStringLiteral("quillmor"), entry);
    file.set(tableKey, std::move(table));
    try {
        _write(path, file);
    } catch (const AiConnectError &) {
        throw;
    } catch (const std::exception &e) {
        throw AiConnectError(QStringLiteral("io"), QString::fromUtf8(e.what()));
    }
}

void AiConnect::_remove(const QString &path, const QString &tableKey)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    OrderedJson file = _readJson(path);
    const OrderedJson *current = file.find(tableKey);
    if (!current || !current->isObject() || !current->contains(QStringLiteral("quillmor")))
        return;
    OrderedJson table = *current;
    table.remove(QStringLiteral("quillmor"));
    file.set(tableKey, std::move(table));
    _write(path, file);
}

void AiConnect::_write(const QString &path, const OrderedJson &object)
{
    requirePath(path);
    // Nothing is rewritten unless its previous content is safe beside it.
    backUp(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw fileError(QStringLiteral("cannot create"), folder, QStringLiteral("mkdir failed"));
    // The file holds the service's key: one the program creates is the owner's only; an
    // existing one keeps its mode.
    const QByteArray text = object.toIndented() + '\n';
    if (const auto failure = files::save(path, text, files::kOwnerOnly))
        throw fileError(QStringLiteral("cannot write"), path, *failure);
}

} // namespace qm
