/*
 * Loads the Turkish and English bundles from the source tree, flattens them into dotted paths and
 * checks them three ways: against each other, against the literal keys a regular expression finds
 * in the app's sources, and against a hand-kept table of key families. Qt Test calls initTestCase
 * before the other slots, and it fills the members they read; if it fails, none of them runs. The
 * last slot loads the same files through I18n, whose static state it resets before and after.
 */
#include "test_main.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "task_wait.h"
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace qm;

// Holds the code and the two bundles together: every key the code looks up literally is
// in both bundles, both have the same keys with the same placeholders, and every family
// of keys built at run time has its members.
class I18nBundlesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bundlesAreTextTrees();
    void sameKeysAndPlaceholders();
    void literalKeysExist();
    void families_data();
    void families();
    void realBundlesThroughTheStore();

private:
    QString m_source;
    QMap<QString, QMap<QString, QString>> m_flat; // code -> key -> text
    // Paths such as "en: a.b" whose value is no usable text. They are gathered while loading and
    // judged later, so one failure message can list them all.
    QStringList m_notText;
};

namespace {

// Walks depth first and joins the names with dots: {"a": {"b": "x"}} gives "a.b" with "x". A map
// adds no entry of its own, so later checks see a path to a map as absent. Numbers, lists, nulls
// and blank texts go to notText instead of out.
void flatten(const QJsonObject &node, const QString &prefix, QMap<QString, QString> &out, QStringList &notText)
{
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out, notText);
        else if (it.value().isString() && !it.value().toString().trimmed().isEmpty())
            out.insert(key, it.value().toString());
        else
            notText.append(key);
    }
}

