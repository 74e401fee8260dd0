#pragma once
#include "ui/kit_widget.h"
#include "ui/markdown/markdown_parser.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <functional>
#include <vector>

namespace qm::ui {

// Renders an answer's Markdown subset as painted text: markup inside the answer shows as
// the text it is. Links go only where linkDestination allows; Tab moves between links and
// Enter opens the focused one.
class MarkdownText : public KitWidget {
    Q_OBJECT
public:
    explicit MarkdownText(QString text, qreal size = 14, QWidget *parent = nullptr);

    void setText(QString text);
    const QString &text() const { return m_text; }
    // The link target under a point, or empty.
    QString linkAt(const QPoint &pos) const;
    QString plainText() const;
    // The styled spans of one block as painted.
    QList<TextSpan> blockSpans(int index) const;

    // Where a tapped link goes; by default links::openWeb. Tests swap it.
    static void setOpener(std::function<void(const QString &url)> opener);
    static void open(const QString &target);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, 0}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return plainText(); }
    // Besides the whole text, each link is a link child with its text, target and press action.
    struct Link {
        QString text;
        QString target;
    };
    QList<Link> links() const;
    int accessiblePartCount() const override;
    AccessiblePart accessiblePart(int index) const override;
    void pressAccessiblePart(int index) override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void themeChanged() override;

private:
    struct Laid {
        markdown::BlockKind kind;
        TextBox box;
        QString marker;
        qreal markerW = 0;
    };
    void rebuild();
    void restyle();
    qreal layoutHeight(qreal width) const;
    // Calls f(laid block, top, text x, text width) for each block at this width.
    void walk(qreal width, const std::function<void(const Laid &, qreal top, qreal x, qreal w)> &f) const;
    QStringList linkTargets() const;

    QString m_text;
    qreal m_size;
    QList<markdown::Block> m_blocks;
    std::vector<Laid> m_laid;
    PressTracker<QString> m_press;
    int m_focusLink = -1;
    bool m_restyle = false; // colours changed; done at the next paint (only shown texts pay)
};

} // namespace qm::ui
