#pragma once
#include <QMouseEvent>
#include <functional>
#include <utility>

namespace qm::ui {

// The mouse press of a widget that acts on a click: what a left press started on (the
// whole widget, a segment, a link) is held until the release, and the release over the
// same thing completes the click. Presses that start nothing and releases with nothing
// held are ignored, so they go on to the parent. `changed` runs whenever the held press
// starts or ends (to repaint a pressed look).
template <class Key = bool>
class PressTracker {
public:
    explicit PressTracker(std::function<void()> changed = {}, Key none = Key{}) : m_changed(std::move(changed)), m_none(none), m_held(none)
    {
    }

    bool held() const { return m_held != m_none; }

    // From mousePressEvent: `at` is what is under the press (none: nothing to press there).
    bool press(QMouseEvent *e, const Key &at)
    {
        if (e->button() != Qt::LeftButton || at == m_none) {
            e->ignore();
            return false;
        }
        set(at);
        return true;
    }

    // From mouseReleaseEvent: `at` is what is under the release. True when the click is
    // complete: the left button let go over what was pressed.
    bool release(QMouseEvent *e, const Key &at)
    {
        if (!held()) {
            e->ignore();
            return false;
        }
        const Key was = m_held;
        set(m_none);
        return e->button() == Qt::LeftButton && at == was;
    }

    // Leaving the widget or its turning inactive drops a held press.
    void cancel() { set(m_none); }

private:
    void set(const Key &key)
    {
        if (key == m_held)
            return;
        m_held = key;
        if (m_changed)
            m_changed();
    }

    std::function<void()> m_changed;
    Key m_none;
    Key m_held;
};

} // namespace qm::ui
