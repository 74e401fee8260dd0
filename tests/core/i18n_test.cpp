/*
 * Drives I18n and LocaleController over two small bundles written to a temporary directory, and
 * checks the language picked at start, the fall from English to Turkish to the key itself,
 * placeholder filling and bundles that fail. Qt Test runs init and cleanup around each data row,
 * so each starts with fresh files, a reset store and no saved language. A test that needs one
 * calls useStore before I18n::init, which picks the language; I18n::use then switches it. Both are
 * waited for before the next lookup.
 */
#include "test_main.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "task_wait.h"
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

// The store's behaviour over small bundles of the test's own; the real bundles are held
// together by i18n_bundles_test. Runs with LANGUAGE=de:en, so the device prefers German,
// then English.
class I18nTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceLocale_data();
    void deviceLocale();
    void deviceOfThisProcess();
    void choiceAtStart_data();
    void choiceAtStart();
    void lookupChain();
    void keysAreExactPaths_data();
    void keysAreExactPaths();
    void placeholders();
    void countOfOne_data();
    void countOfOne();
    void trOr();
    void beforeInit();
    void failedBundles_data();
    void failedBundles();
    void useStoresTheChoice();
    void localeController();

private:
    void writeBundle(const QString &code, const QByteArray &text);
    void useStore(std::optional<QString> lang);
    QString prefsFile() const { return m_dir->filePath(QStringLiteral("prefs.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Truncates, so a test can write over a bundle that init made. The file is closed when f goes out
// of scope, before the store reads it.
void I18nTest::writeBundle(const QString &code, const QByteArray &text)
{
    QFile f(m_dir->filePath(QStringLiteral("i18n/") + code + QStringLiteral(".json")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// nullopt leaves the key out, while an empty text is saved as an empty value; choiceAtStart tells
// the two apart.
void I18nTest::useStore(std::optional<QString> lang)
{
    auto settings = std::make_unique<QSettings>(prefsFile(), QSettings::IniFormat);
    settings->clear();
    if (lang)
        settings->setValue(QStringLiteral("qm.lang"), *lang);
    Prefs::initWith(std::move(settings));
}

void I18nTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("i18n")));
    writeBundle(QStringLiteral("tr"), R"({
        "a": {"b": "TR b"},
        "onlyTr": "yalnız",
        "desktop": {"update": {"title": "Güncelleme"}},
        "n": 5,
        "p": "{{count}} ve {{count}} {{other}}",
        "chain": "{{a}}-{{b}}"
    })");
    writeBundle(QStringLiteral("en"), R"({"a": {"b": "EN b"}, "onlyEn": "only", "p": "{{count}} and {{count}} {{other}}",
        "m": "{{count}} mismatches", "m_one": "{{count}} mismatch"})");
    // I18n is static and outlives a test, so it is reset before being pointed at the new
    // directory.
    I18n::resetForTesting();
    I18n::setBundleDir(m_dir->filePath(QStringLiteral("i18n")));
    useStore(std::nullopt);
}

void I18nTest::cleanup()
{
    I18n::resetForTesting();
    Prefs::initWith(nullptr);
}

// The first entry whose language is Turkish or English decides, whatever its script or region:
// "de-DE" is passed over and "en-GB" gives "en". If none fits, the answer is "tr".
void I18nTest::deviceLocale_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("code");
    QTest::newRow("german then english") << QStringList{"de-DE", "en-GB"} << "en";
    QTest::newRow("only german") << QStringList{"de"} << "tr";
    QTest::newRow("none") << QStringList{} << "tr";
    QTest::newRow("turkish first") << QStringList{"tr-TR", "en"} << "tr";
    QTest::newRow("english with script") << QStringList{"en-Latn-US"} << "en";
    QTest::newRow("unknown then english") << QStringList{"zz", "en"} << "en";
    QTest::newRow("old hebrew code") << QStringList{"iw", "tr"} << "tr";
}

void I18nTest::deviceLocale()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, code);
    QCOMPARE(I18n::deviceLocaleFrom(preferred), code);
}

void I18nTest::deviceOfThisProcess()
{
    QCOMPARE(I18n::deviceLocale(), "en"); // LANGUAGE=de:en
}

// A saved "de" stays in the settings but isn't used: the device's list of de, then en gives "en",
// as it does for an empty or absent value.
void I18nTest::choiceAtStart_data()
{
    QTest::addColumn<std::optional<QString>>("saved");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("saved turkish") << std::optional<QString>("tr") << "tr";
    QTest::newRow("saved english") << std::optional<QString>("en") << "en";
    QTest::newRow("unsupported: the device decides") << std::optional<QString>("de") << "en";
    QTest::newRow("empty: the device decides") << std::optional<QString>("") << "en";
    QTest::newRow("absent: the device decides") << std::optional<QString>() << "en";
}

