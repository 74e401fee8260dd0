#pragma once
#include <QList>
#include <QWidget>

class QBoxLayout;

namespace qm::ui {

enum class MainAxis { start, center, end, spaceBetween };
enum class CrossAxis { start, center, end, stretch };
enum class Axis { vertical, horizontal };

namespace primitives {
// The children with an empty box of `gap` before every child but the first. The boxes are
// new widgets (owned by whoever takes the list into a layout).
QList<QWidget *> gapped(const QList<QWidget *> &children, qreal gap, Axis axis = Axis::vertical);
} // namespace primitives

// A row with gaps across the full width. With `wrap` the children flow into further runs
// `gap` apart instead, each centred in its run.
class HRow : public QWidget {
    Q_OBJECT
public:
    HRow(const QList<QWidget *> &children, qreal gap, CrossAxis cross = CrossAxis::center, MainAxis main = MainAxis::start,
         bool wrap = false, QWidget *parent = nullptr);

    // Lets a child take the remaining width (several share it by their factors).
    HRow *setFill(QWidget *child, int stretch = 1);
    void addChild(QWidget *child);

private:
    QLayout *m_layout;
    CrossAxis m_cross;
    MainAxis m_main;
    bool m_wrap;
};

// A column with gaps, as tall as its children; children stretched to the width by default.
class VCol : public QWidget {
    Q_OBJECT
public:
    VCol(const QList<QWidget *> &children, qreal gap, CrossAxis cross = CrossAxis::stretch, QWidget *parent = nullptr);
    void addChild(QWidget *child);

private:
    QBoxLayout *m_layout;
    CrossAxis m_cross;
};

} // namespace qm::ui