// A set, so order and repetition don't count: "{{n}} of {{n}}" and "{{n}}" both give just n.
QSet<QString> placeholders(const QString &text)
{
    // Braces are barred inside the name, so a match can't stretch from one placeholder into the
    // next. Spaces are kept: "{{ n }}" and "{{n}}" differ.
    static const QRegularExpression re(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
    QSet<QString> names;
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

} // namespace

void I18nBundlesTest::initTestCase()
{
    m_source = qEnvironmentVariable("QM_TEST_SOURCE_DIR");
    QVERIFY2(!m_source.isEmpty(), "QM_TEST_SOURCE_DIR is not set");
    for (const QString &code : {QStringLiteral("tr"), QStringLiteral("en")}) {
        QFile f(m_source + QStringLiteral("/app/assets/i18n/") + code + QStringLiteral(".json"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(code + ": " + error.errorString()));
        QVERIFY(doc.isObject());
        QStringList notText;
        flatten(doc.object(), {}, m_flat[code], notText);
        for (const QString &k : notText)
            m_notText.append(code + ": " + k);
    }
}

void I18nBundlesTest::bundlesAreTextTrees() { QVERIFY2(m_notText.isEmpty(), qPrintable("not a non-empty text: " + m_notText.join(", "))); }

// Keys are compared before placeholders: a key absent from English would read as an empty text
// below and be reported as a placeholder difference.
void I18nBundlesTest::sameKeysAndPlaceholders()
{
    const auto &tr = m_flat["tr"];
    const auto &en = m_flat["en"];
    const QSet<QString> trKeys(tr.keyBegin(), tr.keyEnd());
    const QSet<QString> enKeys(en.keyBegin(), en.keyEnd());
    // subtract changes the set it is called on, so each difference starts from a copy and both
    // originals stay whole for the other direction.
    QStringList onlyTr = QSet<QString>(trKeys).subtract(enKeys).values();
    QStringList onlyEn = QSet<QString>(enKeys).subtract(trKeys).values();
    // QSet has no fixed order; sorting keeps the failure message the same between runs.
    onlyTr.sort();
    onlyEn.sort();
    QVERIFY2(onlyTr.isEmpty(), qPrintable("only in tr.json: " + onlyTr.join(", ")));
    QVERIFY2(onlyEn.isEmpty(), qPrintable("only in en.json: " + onlyEn.join(", ")));
    QStringList differing;
    for (auto it = tr.begin(); it != tr.end(); ++it) {
        if (placeholders(it.value()) != placeholders(en.value(it.key())))
            differing.append(it.key());
    }
    QVERIFY2(differing.isEmpty(), qPrintable("placeholders differ: " + differing.join(", ")));
}

// Works on the raw source text without parsing it, so a call inside a comment counts as well.
void I18nBundlesTest::literalKeysExist()
{
    // A literal key as the first argument, alone: `i18n::tr("a.b")`, `i18n::trOr(u"a.b"_s, …)`,
    // `I18n::has(QStringLiteral("a.b"))`. A literal followed by "+" starts a family.
    static const QRegularExpression call(
        QStringLiteral("(?:i18n::trOr|i18n::tr|I18n::has|I18n::t)\\s*\\(\\s*"
                       "(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString)\\s*\\(\\s*u?\"([^\"\\\\]*)\"\\s*\\)"
                       "|u?\"([^\"\\\\]*)\"(?:_s|_L1)?)"
                       "\\s*[,)]"));
    QMap<QString, QString> used; // key -> where
    QDirIterator files(m_source + QStringLiteral("/app/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // A wrapped literal such as QStringLiteral("a.b") fills group 1, a bare or suffixed
            // one group 2; the alternation lets just one of them match.
            const QString key = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            used.insert(key, QDir(m_source).relativeFilePath(path));
        }
    }
    // The scanner itself must see the keys of the formatting code.
    QVERIFY2(used.contains(QStringLiteral("ago.now")), "the key scan found nothing");
    QStringList missing;
    for (auto it = used.begin(); it != used.end(); ++it) {
        for (const QString &code : {QStringLiteral("tr"), QStringLiteral("en")}) {
            if (!m_flat[code].contains(it.key()))
                missing.append(QStringLiteral("%1 (%2, %3.json)").arg(it.key(), it.value(), code));
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable("keys missing from a bundle: " + missing.join(", ")));
}

// Keys joined from a prefix and a run-time value escape the literal scan, so their members are
// listed by hand: "severity." with "info" stands for "severity.info". A member added in the code
// is checked only once it is added here too.
void I18nBundlesTest::families_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("members");
    QTest::newRow("severity") << "severity." << QStringList{"critical", "serious", "warning", "info"};
    QTest::newRow("organisation roles") << "org.role." << QStringList{"owner", "admin", "member"};
    QTest::newRow("theme modes") << "settings.theme." << QStringList{"dark", "system", "light"};
    QTest::newRow("monitor states") << "monitors.status." << QStringList{"up", "down", "unknown"};
    QTest::newRow("update errors") << "desktop.update.errors." << QStringList{"download", "launch", "checksum"};
    QTest::newRow("plans") << "desktop.plans." << QStringList{"free", "starter", "pro", "agency", "enterprise"};
    QTest::newRow("biometric kinds") << "auth." << QStringList{"biometric"};
    QTest::newRow("welcome pages") << "welcome." << QStringList{"monitor.title", "monitor.text", "approve.title",
                                                                "approve.text",  "alerts.title", "alerts.text"};
    QTest::newRow("relative times") << "ago." << QStringList{"now", "minutes", "hours", "days"};
}

void I18nBundlesTest::families()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, members);
    for (const QString &code : {QStringLiteral("tr"), QStringLiteral("en")}) {
        for (const QString &m : members)
            QVERIFY2(m_flat[code].contains(prefix + m), qPrintable(code + ".json lacks " + prefix + m));
    }
}

void I18nBundlesTest::realBundlesThroughTheStore()
{
    Prefs::initWith(nullptr);
    I18n::resetForTesting();
    I18n::setBundleDir(m_source + QStringLiteral("/app/assets/i18n"));
    qmtest::wait(I18n::use(QStringLiteral("tr")));
    qmtest::wait(I18n::use(QStringLiteral("en")));
    // The number must appear and no braces may be left, which shows that the real text names its
    // placeholder as the argument is named.
    const QString text = i18n::tr(QStringLiteral("overview.onSites"), {{QStringLiteral("count"), 3}});
    QVERIFY2(text.contains(QLatin1Char('3')) && !text.contains(QStringLiteral("{{")), qPrintable(text));
    // This path leads to a map, since the "desktop.update.errors." keys lie below it, so the
    // lookup gives the key back.
    QCOMPARE(i18n::tr(QStringLiteral("desktop.update")), QStringLiteral("desktop.update"));
    qmtest::wait(I18n::use(QStringLiteral("tr")));
    QCOMPARE(i18n::tr(QStringLiteral("tabs.sites")), m_flat["tr"].value(QStringLiteral("tabs.sites")));
    I18n::resetForTesting();
}

QM_TEST_GUILESS_MAIN(I18nBundlesTest)
#include "i18n_bundles_test.moc"
