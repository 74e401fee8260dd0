#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

namespace qm {

// A supported language: its code, its own name and its flag.
struct AppLocale {
    QString code;
    QString name;
    QString flag;
};

namespace i18n {

// Placeholder values, replaced in this order ("{{name}}" → the value's text).
using Params = QList<std::pair<QString, QVariant>>;

// Turkish, then English: the order of the language sheet and of the root's locales.
const QList<AppLocale> &locales();
bool isLocale(const QString &code);

QString tr(const QString &key, const Params &params = {});
// The key's text when the current or the Turkish bundle has it, else the fallback.
QString trOr(const QString &key, const QString &fallback);

} // namespace i18n

// The process-wide translation store. Bundles are nested JSON objects looked up by dotted
// keys; a miss falls back to English (unless Turkish is current), then Turkish, then the
// key itself. With a "count" parameter of exactly 1, the key's sibling ending in "_one" (the
// singular form) is read first, through the same chain.
class I18n {
public:
    I18n() = delete;

    // Chooses the language ("qm.lang" when supported, else the device's), loads the
    // chosen, English and Turkish bundles and makes the choice current. The choice is not
    // written back.
    static QCoro::Task<QString> init();
    // The system's first preferred language that is supported, else "tr".
    static QString deviceLocale();
    static QString deviceLocaleFrom(const QStringList &preferredLanguages);
    // Loads the code's bundle, makes it current and stores it in "qm.lang".
    static QCoro::Task<> use(QString code);

    static QString t(const QString &key, const i18n::Params &params = {});
    // Whether the current or the Turkish bundle has a text for the key (English is not asked).
    static bool has(const QString &key);

    // "tr" until init has run.
    static QString current();

    // The folder the bundles are read from; by default the engine's asset folder + "/i18n".
    static void setBundleDir(QString dir);
    // Tests: forget the bundles and go back to "tr".
    static void resetForTesting();

private:
    static QCoro::Task<QJsonObject> _load(QString code);
    static std::optional<QString> _lookup(const QString &code, const QString &key);
};

// The notifier behind the current-language cell: holds the code and tells when it changes.
class LocaleController : public QObject {
    Q_OBJECT
public:
    // Starts from the store's current language.
    explicit LocaleController(QObject *parent = nullptr);

    const QString &state() const { return m_state; }
    // Switches the store to the code (loading and storing it), then tells the listeners.
    QCoro::Task<> set(QString code);

Q_SIGNALS:
    void changed(const QString &code);

private:
    QString m_state;
};

} // namespace qm