void I18nTest::choiceAtStart()
{
    QFETCH(std::optional<QString>, saved);
    QFETCH(QString, chosen);
    useStore(saved);
    QCOMPARE(qmtest::wait(I18n::init()), chosen);
    QCOMPARE(I18n::current(), chosen);
    // The choice is not written back.
    QCOMPARE(Prefs::get(QStringLiteral("qm.lang")), saved);
}

// Turkish is the base: English falls back to it, but not the reverse. For the keys tried here, has
// follows the same chain as tr and is true where tr finds a text.
void I18nTest::lookupChain()
{
    useStore(QStringLiteral("tr"));
    qmtest::wait(I18n::init());
    QCOMPARE(i18n::tr("a.b"), "TR b");
    // Turkish current: English is never consulted.
    QCOMPARE(i18n::tr("onlyEn"), "onlyEn");
    QVERIFY(!I18n::has("onlyEn"));
    QVERIFY(I18n::has("onlyTr"));

    qmtest::wait(I18n::use(QStringLiteral("en")));
    QCOMPARE(i18n::tr("a.b"), "EN b");
    QCOMPARE(i18n::tr("onlyEn"), "only");
    // A key missing in English shows the Turkish text.
    QCOMPARE(i18n::tr("onlyTr"), "yalnız");
    QVERIFY(I18n::has("onlyTr"));
    QVERIFY(I18n::has("onlyEn"));
    QCOMPARE(i18n::tr("nowhere"), "nowhere");
    QVERIFY(!I18n::has("nowhere"));
}

// Near misses of real paths: "a.b" is a text, so "a.b.c" goes below a text and "a.b." ends in an
// empty name. None may be trimmed, folded or shortened into a match.
void I18nTest::keysAreExactPaths_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("object, not text") << "desktop.update";
    QTest::newRow("number, not text") << "n";
    QTest::newRow("empty segment") << "a..b";
    QTest::newRow("trailing dot") << "a.b.";
    QTest::newRow("other case") << "A.b";
    QTest::newRow("too deep") << "a.b.c";
    QTest::newRow("empty key") << "";
}

void I18nTest::keysAreExactPaths()
{
    QFETCH(QString, key);
    // init alone would settle on English here; "n" and "desktop.update" are in the Turkish bundle,
    // so that one is made current next.
    qmtest::wait(I18n::init());
    qmtest::wait(I18n::use(QStringLiteral("tr")));
    QCOMPARE(i18n::tr(key), key);
    QVERIFY(!I18n::has(key));
}

void I18nTest::placeholders()
{
    useStore(QStringLiteral("tr"));
    qmtest::wait(I18n::init());
    QCOMPARE(i18n::tr("p", {{"count", 3}}), "3 ve 3 {{other}}");
    // An invalid QVariant counts as given and becomes an empty text, hence the leading space and
    // the two in the middle.
    QCOMPARE(i18n::tr("p", {{"count", QVariant()}, {"other", "x"}}), " ve  x");
    QCOMPARE(i18n::tr("p", {{"count", 2.5}, {"unused", 1}, {"other", true}}), "2.5 ve 2.5 true");
    // Each replacement runs on the text the one before left.
    QCOMPARE(i18n::tr("chain", {{"a", "{{b}}"}, {"b", "B"}}), "B-B");
    // "b" goes first and gives "{{a}}-B"; then "a" puts in "{{b}}", which no later argument
    // replaces.
    QCOMPARE(i18n::tr("chain", {{"b", "B"}, {"a", "{{b}}"}}), "{{b}}-B");
    QCOMPARE(i18n::tr("nowhere {{n}}", {{"n", 1}}), "nowhere 1");
}

// A count equal to 1 picks the key with "_one" added, if there is one: 1 and 1.0 both read
// "m_one", while 1.5 isn't rounded and stays with "m".
void I18nTest::countOfOne_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << "en"
                         << "m" << QVariant(1) << "1 mismatch";
    QTest::newRow("one as a real") << "en"
                                   << "m" << QVariant(1.0) << "1 mismatch";
    QTest::newRow("none") << "en"
                          << "m" << QVariant(0) << "0 mismatches";
    QTest::newRow("two") << "en"
                         << "m" << QVariant(2) << "2 mismatches";
    QTest::newRow("a fraction above one") << "en"
                                          << "m" << QVariant(1.5) << "1.5 mismatches";
    QTest::newRow("no count") << "en"
                              << "m" << QVariant() << " mismatches";
    QTest::newRow("key without a one form") << "tr"
                                            << "p" << QVariant(1) << "1 ve 1 {{other}}";
}

