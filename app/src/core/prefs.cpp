/*
 * Keeps preferences as texts in an INI-backed QSettings object, held by one static pointer that
 * init() or initWith() fills and the other calls share. get() and set() handle plain text; the
 * JSON pair is layered on them, turning a value into compact text and back. Call one of the two
 * fillers first: while the pointer is null, a write returns without logging anything. Store errors
 * are logged, not thrown.
 */
#include "core/prefs.h"
#include "core/logging.h"
#include "core/save_file.h"
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace qm {

namespace {

// The store holds the chat transcript, the linked folders and a key's id: the owner's
// only. Made so before the first write, whose atomic replacement then keeps the mode; an
// older, wider file is narrowed.
void restrictToOwner(const QString &path)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.setPermissions(files::kOwnerOnly))
            logging::warning(lcPrefs()) << "[prefs] cannot make the store owner-only:" << path << file.errorString();
        return;
    }
    // The folder comes first, as opening a file does not create it. NewOnly makes the open fail,
    // not truncate, if the file has appeared since the check above.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, files::kOwnerOnly))
        logging::warning(lcPrefs()) << "[prefs] cannot create the store owner-only:" << path << file.errorString();
}

} // namespace

std::unique_ptr<QSettings> &Prefs::store()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

QCoro::Task<> Prefs::init()
{
    auto settings =
        std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovrane"), QStringLiteral("Quillmor"));
    // A file that is not valid INI counts as an error here too, so the store then stays absent.
    if (settings->status() != QSettings::NoError) {
        logging::warning(lcPrefs()) << "[prefs] store unavailable:" << settings->fileName();
        settings.reset();
    } else {
        restrictToOwner(settings->fileName());
    }
    store() = std::move(settings);
    co_return;
}

void Prefs::initWith(std::unique_ptr<QSettings> s) { store() = std::move(s); }

bool Prefs::isOpen() { return store() != nullptr; }

std::optional<QString> Prefs::get(const QString &key)
{
    const auto &s = store();
    // Asking contains() first keeps a missing key (none) apart from a stored empty text.
    if (!s || !s->contains(key))
        return std::nullopt;
    return s->value(key).toString();
}

QCoro::Task<> Prefs::set(QString key, std::optional<QString> value)
{
    const auto &s = store();
    if (!s)
        co_return;
    if (value)
        s->setValue(key, *value);
    else
        s->remove(key);
    // QSettings delays its writes; syncing now lets the status below cover this change.
    s->sync();
    if (s->status() != QSettings::NoError)
        logging::warning(lcPrefs()) << "[prefs] write failed:" << key;
    co_return;
}

std::optional<QJsonValue> Prefs::getJson(const QString &key, QJsonValue::Type wanted)
{
    const auto text = get(key);
    if (!text)
        return std::nullopt;
    // Wrapped, so that scalars at the top level decode too.
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson("[" + text->toUtf8() + "]", &error);
    // A stored 5 is parsed as [5] and passes. Empty text gives [] and "1,2" gives [1,2], so the
    // size test refuses both.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    const QJsonValue value = doc.array().at(0);
    if (value.type() != wanted)
        return std::nullopt;
    return value;
}

QCoro::Task<> Prefs::setJson(QString key, QJsonValue value)
{
    QJsonArray wrap{value};
    QByteArray text = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
    // Strips the array brackets: true is encoded as [true], 6 bytes, and mid(1, 4) leaves true.
    text = text.mid(1, text.size() - 2);
    co_await set(std::move(key), QString::fromUtf8(text));
}

} // namespace qm
