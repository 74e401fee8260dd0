// The language rules of shown text: upper case by the current language for words and
// without it for addresses, and initials by whole user-perceived characters.
#include "test_main.h"
#include "core/i18n.h"
#include "task_wait.h"
#include "ui/language.h"
#include <QtTest>

using namespace qm;

// Checks upper-casing and initials against tables in which each row holds an input and its
// expected result in Turkish and in English. Each row is run in both languages one after the
// other, so it also shows that a change of language takes effect on the very next call. The
// language is process-wide, and useLanguage waits for the switch to finish before anything is
// compared. The bundle directory must be set before the first switch. Only strings are handled, so
// the program runs without a GUI.
class TextRulesTest : public QObject {
    Q_OBJECT

    void useLanguage(const QString &code) { qmtest::wait(I18n::use(code)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Clears earlier language state first, so that the directory set next is what the later
        // switches load from.
        I18n::resetForTesting();
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
    }

    void upperCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        // The basic difference: "i" becomes "İ" in Turkish and "I" in English.
        QTest::newRow("word") << "siteler"
                              << "SİTELER"
                              << "SITELER";
        QTest::newRow("dotless i") << "ılık"
                                   << "ILIK"
                                   << "ILIK";
        // Only the i differs between the languages; "ş" becomes "Ş" in English too.
        QTest::newRow("Turkish letters") << "giriş yapın"
                                         << "GİRİŞ YAPIN"
                                         << "GIRIŞ YAPIN";
        QTest::newRow("host") << "quillmor.example"
                              << "QUILLMOR.EXAMPLE"
                              << "QUILLMOR.EXAMPLE";
        QTest::newRow("domain") << "atlaslojistik.com"
                                << "ATLASLOJISTIK.COM"
                                << "ATLASLOJISTIK.COM";
        QTest::newRow("sub-domain and port") << "app.quillmor.example:8443"
                                             << "APP.QUILLMOR.EXAMPLE:8443"
                                             << "APP.QUILLMOR.EXAMPLE:8443";
        // The whole address follows the plain rule, path included: "gizlilik" gives "GIZLILIK"
        // even in Turkish.
        QTest::newRow("address") << "https://cagriodeme.com.tr/gizlilik"
                                 << "HTTPS://CAGRIODEME.COM.TR/GIZLILIK"
                                 << "HTTPS://CAGRIODEME.COM.TR/GIZLILIK";
        // Letters outside ASCII don't stop a word from being taken as a host, so its "i" stays
        // undotted in Turkish.
        QTest::newRow("international domain") << "çiçekçi.com.tr"
                                              << "ÇIÇEKÇI.COM.TR"
                                              << "ÇIÇEKÇI.COM.TR";
        QTest::newRow("e-mail") << "info@lale.example"
                                << "INFO@LALE.EXAMPLE"
                                << "INFO@LALE.EXAMPLE";
        QTest::newRow("words and a host") << "Tovrane · quillmor.example"
                                          << "TOVRANE · QUILLMOR.EXAMPLE"
                                          << "TOVRANE · QUILLMOR.EXAMPLE";
        // The choice is made word by word: "site" and "içerik" get the dotted capital in Turkish
        // while the host between them doesn't, and the brackets and comma around it don't hide it.
        QTest::newRow("host in brackets") << "site (pembepati.com), içerik"
                                          << "SİTE (PEMBEPATI.COM), İÇERİK"
                                          << "SITE (PEMBEPATI.COM), IÇERIK";
        QTest::newRow("version is no host") << "sürüm v1.2"
                                            << "SÜRÜM V1.2"
                                            << "SÜRÜM V1.2";
        // A full stop with a blank after it doesn't make a host, so "bitti." is still upper-cased
        // as a Turkish word.
        QTest::newRow("sentence end") << "bitti. sonra"
                                      << "BİTTİ. SONRA"
                                      << "BITTI. SONRA";
        // Leading, doubled and trailing blanks come back unchanged, so splitting into words must
        // not lose them.
        QTest::newRow("blanks kept") << "  iki  kelime "
                                     << "  İKİ  KELİME "
                                     << "  IKI  KELIME ";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void upperCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, tr);
        QFETCH(QString, en);
        // Turkish goes first and English last, so every row has to switch the language back again.
        useLanguage("tr");
        QCOMPARE(ui::displayUpper(text), tr);
        useLanguage("en");
        QCOMPARE(ui::displayUpper(text), en);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        QTest::newRow("two words") << "derya aksoy" << 2 << "DA"
                                   << "DA";
        // The count is an upper limit taken from the front: with 2, "çelik" adds nothing.
        QTest::newRow("three words, two taken") << "ayşe nur çelik" << 2 << "AN"
                                                << "AN";
        QTest::newRow("one wanted") << "derya aksoy" << 1 << "D"
                                    << "D";
        // In Turkish the two letters stay distinct, "i" to "İ" and "ı" to "I"; in English both
        // become "I".
        QTest::newRow("Turkish i") << "irem ışık" << 2 << "İI"
                                   << "II";
        QTest::newRow("Turkish letters") << "şule ğ çağrı" << 2 << "ŞĞ"
                                         << "ŞĞ";
        QTest::newRow("emoji") << "🚀 Roket Ajans" << 2 << "🚀R"
                               << "🚀R";
        // The thumb and its skin tone are two code points but one character to the reader, so
        // together they fill the single place.
        QTest::newRow("emoji with skin tone") << "👍🏽 Onay" << 1 << "👍🏽"
                                              << "👍🏽";
        // Two emoji held together by a zero-width joiner count as one initial, which leaves the
        // second place for "K".
        QTest::newRow("joined emoji") << "👩‍💻 Kod" << 2 << "👩‍💻K"
                                      << "👩‍💻K";
        QTest::newRow("flag") << "🇹🇷 Lojistik" << 2 << "🇹🇷L"
                              << "🇹🇷L";
        // The accent is a code point of its own after the "e"; it must stay with its letter and
        // not be dropped or counted as an initial.
        QTest::newRow("combining mark") << "e\u0301mile zola" << 2 << "E\u0301Z"
                                        << "E\u0301Z";
        // Blanks at the ends or doubled between words make no empty words, so they use up none of
        // the count.
        QTest::newRow("blanks") << "  Derya  Aksoy " << 2 << "DA"
                                << "DA";
        QTest::newRow("empty") << "" << 2 << ""
                               << "";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QString, tr);
        QFETCH(QString, en);
        useLanguage("tr");
        QCOMPARE(ui::initialsOf(name, count), tr);
        useLanguage("en");
        QCOMPARE(ui::initialsOf(name, count), en);
    }

    void firstGraphemeNeverSplitsAPair()
    {
        const QString rocket = QString::fromUtf8("🚀");
        QCOMPARE(ui::firstGrapheme(rocket + "abc"), rocket);
        // The rocket lies outside the 16-bit range and takes two QChars; a size of 1 would mean
        // half a surrogate pair.
        QCOMPARE(ui::firstGrapheme(rocket).size(), 2);
        QCOMPARE(ui::firstGrapheme(QString()), QString());
    }
};

QM_TEST_GUILESS_MAIN(TextRulesTest)
#include "text_rules_test.moc"
