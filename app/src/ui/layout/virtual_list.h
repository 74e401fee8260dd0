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

class VirtualList {
public:
    using BuildItem = std::function<QWidget *(int index)>;

    virtual ~VirtualList() = default;
    virtual int count() const = 0;
    virtual void setItems(int count, BuildItem build) = 0;
    virtual QList<QWidget *> builtItems() const = 0;
};

} // namespace qm::ui
