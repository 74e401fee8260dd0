// The composer's message field offscreen: its grey hint looks as the stock placeholder of the
// text field does, survives the cursor's partial repaints, and goes while text is typed.
#include "test_main.h"
#include "features/assistant/assistant_composer.h"
#include <QTest>

namespace view = qm::assistant_view;

namespace {
QImage picture(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
} // namespace

class ComposerEditTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholderLooksAsTheStockOne_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("width");
        QTest::newRow("one line") << QStringLiteral("Ask about your sites…") << 420;
        QTest::newRow("wrapped") << QStringLiteral("Sitelerinizi, anahtar kelimelerinizi ve rakiplerinizi sorun") << 150;
    }
    void placeholderLooksAsTheStockOne()
    {
        QFETCH(QString, hint);
        QFETCH(int, width);
        QWidget page;
        page.setFocusPolicy(Qt::StrongFocus); // no field holds the focus, so neither shows a cursor
        auto *ours = new view::ComposerEdit(&page);
        auto *stock = new view::ComposerEdit(&page);
        ours->setPlaceholder(hint);
        stock->setPlaceholderText(hint);
        for (auto *e : {ours, stock})
            e->setFixedWidth(width);
        stock->move(0, 70);
        page.resize(width, 140);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setFocus();
        QTRY_VERIFY(page.hasFocus());
        QCOMPARE(ours->accessibleName(), hint);

        const QImage shown = picture(ours);
        QCOMPARE(shown, picture(stock));
        auto *blank = new view::ComposerEdit(&page);
        blank->setFixedWidth(width);
        QVERIFY(shown != picture(blank)); // the hint is there at all

        // The cursor blinks by repainting its own rectangle; the hint around it stays whole.
        ours->setFocus();
        QTRY_VERIFY(ours->hasFocus());
        ours->viewport()->repaint(ours->cursorRect().adjusted(-1, -1, 1, 1));
        page.setFocus();
        QTRY_VERIFY(page.hasFocus());
        QTRY_COMPARE(picture(ours), shown);

        // Typed text replaces it; emptied again, it is back.
        ours->setPlainText(QStringLiteral("x"));
        QVERIFY(picture(ours) != shown);
        stock->setPlainText(QStringLiteral("x"));
        QTRY_COMPARE(picture(ours), picture(stock));
        ours->clear();
        QTRY_COMPARE(picture(ours), shown);
    }
};

QM_TEST_MAIN(ComposerEditTest)
#include "composer_edit_test.moc"
