// The Markdown subset: lines to blocks, inline tokens to spans, and where links may go.
#include "test_main.h"
#include "core/env.h"
#include "kit_test_support.h"
#include "ui/markdown/markdown_text.h"
#include <QtTest>

using namespace qm;
using namespace qm::ui;
using namespace qm::ui::markdown;

namespace {

// p(...) h2(...) hr li•(...) li3.(...); spans: text, B<..>, C<..>, L<label→target>, I<..>.
QString describe(const QList<Block> &blocks)
{
    // Flattens the blocks into one line, so that a table row can state kinds, markers and span
    // borders in a single string. Text that should have merged into one span shows up as an extra
    // "|".
    QStringList out;
    for (const Block &b : blocks) {
        QString head;
        switch (b.kind) {
        case BlockKind::paragraph: head = "p"; break;
        case BlockKind::heading: head = "h" + QString::number(b.level); break;
        // A rule has no spans, so it skips the brackets added after the switch.
        case BlockKind::rule: out << "hr"; continue;
        // Both list kinds print alike; only the marker tells them apart, as in "li•" and "li12.".
        case BlockKind::bullet:
        case BlockKind::numbered: head = "li" + b.marker; break;
        }
        QStringList spans;
        for (const Span &s : b.spans) {
            switch (s.kind) {
            case SpanKind::plain: spans << s.text; break;
            case SpanKind::bold: spans << "B<" + s.text + ">"; break;
            case SpanKind::code: spans << "C<" + s.text + ">"; break;
            case SpanKind::link: spans << "L<" + s.text + QString::fromUtf8("→") + s.target + ">"; break;
            case SpanKind::italic: spans << "I<" + s.text + ">"; break;
            }
        }
        out << head + "(" + spans.join("|") + ")";
    }
    return out.join(" / ");
}

} // namespace

