#pragma once
#include "ui/kit_widget.h"
#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace qm::auth {

// A horizontal pager: its pages side by side, dragged with the mouse (or the horizontal
// wheel) and settling on the nearest page. It reports the page nearest to what it shows
// whenever that changes, during a drag or an animation too.
class IntroPager : public QWidget {
    Q_OBJECT
public:
    explicit IntroPager(const QList<QWidget *> &pages, QWidget *parent = nullptr);

    int count() const { return int(m_pages.size()); }
    int currentPage() const { return m_current; }
    // The position in pages (0 = the first page fully shown).
    qreal position() const { return m_pos; }
    void animateTo(int page, int durationMs = 300);
    void jumpTo(int page);

Q_SIGNALS:
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    void setPosition(qreal pos);
    void place();
    void settle(qreal velocity);

    QList<QWidget *> m_pages;
    qreal m_pos = 0;
    int m_current = 0;
    QVariantAnimation *m_anim;
    bool m_dragging = false;
    QPointF m_pressAt;
    qreal m_pressPos = 0;
    qreal m_lastX = 0;
    qint64 m_lastT = 0;
    qreal m_velocity = 0; // pages per second
};

// One page of the pager as the keyboard and assistive technology meet it: it takes the
// focus (the pager then shows it), draws the focus ring round its content, reads as a
// group named by its title with its place ("1 of 3") as description, and moves to the
// neighbouring page with the arrow keys.
class IntroPage : public ui::KitWidget {
    Q_OBJECT
public:
    IntroPage(QWidget *content, std::function<QString()> title, int index, int count, QWidget *parent = nullptr);
    int index() const { return m_index; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return m_title(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;

private:
    void describe();
    std::function<QString()> m_title;
    int m_index;
    int m_count;
};

} // namespace qm::auth
