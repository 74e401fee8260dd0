#pragma once
#include <QJsonObject>
#include <QList>

namespace qm::models {

// A read-only view over one decoded JSON object. Making one never copies or checks the
// object (it is implicitly shared); every getter reads its key again.
class View {
public:
    View() = default;
    explicit View(QJsonObject object) : m_o(std::move(object)) {}
    const QJsonObject &json() const { return m_o; }

protected:
    QJsonObject m_o;
};

// Wraps every object of a list as a view, keeping the order.
template <class V>
QList<V> wrapAll(const QList<QJsonObject> &objects)
{
    QList<V> out;
    out.reserve(objects.size());
    for (const QJsonObject &o : objects)
        out.append(V(o));
    return out;
}

} // namespace qm::models
