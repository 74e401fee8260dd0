#pragma once
#include <optional>
#include <utility>

namespace qm {

// What is worked out from a list, kept while the same list comes back. Pages and frames are
// built anew on each navigation from a cell that keeps its list, so they share the work
// instead of repeating it for every item.
template <class List, class Value>
class ListMemo {
public:
    template <class Make>
    const Value &of(const List &list, Make make)
    {
        if (!m_list || !(*m_list == list))
            m_value.emplace(make(list));
        // An equal reload is kept too, so that later calls compare the shared list at once
        // instead of every item again.
        m_list = list;
        return *m_value;
    }

private:
    std::optional<List> m_list;
    std::optional<Value> m_value;
};

} // namespace qm
