#pragma once
#include "ui/kit_widget.h"
#include "ui/language.h"
#include <QList>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace qm::ui {

class SegmentRow;

// The segmented selector without its value type: segments by index. It reports taps (also
// on the selected segment) and keys: Left/Right/Home/End move to a neighbour and choose it,
// Space/Enter choose the focused one. A choice shows as selected once reported, unless the
// listener answered with a selection of its own (setSelectedIndex) meanwhile.
class SegmentedBase : public KitWidget {
    Q_OBJECT
public:
    struct Segment {
        Text label;
        std::optional<int> count;
    };
    SegmentedBase(QList<Segment> segments, int selected, bool scrollable, QWidget *parent = nullptr);
    ~SegmentedBase() override;

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    int count() const { return int(m_segments.size()); }
    const QList<Segment> &segments() const { return m_segments; }
    bool isScrollable() const { return m_scrollable; }
    SegmentRow *row() const { return m_row; }
    // The rectangle of a segment in this widget's coordinates.
    QRect segmentRect(int index) const;
    bool paintsSurface() const override { return true; }
    // A tap, key or assistive press on a segment: reports it, then shows it.
    void choose(int index);

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Segment> m_segments;
    int m_selected;
    quint64 m_answers = 0; // setSelectedIndex calls, also those that change nothing
    bool m_scrollable;
    SegmentRow *m_row = nullptr;
    QScrollArea *m_scroll = nullptr;
};

template <class T>
struct SegmentOption {
    T value;
    Text label;
    std::optional<int> count;
};

// The typed selector: `onChanged` gets the tapped option's value, which then shows as the
// selection; a caller that refuses it answers with setValue.
template <class T>
class Segmented : public SegmentedBase {
public:
    Segmented(QList<SegmentOption<T>> options, T value, std::function<void(T)> onChanged, bool scrollable, QWidget *parent = nullptr)
        : SegmentedBase(toSegments(options), indexIn(options, value), scrollable, parent),
          m_options(std::move(options)),
          m_onChanged(std::move(onChanged))
    {
        QObject::connect(this, &SegmentedBase::activated, this, [this](int i) {
            if (i >= 0 && i < m_options.size() && m_onChanged) {
                auto fn = m_onChanged;
                fn(m_options[i].value);
            }
        });
    }

    void setValue(const T &value) { setSelectedIndex(indexIn(m_options, value)); }

private:
    static QList<Segment> toSegments(const QList<SegmentOption<T>> &options)
    {
        QList<Segment> out;
        for (const auto &o : options)
            out.append({o.label, o.count});
        return out;
    }
    static int indexIn(const QList<SegmentOption<T>> &options, const T &value)
    {
        for (int i = 0; i < options.size(); ++i)
            if (options[i].value == value)
                return i;
        return -1;
    }

    QList<SegmentOption<T>> m_options;
    std::function<void(T)> m_onChanged;
};

} // namespace qm::ui