// Tests the path of a link in stages: parse() turns source into blocks and spans and keeps
// whatever target was written, linkDestination() decides whether that target leads anywhere, and
// the widget test checks that a click obeys that decision.
class MarkdownTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // Both strings are decoded as UTF-8 because the bullets and arrows in the table are not
        // ASCII.
        auto row = [](const char *name, const char *src, const char *want) {
            QTest::newRow(name) << QString::fromUtf8(src) << QString::fromUtf8(want);
        };
        row("empty", "", "");
        row("lines join into one paragraph", "one\ntwo", "p(one two)");
        row("blank line splits paragraphs", "one\n\ntwo", "p(one) / p(two)");
        row("CRLF like LF", "one\r\n\r\ntwo\r\n", "p(one) / p(two)");
        row("paragraph lines trimmed", "  one  \n\ttwo", "p(one two)");
        row("heading level 2", "## Sub", "h2(Sub)");
        // Six hashes are the deepest heading; a seventh turns the whole line back into text,
        // hashes included.
        row("seven hashes are text", "####### word", "p(####### word)");
        row("hash without space is text", "#word", "p(#word)");
        // Indentation stops a heading but not a bullet, as the indented dash below shows.
        row("indented hash is text", "  # not", "p(# not)");
        row("heading ends the paragraph", "a\n# h\nb", "p(a) / h1(h) / p(b)");
        row("heading tokenised", "# **Bold** title", "h1(B<Bold>| title)");
        row("star bullet", "* item", "li•(item)");
        row("dash bullet indented", "   - item", "li•(item)");
        row("dot bullet", "• item", "li•(item)");
        // The marker is normalised: "3)" comes out as "3.", the same form as a number written with
        // a dot.
        row("numbered with paren", "3) third", "li3.(third)");
        row("numbered with dot", "12. twelfth", "li12.(twelfth)");
        // A digit and a dot make a list item only when a space follows, which keeps decimals at
        // the start of a line intact.
        row("decimal number is text", "1.5 million", "p(1.5 million)");
        row("spaced dashes are a bullet", "- - -", "li•(- -)");
        row("three stars are a rule", "***", "hr");
        row("dashes rule", " ---- ", "hr");
        row("underscores rule", "___", "hr");
        row("italic word", "a *word* b", "p(a |I<word>| b)");
        row("bold at line start is no bullet", "**Bold** start", "p(B<Bold>| start)");
        row("stars between digits stay", "2*3*4", "p(2*3*4)");
        row("spaced stars stay", "a * b * c", "p(a * b * c)");
        // The content of a bold span is not tokenised again, so the inner stars stay as text.
        row("no nesting inside bold", "**a *b* c**", "p(B<a *b* c>)");
        row("code keeps stars", "`a**b**`", "p(C<a**b**>)");
        row("unclosed bold stays", "**open", "p(**open)");
        row("unclosed code stays", "`open", "p(`open)");
        row("no code blocks", "```", "p(```)");
        row("precedence in a row", "**b** `c` [l](/x) *i*", "p(B<b>| |C<c>| |L<l→/x>| |I<i>)");
        row("link label not formatted", "[**x**](https://a.example)", "p(L<**x**→https://a.example>)");
        row("target with space is no link", "[x](a b)", "p([x](a b))");
        row("html shows literally", "<b>hi</b> & <script>x</script>", "p(<b>hi</b> & <script>x</script>)");
        // The target ends at the first closing paren, so the second one is left over as a plain
        // span. The parser does not judge the scheme; that is left to linkDestination().
        row("javascript link parsed, cut at the paren", "[click](javascript:alert(1))", "p(L<click→javascript:alert(1>|))");
        // A list item takes in no following line: "c" starts a new paragraph although no blank
        // line comes before it.
        row("list item between paragraph lines", "a\n- b\nc", "p(a) / li•(b) / p(c)");
    }
    void parse()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(describe(markdown::parse(source)), expected);
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url");
        // A target that starts with a slash is a path on the dashboard and gets its host in front.
        QTest::newRow("dashboard path") << "/settings"
                                        << "https://" + Env::dashboardHost() + "/settings";
        QTest::newRow("http") << "http://a.example/x"
                              << "http://a.example/x";
        QTest::newRow("https") << "https://a.example"
                               << "https://a.example";
        // An empty result means the link leads nowhere. The scheme is compared case-sensitively,
        // so even a web address in capitals is refused.
        QTest::newRow("upper-case scheme") << "HTTPS://A.EXAMPLE"
                                           << "";
        QTest::newRow("mailto") << "mailto:a@b.example"
                                << "";
        QTest::newRow("javascript") << "javascript:alert(1"
                                    << "";
        QTest::newRow("relative") << "docs/page"
                                  << "";
    }
    void destinations()
    {
        QFETCH(QString, target);
        QFETCH(QString, url);
        QCOMPARE(markdown::linkDestination(target), url);
    }

    void widgetStylesSpansAndOpensOnlyAllowedLinks()
    {
        kittest::ThemedRoot root(AppThemeMode::dark, {500, 300});
        QStringList opened;
        // The opener belongs to the class and not to one widget; here it records the addresses in
        // place of opening them.
        MarkdownText::setOpener([&](const QString &url) { opened << url; });
        auto *md = new MarkdownText("Go [there](/sites) or `code` **b**\n\n[bad](javascript:x)", 14, root.widget.get());
        // The height has to come from the width first, since the text wraps.
        md->setGeometry(0, 0, 500, md->heightForWidth(500));
        root.widget->show();

        const QList<TextSpan> spans = md->blockSpans(0);
        // The first paragraph splits into "Go ", the link, " or ", the code, a space and the bold
        // word, so the styled spans sit at indices 1, 3 and 5.
        QCOMPARE(spans.size(), 6);
        QCOMPARE(spans[1].link, QStringLiteral("/sites"));
        QCOMPARE(spans[1].color, AppTheme::dark().primary);
        QCOMPARE(spans[1].font.weight(), QFont::DemiBold);
        QCOMPARE(spans[3].font.family(), fonts::monoFamily());
        // The value is ARGB: white at alpha 0x14, which is 20 of 255.
        QCOMPARE(spans[3].background, QColor::fromRgba(0x14FFFFFF));
        QCOMPARE(spans[5].font.weight(), QFont::Bold);

        // Tap on the first link: find a point over it.
        QPoint hit;
        // The link's place depends on font metrics, so the test searches for it. With y at 10 a
        // found point can never be the null point (0, 0), which here means "not found".
        for (int x = 0; x < 200 && hit.isNull(); ++x)
            if (md->linkAt(QPoint(x, 10)) == QLatin1String("/sites"))
                hit = QPoint(x, 10);
        QVERIFY(!hit.isNull());
        QTest::mouseClick(md, Qt::LeftButton, {}, hit);
        QCOMPARE(opened, QStringList({"https://" + Env::dashboardHost() + "/sites"}));

        // The second paragraph's link shows as a link but goes nowhere.
        QPoint bad;
        // Starts at y = 20 to look below the first line of text.
        for (int y = 20; y < md->height() && bad.isNull(); ++y)
            for (int x = 0; x < 100 && bad.isNull(); ++x)
                if (md->linkAt(QPoint(x, y)) == QLatin1String("javascript:x"))
                    bad = QPoint(x, y);
        QVERIFY(!bad.isNull());
        QTest::mouseClick(md, Qt::LeftButton, {}, bad);
        // Still one entry: the click on the refused link did not reach the opener.
        QCOMPARE(opened.size(), 1);

        // Keyboard: Tab into the text focuses the first link, Enter opens it.
        root.widget->activateWindow();
        // A widget gets keyboard focus only in an active window, so the test waits for activation
        // before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(root.widget.get()));
        // The reason matters: arriving by Tab is what selects the first link, which Return then
        // opens as the second entry.
        md->setFocus(Qt::TabFocusReason);
        QVERIFY(md->hasFocus());
        QTest::keyClick(md, Qt::Key_Return);
        QCOMPARE(opened.size(), 2);
        // The opener holds a reference to the local list, so it is cleared before that list goes
        // out of scope.
        MarkdownText::setOpener({});
    }

    void headingSizesFollowTheLevel()
    {
        kittest::ThemedRoot root;
        // Each heading line becomes its own block without blank lines between, so block 3 is the
        // level 6 heading.
        MarkdownText md("# One\n## Two\n### Three\n###### Six");
        QCOMPARE(md.blockSpans(0).first().font.pixelSize(), 17);
        QCOMPARE(md.blockSpans(0).first().font.weight(), QFont::Bold);
        // QFont takes only whole pixel sizes, so a fractional size is read in points and converted
        // at 96 dpi: 15.5 px is 11.625 pt. The tolerance allows for rounding in the font.
        QVERIFY(std::abs(md.blockSpans(1).first().font.pointSizeF() * 96 / 72 - 15.5) < 0.3);
        QVERIFY(std::abs(md.blockSpans(3).first().font.pointSizeF() * 96 / 72 - 14.5) < 0.3);
    }
};

QM_TEST_MAIN(MarkdownTest)
#include "markdown_test.moc"
