#pragma once
#include "ui/kit_widget.h"
#include "ui/layout/scroll_follower.h"
#include "ui/layout/virtual_list.h"
#include <QPointer>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

namespace qm::ui {

// One column of rows of varying height for lists that grow with the service's data. It
// sits in the page's scroll area; only the rows in view, plus a margin, exist as widgets.
// A row that leaves the margin is kept and refilled for a row coming into view (when the
// rows can be refilled), else dropped. Heights are those of the rows met so far at the
// current width, and an estimate from them for the others. The screen filters and sorts its
// data and hands the list the count and how to build row i; setRows() keeps the widget,
// so the page keeps its scroll position across refreshes.
class LazyList : public KitWidget, public VirtualList {
    Q_OBJECT
public:
    using Rows = VirtualRows;
    struct Options {
        // Empty space between two rows (cards in a column).
        int spacing = 0;
        // Instead: a 1 px line in the theme's line colour between two rows, this far from the left.
        std::optional<qreal> dividerIndent = {};
        // The height of a row before any was measured.
        int estimatedRowHeight = 64;
    };

    LazyList(Options options, Rows rows, QWidget *parent = nullptr);

    // The list a view rebuilt from new data shows: `held` the first time, made then, and
    // given the new rows later, so that it keeps its measured rows and the page its scroll
    // position. The caller puts it into the new view.
    static LazyList *keep(QPointer<LazyList> &held, Options options, Rows rows);

    // New data: the rows in view are refilled or built again; the scroll position stays.
    void setRows(Rows rows);
    int count() const override { return m_rows.count; }
    // Rows without a refill (VirtualList).
    void setItems(int count, BuildItem build) override { setRows({.count = count, .build = std::move(build)}); }
    QList<QWidget *> builtItems() const override { return shownRows(); }

    // The rows that exist and are shown, by index.
    QList<QWidget *> shownRows() const;
    QWidget *rowWidget(int index) const;
    // The index a shown row stands for, -1 for none.
    int indexOf(const QWidget *row) const;
    // Row widgets alive, shown or kept for reuse.
    int widgetCount() const;

    // The current row (keyboard focus moves it with the arrow keys, Home and End); -1: none.
    int currentIndex() const { return m_current; }
    // Makes `index` current, scrolls it into view and gives its row the focus.
    void setCurrentIndex(int index);
    void scrollToRow(int index);
    // Top of row `index` in the list's coordinates, with the heights known now.
    int rowTop(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    QAccessibleInterface *createAccessible() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void moveEvent(QMoveEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    struct Shown {
        int index;
        QWidget *widget;
    };
    // The user scrolled.
    void scrolled();
    // `settle`: not called from inside a layout pass, so the page may be laid out at once.
    // `measureShown`: the rows already shown are measured again (a row may have asked for
    // another size); a scroll step measures only the rows it brings.
    void arrange(bool settle = false, bool measureShown = true);
    // Puts the rows at their places; the region of the list that changed by it.
    QRegion place();
    void dropAll();
    // Hides the kept rows a pass did not refill.
    void hidePool();
    QRect reach() const;
    // Once, after the list's first paint: builds the rows ahead of the view.
    void buildAheadAfterPaint();
    int gap() const { return m_opt.dividerIndent ? 1 : std::max(0, m_opt.spacing); }
    int heightOf(int index) const;
    qreal average() const;
    bool setMeasured(int index, int height, bool fresh);
    void resetHeights();
    void holdPosition();
    void settlePage();
    int indexAtY(int y) const;
    // Makes the sums above the rows right up to row boundary `index`.
    void extendPrefix(int index) const;
    void watchRow(QWidget *row);
    QWidget *take(int index);
    void release(QWidget *row);
    bool handleKey(QWidget *row, int key);

    Options m_opt;
    Rows m_rows;
    // Per row: the measured height at m_measuredWidth, -1 while unknown.
    std::vector<int> m_heights;
    qint64 m_measuredSum = 0;
    int m_measuredCount = 0;
    int m_measuredWidth = -1;
    // The height an unmeasured row counts for. Fractional: at 10,000 rows a whole pixel more
    // or less is 10,000 px of page.
    qreal m_unknownHeight;
    // Per row boundary (count + 1 of them): the measured heights above it and how many rows
    // above it are not measured yet, so that a top is these, the estimate and the gaps.
    // Right up to m_prefixValid, extended on demand: a row measured anew leaves those above
    // it as they are, and a new estimate leaves all of them.
    mutable std::vector<qint64> m_measuredAbove;
    mutable std::vector<int> m_unknownAbove;
    mutable int m_prefixValid = 0;
    std::vector<Shown> m_shown; // by index
    QList<QWidget *> m_pool;    // hidden, waiting to be refilled
    ScrollFollower m_scroll{this, [this] { arrange(); }, [this] { scrolled(); }};
    int m_current = -1;
    // The first row in view and its distance from the viewport's top: kept when heights
    // above it change or the data is refreshed.
    int m_anchor = -1;
    int m_anchorOffset = 0;
    // The user left the page at its end: it stays there while the rows there are measured.
    bool m_atEnd = false;
    bool m_arranging = false;
    bool m_arrangeQueued = false;
    // Rows ahead of the view are built once the list has been painted: the first frame
    // needs only the rows it shows.
    bool m_ahead = false;
    bool m_aheadQueued = false;
};

} // namespace qm::ui
