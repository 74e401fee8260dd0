#pragma once
#include <QList>
#include <functional>

class QWidget;

namespace qm::ui {

// What a screen asks of a virtual list (LazyList's column, LazyGrid's tiles): how many
// items it stands for, new items in place of the old ones (the list stays, with the page's
// scroll position), and the item widgets that exist now.
// Which of its optional parts an item widget shows now. An item is best refilled by a
// widget of its own kind: that one shows and hides nothing, and each part shown inside a
// shown widget asks the display where the pointer is (a round trip).
int itemKind(const QWidget *item);
void setItemKind(QWidget *item, int kind);
// Shows or hides a part of an item when a refill changes it, and does nothing otherwise.
void setPartShown(QWidget *part, bool shown);

// The rows a virtual list shows: how many, how to build row i, and, where rows can be
// refilled, how to show row i on a widget made for another row and which parts row i shows.
struct VirtualRows {
    int count = 0;
    std::function<QWidget *(int index)> build;
    // Refills a row made for another index; false (or none): the row is built anew.
    std::function<bool(QWidget *row, int index)> rebind = {};
    // Which parts row `index` shows (itemKind): a kept row of that kind is refilled first.
    std::function<int(int index)> kind = {};
};

class VirtualList {
public:
    using BuildItem = std::function<QWidget *(int index)>;

    virtual ~VirtualList() = default;
    virtual int count() const = 0;
    virtual void setItems(int count, BuildItem build) = 0;
    virtual QList<QWidget *> builtItems() const = 0;
};

} // namespace qm::ui
