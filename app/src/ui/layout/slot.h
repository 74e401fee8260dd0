#pragma once
#include <QWidget>

class QVBoxLayout;

namespace qm::ui {

// A place on a page for one view that is built again when what it shows changes. The new
// view is put in before the old one goes, so the page keeps its height and scroll position.
class Slot : public QWidget {
    Q_OBJECT
public:
    explicit Slot(QWidget *view = nullptr, QWidget *parent = nullptr);
    void set(QWidget *view);
    QWidget *view() const { return m_view; }

private:
    QVBoxLayout *m_layout;
    QWidget *m_view = nullptr;
};

} // namespace qm::ui
