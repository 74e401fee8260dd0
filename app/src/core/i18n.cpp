/*
 * Looks texts up by dotted key in JSON bundles that one process-wide store keeps in memory.
 * Reading files and looking up are apart: _load puts a bundle into the store, while _lookup and t
 * read only what is already there. So init has to finish before texts resolve; until then a key
 * comes back as itself. LocaleController lies on top and announces a switch once the store has
 * made it.
 */
#include "core/i18n.h"
#include "core/engine_context.h"
#include "core/prefs.h"
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <algorithm>

namespace qm {

namespace {

// A letter, then letters, '_' and '-' (ASCII).
bool isBundleCode(const QString &code)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    // The empty test comes first because front() needs at least one character. "en_GB" passes;
    // "../en" fails on its first character.
    if (code.isEmpty() || !letter(code.front()))
        return false;
    return std::all_of(code.begin(), code.end(), [&](QChar c) { return letter(c) || c == u'_' || c == u'-'; });
}

struct Store {
    QString current = QStringLiteral("tr");
    QHash<QString, QJsonObject> bundles;
    QString dir;
};

Store &bundles()
{
    static Store s;
    return s;
}

QString bundleDir()
{
    // Setting an empty folder brings the default back. A new folder affects only bundles not
    // loaded yet, since cached ones are not read again.
    if (!bundles().dir.isEmpty())
        return bundles().dir;
    return EngineContext::assetsPath() + QStringLiteral("/i18n");
}

QString valueText(const QVariant &value)
{
    // A null value gives an empty text, so its placeholder vanishes from the output.
    if (value.isNull())
        return {};
    return value.toString();
}

} // namespace

namespace i18n {

const QList<AppLocale> &locales()
{
    static const QList<AppLocale> list{
        {QStringLiteral("tr"), QStringLiteral(u"Türkçe"), QStringLiteral(u"\U0001F1F9\U0001F1F7")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral(u"\U0001F1EC\U0001F1E7")},
    };
    return list;
}

bool isLocale(const QString &code)
{
    if (code.isEmpty())
        return false;
    // The comparison is exact: "en" is supported, "EN" and "en_GB" are not.
    for (const AppLocale &l : locales()) {
        if (l.code == code)
            return true;
    }
    return false;
}

QString tr(const QString &key, const Params &params) { return I18n::t(key, params); }

// The text is read without parameters, so placeholders in it stay as written.
QString trOr(const QString &key, const QString &fallback) { return I18n::has(key) ? I18n::t(key) : fallback; }

} // namespace i18n

QString I18n::current() { return bundles().current; }

void I18n::setBundleDir(QString dir) { bundles().dir = std::move(dir); }

void I18n::resetForTesting()
{
    bundles().current = QStringLiteral("tr");
    bundles().bundles.clear();
}

QString I18n::deviceLocaleFrom(const QStringList &preferredLanguages)
{
    // The caller's order decides and the region is ignored: "de-DE", "en-US", "tr-TR" gives "en".
    for (const QString &name : preferredLanguages) {
        // QLocale canonicalises the language (e.g. the old "iw" becomes "he").
        const QString code = QLocale::languageToCode(QLocale(name).language());
        if (i18n::isLocale(code))
            return code;
    }
    return QStringLiteral("tr");
}

QString I18n::deviceLocale() { return deviceLocaleFrom(QLocale::system().uiLanguages()); }

QCoro::Task<QJsonObject> I18n::_load(QString code)
{
    // A bundle that failed to load is found here too, as an empty object, so its file is not tried
    // again.
    if (const auto it = bundles().bundles.constFind(code); it != bundles().bundles.constEnd())
        co_return *it;
    QJsonObject bundle;
    // The code names a file in the bundle folder; nothing else may be reached through it.
    if (isBundleCode(code)) {
        QFile file(bundleDir() + QLatin1Char('/') + code + QStringLiteral(".json"));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
            // Broken JSON and a top-level array both end here without an object, leaving the
            // bundle empty.
            if (doc.isObject())
                bundle = doc.object();
        }
    }
    // A failed bundle stays empty for the run, so its keys fall through the chain.
    bundles().bundles.insert(code, bundle);
    co_return bundle;
}

QCoro::Task<QString> I18n::init()
{
    const auto saved = Prefs::get(QStringLiteral("qm.lang"));
    const QString code = saved && i18n::isLocale(*saved) ? *saved : deviceLocale();
    co_await _load(code);
    co_await _load(QStringLiteral("en"));
    co_await _load(QStringLiteral("tr"));
    // The code becomes current only after its bundle and both fallback bundles are in the store.
    bundles().current = code;
    co_return code;
}

QCoro::Task<> I18n::use(QString code)
{
    co_await _load(code);
    // Set after the load, so lookups find the new bundle, and before the preference is written, so
    // they need not wait for that.
    bundles().current = code;
    co_await Prefs::set(QStringLiteral("qm.lang"), code);
}

std::optional<QString> I18n::_lookup(const QString &code, const QString &key)
{
    const auto it = bundles().bundles.constFind(code);
    if (it == bundles().bundles.constEnd())
        return std::nullopt;
    QJsonValue node = *it;
    // Goes one level down per segment: "home.title" takes the member "home" of the root, then
    // "title" inside it. A missing member, or a text met before the last segment, ends the search.
    for (const QString &segment : key.split(QLatin1Char('.'))) {
        if (!node.isObject())
            return std::nullopt;
        const QJsonObject object = node.toObject();
        const auto member = object.constFind(segment);
        if (member == object.constEnd())
            return std::nullopt;
        node = *member;
    }
    // A key that stops at a group, such as "home" alone, counts as a miss.
    if (!node.isString())
        return std::nullopt;
    return node.toString();
}

QString I18n::t(const QString &key, const i18n::Params &params)
{
    const QString &code = bundles().current;
    const auto find = [&code](const QString &k) {
        std::optional<QString> found = _lookup(code, k);
        if (!found && code != QLatin1String("tr"))
            found = _lookup(QStringLiteral("en"), k);
        if (!found)
            found = _lookup(QStringLiteral("tr"), k);
        return found;
    };
    // A count of exactly one reads the key's "_one" form where a bundle has one.
    std::optional<QString> text;
    // A text "1" counts as one as well, because it converts to a number. Without any "_one" text
    // the plain key is read below.
    for (const auto &[name, value] : params)
        if (name == QLatin1String("count") && value.canConvert<double>() && value.toDouble() == 1)
            text = find(key + QStringLiteral("_one"));
    if (!text)
        text = find(key);
    QString out = text.value_or(key);
    // Each round works on the result of the one before, so a placeholder inside an inserted value
    // is filled if its parameter comes later.
    for (const auto &[name, value] : params)
        out.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), valueText(value));
    return out;
}

bool I18n::has(const QString &key) { return _lookup(bundles().current, key).has_value() || _lookup(QStringLiteral("tr"), key).has_value(); }

// The code is copied here: a controller made before init keeps "tr", and a direct call of
// I18n::use does not reach it.
LocaleController::LocaleController(QObject *parent) : QObject(parent), m_state(I18n::current()) {}

QCoro::Task<> LocaleController::set(QString code)
{
    // The controller may be destroyed while the switch is awaited. The language is then still
    // changed and stored; only the state and the signal are skipped.
    QPointer<LocaleController> self(this);
    co_await I18n::use(code);
    if (!self)
        co_return;
    m_state = code;
    Q_EMIT changed(code);
}

} // namespace qm
