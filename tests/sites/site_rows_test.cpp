// The site list's search and its four orders.
#include "test_main.h"
#include "core/i18n.h"
#include "features/sites/site_rows.h"
#include "task_wait.h"
#include <QJsonArray>
#include <QLocale>
#include <QtTest>

using qm::sites::SiteSort;

namespace {

// Builds a site as the service would send it, with the name doubling as the id. An Undefined score
// or crawl time leaves the key out altogether, which is how the tests make a site that was never
// scored or never crawled; "issueTotals" is always there, if need be as an empty object.
QJsonObject site(const QString &name, const QString &domain, QJsonValue score = QJsonValue::Undefined, QJsonObject totals = {},
                 QJsonValue crawl = QJsonValue::Undefined)
{
    QJsonObject o{{"id", name}, {"name", name}, {"domain", domain}, {"issueTotals", totals}};
    if (!score.isUndefined())
        o.insert("healthScore", score);
    if (!crawl.isUndefined())
        o.insert("lastCrawlAt", crawl);
    return o;
}

QStringList names(const QList<QJsonObject> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.value("name").toString();
    return out;
}

} // namespace

// Lets SiteSort be a column of test data, which addColumn() and QFETCH need for a type of one's
// own. It stands at global scope, before its first use in the class.
Q_DECLARE_METATYPE(SiteSort)

class SiteRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sorts_data()
    {
        QTest::addColumn<QList<QJsonObject>>("sites");
        QTest::addColumn<SiteSort>("sort");
        QTest::addColumn<QStringList>("expected");

        // "b" has no score and goes ahead of even the weakest site; then come 35 and 72.
        const QList<QJsonObject> scored{site("a", "a.example", 72), site("b", "b.example"), site("c", "c.example", 35)};
        QTest::newRow("score: none first, then weakest") << scored << SiteSort::score << QStringList{"b", "c", "a"};
        // The text "50.25" has to land between the numbers 50 and 50.5. Cut to whole numbers, all
        // three would tie at 50 and nothing would set them in this order.
        QTest::newRow("score: fractions and numeric texts")
            << QList<QJsonObject>{site("a", "", 50.5), site("b", "", "50.25"), site("c", "", 50)} << SiteSort::score
            << QStringList{"c", "b", "a"};

        // The sums are 3 + 1 = 4, 0 + 5 = 5 and 0. A single critical issue weighs no more than a
        // serious one, and 40 warnings count for nothing.
        const QList<QJsonObject> issues{site("three-one", "", 80, {{"critical", 3}, {"serious", 1}}),
                                        site("zero-five", "", 80, {{"critical", 0}, {"serious", 5}}),
                                        site("warnings", "", 80, {{"warning", 40}, {"info", 9}})};
        QTest::newRow("issues: critical + serious, descending")
            << issues << SiteSort::issues << QStringList{"zero-five", "three-one", "warnings"};

        // The site without a crawl time goes last here, while a site without a score goes first in
        // the order by score.
        const QList<QJsonObject> crawls{site("old", "", 1, {}, "2026-11-02T08:00:00Z"), site("never", ""),
                                        site("new", "", 1, {}, "2026-12-14T09:30:00Z")};
        QTest::newRow("crawl: newest first, never crawled last") << crawls << SiteSort::crawl << QStringList{"new", "old", "never"};

        const QList<QJsonObject> named{site("beta", ""), site("Alpha", ""), site("Çınar", ""), site("zeta", "")};
        // Lower-cased and compared code unit by code unit: "ç" sorts after "z".
        QTest::newRow("name: lower case, code units") << named << SiteSort::name << QStringList{"Alpha", "beta", "zeta", "Çınar"};
    }

    void sorts()
    {
        QFETCH(QList<QJsonObject>, sites);
        QFETCH(SiteSort, sort);
        QFETCH(QStringList, expected);
        // An empty search text keeps every site, so only the order is under test.
        QCOMPARE(names(qm::sites::filterAndSort(sites, QString(), sort)), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("searching");
        // Sorted by name so the order is fixed.
        QTest::newRow("empty") << QString() << QStringList{"Bereket Fırın", "Lale Butik Otel", "Mavi Diş Kliniği"} << false;
        QTest::newRow("blanks only count as no search")
            << QStringLiteral("   ") << QStringList{"Bereket Fırın", "Lale Butik Otel", "Mavi Diş Kliniği"} << false;
        // The blanks around the text are dropped and the case is ignored.
        QTest::newRow("name in any case") << QStringLiteral("  OTEL ") << QStringList{"Lale Butik Otel"} << true;
        // Only the domain can match here: the name in lower case is "kliniği", which holds "klini"
        // but not "klinik".
        QTest::newRow("domain in lower case") << QStringLiteral("KLINIK") << QStringList{"Mavi Diş Kliniği"} << true;
        // The domain is matched as sent: its capital letters are not folded.
        QTest::newRow("domain sent with capitals") << QStringLiteral("bereket-firin") << QStringList{} << true;
        QTest::newRow("Turkish letters in the name") << QStringLiteral("fırın") << QStringList{"Bereket Fırın"} << true;
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{} << true;
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(bool, searching);
        // The sites are given in neither name nor score order, so the expected lists also show
        // that a search result gets sorted.
        const QList<QJsonObject> sites{site("Mavi Diş Kliniği", "mavidisklinik.example", 73),
                                       site("Lale Butik Otel", "laleotel.example", 84), site("Bereket Fırın", "Bereket-FIRIN.example", 45)};
        QCOMPARE(names(qm::sites::filterAndSort(sites, text, SiteSort::name)), expected);
        // Whether a search is on depends on the text alone: "zzz" finds nothing and still counts
        // as searching, which tells an empty result from an empty list.
        QCOMPARE(qm::sites::isSearching(text), searching);
    }

    // Turkish names are found in any mix of the four i's, in either language of the program
    // and the system; ASCII text as before.
    void turkishSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Each text runs once per language with the same expected result, because what a search
        // finds must not depend on the language chosen.
        for (const char *language : {"tr", "en"}) {
            // Fills the first two columns and returns the row, so that each call below only adds
            // the expected names. The language in the row's name keeps the two passes apart.
            const auto row = [language](const char *text) -> QTestData & {
                return QTest::addRow("%s: %s", language, text) << QString::fromLatin1(language) << QString::fromUtf8(text);
            };
            // Plain Unicode lower-casing turns "İ" into an "i" followed by a combining dot, so
            // "izmir" would miss this name without special care for the i's.
            row("izmir") << QStringList{"İzmir Diş Kliniği"};
            row("İZMİR") << QStringList{"İzmir Diş Kliniği"};
            // The ASCII "I" has to meet both the "I" and the dotless "ı" of "Işık".
            row("IŞIK") << QStringList{"Işık Mobilya"};
            row("ışık") << QStringList{"Işık Mobilya"};
            row("işik") << QStringList{"Işık Mobilya"};
            row("istanbul") << QStringList{"İstanbul Kırtasiye"};
            row("ISTANBUL") << QStringList{"İstanbul Kırtasiye"};
            row("ILIK") << QStringList{"ılık su"};
            row("  ılık ") << QStringList{"ılık su"};
            // ASCII controls: lower case as before, the domain as sent.
            row("OTEL") << QStringList{"Lale Butik Otel"};
            // Found through the domain, as the name has no ".example" in it.
            row("mobilya.example") << QStringList{"Işık Mobilya"};
            row("laleotel") << QStringList{}; // the domain as sent, "LaleOtel.example"
            row("mobilya") << QStringList{"Işık Mobilya"};
            // Only the i's meet: "ş" is not "s".
            row("isik mobilya") << QStringList{};
            // "Diş" keeps its "ş", and that site's domain, "klinik35.example", does not contain
            // "dis" either.
            row("dis") << QStringList{};
            row("zzz") << QStringList{};
        }
    }

    void turkishSearch()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Earlier rows leave a language loaded, so the state is cleared first; the bundle
        // directory must be set before use() loads from it.
        qm::I18n::resetForTesting();
        qm::I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
        qmtest::wait(qm::I18n::use(language));
        QCOMPARE(qm::I18n::current(), language);
        // Changes the default locale along with the program's language, so a search that folds
        // case by locale would give different results for "tr" and "en".
        QLocale::setDefault(QLocale(language));
        const QList<QJsonObject> sites{site("İzmir Diş Kliniği", "klinik35.example"), site("Işık Mobilya", "mobilya.example"),
                                       site("İstanbul Kırtasiye", "kirtasiye.example"), site("ılık su", "su.example"),
                                       site("Lale Butik Otel", "LaleOtel.example")};
        const QStringList found = names(qm::sites::filterAndSort(sites, text, SiteSort::name));
        // Set back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the Turkish locale would stay on for the tests after it.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(found, expected);
    }

    // The index a screen gets is shared only while the list is the same: a reply that
    // changed is searched and ordered anew.
    void sharedIndexFollowsTheList_data()
    {
        QTest::addColumn<bool>("shared");    // the second list is the first one, not a copy
        QTest::addColumn<QString>("rename"); // the second list's new name for "Lale Butik Otel"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the same list") << true << QString() << QStringList{"Lale Butik Otel"};
        // Equal content in a separately built list: whether or not the index is shared, the result
        // has to be the same.
        QTest::newRow("an equal list") << false << QString() << QStringList{"Lale Butik Otel"};
        QTest::newRow("a site renamed") << false << QStringLiteral("Lale Pansiyon") << QStringList{"Lale Pansiyon"};
    }
    void sharedIndexFollowsTheList()
    {
        QFETCH(bool, shared);
        QFETCH(QString, rename);
        QFETCH(QStringList, expected);
        // Builds a new list on every call, so two calls with the same name give equal lists that
        // are separate objects.
        const auto list = [](const QString &lale) {
            return QList<QJsonObject>{site("Mavi Diş Kliniği", "mavidisklinik.example", 73), site(lale, "laleotel.example", 84),
                                      site("Bereket Fırın", "bereket.example", 45)};
        };
        // The index answers with places, not rows. They are positions in that index's own sites(),
        // so they must be looked up in the index that gave them.
        const auto rowsOf = [](const qm::sites::SiteIndex &index, const QList<int> &places) {
            QList<QJsonObject> out;
            for (int i : places)
                out << index.sites().at(i);
            return out;
        };
        const qm::api::JsonRows first = qm::api::JsonRows::of(list(QStringLiteral("Lale Butik Otel")));
        const auto before = qm::sites::SiteIndex::of(first);
        // The first index is searched before the second list exists, so anything it keeps from a
        // search is already there when the second one is asked for.
        QCOMPARE(names(rowsOf(*before, before->filterAndSort(QStringLiteral("lale"), SiteSort::name))), QStringList{"Lale Butik Otel"});
        const qm::api::JsonRows second =
            shared ? first : qm::api::JsonRows::of(list(rename.isEmpty() ? QStringLiteral("Lale Butik Otel") : rename));
        const auto after = qm::sites::SiteIndex::of(second);
        // "lale" matches the old name, the new name and the unchanged domain, so one site is found
        // in any case; an outdated index would give itself away by returning "Lale Butik Otel"
        // after the renaming.
        QCOMPARE(names(rowsOf(*after, after->filterAndSort(QStringLiteral("lale"), SiteSort::name))), expected);
        // The same index is asked again with another text and order: the earlier search must not
        // have narrowed it to one site.
        QCOMPARE(after->filterAndSort(QString(), SiteSort::score).size(), 3);
    }
};

QM_TEST_GUILESS_MAIN(SiteRowsTest)
#include "site_rows_test.moc"
