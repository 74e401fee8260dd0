#pragma once
#include "ui/kit_widget.h"
#include "ui/markdown/markdown_parser.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <functional>
#include <optional>
#include <vector>

class QTimer;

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
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void themeChanged() override;

private:
    // One block: its source, and its spans and painted text once it is first needed. Only
    // the blocks painted, those near the end (a chat shows its end first) and those laid
    // out a few at a time while the program is idle pay for shaping and layout.
    struct Laid {
        markdown::BlockKind kind;
        int level = 0;
        QString source;
        QString marker;
        qreal markerW = 0;
        mutable std::optional<QList<markdown::Span>> spans;
        mutable std::optional<TextBox> box;
        // The text's height at the width it was last laid out at (-1: none).
        mutable qreal laidWidth = -1;
        mutable qreal laidHeight = 0;
    };
    void rebuild();
    void restyle();
    const QList<markdown::Span> &spansOf(const Laid &l) const;
    const TextBox &boxOf(const Laid &l) const;
    // The height of a block's text at a width: laid out when it was, or when it lies within
    // what is laid out at once, else estimated from its length.
    // `atOnce` false: only what is laid out already, the rest estimated.
    qreal textHeight(size_t index, qreal width, bool atOnce = true) const;
    // With the space a rule takes.
    qreal blockHeight(size_t index, qreal width, bool atOnce = true) const;
    qreal estimate(const Laid &l, qreal width) const;
    static bool isLaidOut(const Laid &l, qreal width);
    qreal layOut(const Laid &l, qreal width) const;
    // Lays out the blocks that meet the rows from `top` to `bottom` at this width; whether a
    // height came out other than estimated.
    bool layOutBetween(qreal top, qreal bottom, qreal width);
    // Lays out more of the blocks not laid out yet, for a few milliseconds.
    void layOutIdle();
    void scheduleIdle();
    qreal layoutHeight(qreal width, bool atOnce = true) const;
    // Calls f(index, laid block, top, text x, text width) for each block at this width.
    void walk(qreal width, const std::function<void(size_t, const Laid &, qreal top, qreal x, qreal w)> &f, bool atOnce = true) const;
    QStringList linkTargets() const;

    QString m_text;
    qreal m_size;
    std::vector<Laid> m_laid;
    // Blocks from here to the end are laid out whenever their height is asked.
    size_t m_atOnce = 0;
    mutable qreal m_averageAdvance = -1;
    QTimer *m_idle = nullptr; // made for a text long enough to need it
    PressTracker<QString> m_press;
    int m_focusLink = -1;
    bool m_restyle = false; // colours changed; done at the next paint (only shown texts pay)
};

} // namespace qm::ui
