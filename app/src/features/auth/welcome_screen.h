#pragma once
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include <QList>
#include <functional>

class QVariantAnimation;

namespace qm {

namespace ui {
class AppButton;
class Orb;
} // namespace ui
namespace auth {
class IntroPager;
}

// The pager's dots: the current one 22 px wide in the accent colour, the others 8 px in
// the border colour; widths and colours move over 200 ms. A tap asks for that page.
class PageDots : public ui::KitWidget {
    Q_OBJECT
public:
    PageDots(int count, std::function<void(int)> onTap, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return m_current; }
    // The width a dot is drawn with now.
    qreal dotWidth(int index) const;
    QRectF dotRect(int index) const;
    // The dot under a point (a generous target around each), or -1.
    int dotAt(const QPointF &pos) const;
    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    int m_count;
    std::function<void(int)> m_onTap;
    int m_current = 0;
    QList<qreal> m_t; // 1 for the current dot, 0 for the others, between while moving
    QList<qreal> m_from;
    QVariantAnimation *m_anim;
    ui::PressTracker<int> m_press{{}, -1};
};

// The first page a signed-out user sees: brand, language, the orb, three intro pages and
// the ways to sign in or register.
class WelcomeScreen : public ui::KitWidget {
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);

    int currentPage() const { return m_index; }
    auth::IntroPager *pager() const { return m_pager; }
    PageDots *dots() const { return m_dots; }
    ui::Orb *orb() const { return m_orb; }
    ui::AppButton *signInButton() const { return m_signIn; }

    // min(0.6 × window width, 240).
    static qreal orbSizeFor(int windowWidth);

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void fitOrb();

    int m_index = 0;
    auth::IntroPager *m_pager;
    PageDots *m_dots;
    ui::Orb *m_orb = nullptr;
    QWidget *m_orbBox;
    ui::AppButton *m_signIn;
    ui::AppButton *m_register;
    qreal m_orbSize = -1;
};

} // namespace qm
