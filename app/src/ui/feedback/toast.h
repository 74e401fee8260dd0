#pragma once
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <QList>
#include <QPointer>
#include <QString>

class QTimer;
class QVariantAnimation;

namespace qm {

enum class ToastKind { success, error, info };

namespace ui {
class GlowLayer;

// One toast on the root view's overlay: a surface card 12 px from the window's sides,
// 8 + 64 × index below the top (below the shown page's top bar, so the back button and
// the title stay in reach), with the kind's icon and the text; a tap dismisses it.
class ToastView : public KitWidget {
    Q_OBJECT
public:
    ToastView(ToastKind kind, QString text, QWidget *root);

    ToastKind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    int index() const;
    // Where the toast stands when its entrance has finished.
    QRect restingGeometry() const;
    // Stops the entrance at this many ms (for pictures of the kit).
    void freezeEntranceAt(int ms);
    qreal entrance() const { return m_t; }

    void relayout();
    // Looks again for the shown page's top bar.
    void updateClearance();
    // Above the pages, its shadow right below it.
    void raiseOnTop();

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    bool paintsSurface() const override { return true; }

    QString accessibleText() const override { return m_text; }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void themeChanged() override;

private:
    void updateShadow();

    ToastKind m_kind;
    QString m_text;
    TextBox m_box;
    qreal m_t = 0;
    QVariantAnimation *m_c = nullptr;
    PressTracker<> m_press;
    GlowLayer *m_shadow = nullptr;
    bool m_raising = false;
    qreal m_clearance = 0;
};

} // namespace ui

// Short-lived messages over every page, at most three at once (the oldest goes), each
// for 3500 ms. An empty text, or no root view yet, shows nothing.
class Toast {
public:
    Toast() = delete;
    static void success(const QString &text);
    static void error(const QString &text);
    static void info(const QString &text);

    // The toasts on screen, oldest first.
    static QList<ui::ToastView *> entries();
    // Removes every toast at once.
    static void clearAll();

private:
    friend class ui::ToastView;
    static void _show(ToastKind kind, const QString &text);
    static void _remove(ui::ToastView *entry);
    static QList<QPointer<ui::ToastView>> &_entries();
};

} // namespace qm
