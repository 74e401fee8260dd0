#pragma once
#include <QList>
#include <algorithm>
#include <numeric>

namespace qm::screens {

// The row numbers 0..n-1 ordered by keys worked out beforehand, ties in row order: the
// order of a std::stable_sort by the same rule, without reading a row's data while sorting.
template <class Key, class Less>
QList<int> stableOrder(const QList<Key> &keys, Less less)
{
    QList<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[a], keys[b]); });
    return order;
}

} // namespace qm::screens