void I18nTest::countOfOne()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QVariant, count);
    QFETCH(QString, text);
    qmtest::wait(I18n::init());
    qmtest::wait(I18n::use(lang));
    QCOMPARE(i18n::tr(key, {{"count", count}}), text);
}

// Same chain as tr, but the fallback takes the place of the key when nothing is found.
void I18nTest::trOr()
{
    qmtest::wait(I18n::init());
    qmtest::wait(I18n::use(QStringLiteral("en")));
    QCOMPARE(i18n::trOr("a.b", "fallback"), "EN b");
    QCOMPARE(i18n::trOr("onlyTr", "fallback"), "yalnız");
    QCOMPARE(i18n::trOr("onlyEn", "fallback"), "only");
    // With Turkish current, English is not asked.
    qmtest::wait(I18n::use(QStringLiteral("tr")));
    QCOMPARE(i18n::trOr("onlyEn", "fallback"), "fallback");
    QCOMPARE(i18n::trOr(QStringLiteral("monitors.status.") + "paused", "paused"), "paused");
}

// The language is Turkish before init, but no bundle is loaded, so even a key of tr.json comes
// back as itself.
void I18nTest::beforeInit()
{
    QCOMPARE(I18n::current(), "tr");
    QCOMPARE(i18n::tr("a.b"), "a.b");
    QVERIFY(!I18n::has("a.b"));
}

// An empty array means no file at all. The last two rows are whole JSON, but the top is no map.
void I18nTest::failedBundles_data()
{
    QTest::addColumn<QByteArray>("english");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("bad json") << QByteArray("{\"a\": ");
    QTest::newRow("list at the top") << QByteArray("[{\"a\": {\"b\": \"EN b\"}}]");
    QTest::newRow("text at the top") << QByteArray("\"a\"");
}

void I18nTest::failedBundles()
{
    QFETCH(QByteArray, english);
    // init has written a good English bundle; without removing it the "missing" row would load
    // that one.
    QFile::remove(m_dir->filePath(QStringLiteral("i18n/en.json")));
    if (!english.isEmpty())
        writeBundle(QStringLiteral("en"), english);
    useStore(QStringLiteral("en"));
    // The saved language still becomes current, even though its bundle can't be used.
    QCOMPARE(qmtest::wait(I18n::init()), "en");
    // English counts as empty: its keys fall through to Turkish.
    QCOMPARE(i18n::tr("a.b"), "TR b");
    // A failed bundle is not read again during the run.
    writeBundle(QStringLiteral("en"), R"({"a": {"b": "EN b"}})");
    qmtest::wait(I18n::use(QStringLiteral("en")));
    QCOMPARE(i18n::tr("a.b"), "TR b");
}

void I18nTest::useStoresTheChoice()
{
    qmtest::wait(I18n::init());
    QCOMPARE(I18n::current(), "en");
    qmtest::wait(I18n::use(QStringLiteral("tr")));
    QCOMPARE(I18n::current(), "tr");
    QCOMPARE(Prefs::get(QStringLiteral("qm.lang")), std::optional<QString>("tr"));
    QSettings reread(prefsFile(), QSettings::IniFormat);
    QCOMPARE(reread.value(QStringLiteral("qm.lang")).toString(), "tr");
}

void I18nTest::localeController()
{
    useStore(QStringLiteral("tr"));
    qmtest::wait(I18n::init());
    // Made after I18n::init, since it takes its language from the store when constructed.
    LocaleController controller;
    QCOMPARE(controller.state(), "tr");
    // The spy must be connected before set; a signal sent earlier would be missed.
    QSignalSpy changed(&controller, &LocaleController::changed);
    qmtest::wait(controller.set(QStringLiteral("en")));
    QCOMPARE(controller.state(), "en");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), "en");
    QCOMPARE(I18n::current(), "en");
    QCOMPARE(i18n::tr("a.b"), "EN b");
    QCOMPARE(Prefs::get(QStringLiteral("qm.lang")), std::optional<QString>("en"));
    // A controller made later starts from the store's language.
    QCOMPARE(LocaleController().state(), "en");
}

QM_TEST_GUILESS_MAIN(I18nTest)
#include "i18n_test.moc"
