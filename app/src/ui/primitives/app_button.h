/*
 * Declares a push button that draws itself. Setters, input handlers and animations share one set
 * of fields, and paintEvent turns those into the box, focus mark, content and spinner. The press
 * tracker reports back through animatePress(), while a press from assistive technology goes
 * straight to press().
 */
#pragma once
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include <functional>

// Forward declarations are enough because the header names these types just by pointer or
// reference; holding one by value would need its full include.
class QPainter;
class QRectF;
class QVariantAnimation;

namespace qm::ui {

enum class ButtonVariant { primary, accent, aurora, secondary, ghost, danger };
enum class ButtonSize { lg, md, sm };

// The button. Disabled when `disabled` or `busy` is set or there is no action; busy shows
// a spinner in place of the leading icon. Pressing scales it to 0.98; Space and Enter
// press it from the keyboard.
class AppButton : public KitWidget {
    Q_OBJECT
public:
    // With the default empty onPressed the button starts inactive, until setOnPressed() supplies
    // an action.
    AppButton(Text label, ButtonVariant variant, ButtonSize size, std::function<void()> onPressed = {}, QWidget *parent = nullptr);
    ~AppButton() override;

    AppButton *setLabel(Text label);
    AppButton *setOnPressed(std::function<void()> onPressed);
    AppButton *setIcon(Icon icon);
    AppButton *setTrailingIcon(Icon icon);
    AppButton *setBusy(bool busy);
    AppButton *setDisabled(bool disabled);
    AppButton *setExpand(bool expand);
    AppButton *setVariant(ButtonVariant variant);

    QString label() const { return m_shownLabel; }
    bool isBusy() const { return m_busy; }
    // Enabled for the user: an action, neither busy nor disabled.
    bool isActive() const;
    ButtonVariant variant() const { return m_variant; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_shownLabel; }
    bool accessiblePressable() const override { return isActive(); }
    void accessiblePress() override { press(); }
    void addAccessibleState(QAccessible::State &s) const override;

    struct Metrics {
        qreal height;
        qreal font;
        qreal side;
        qreal icon;
    };
    static Metrics metricsOf(ButtonSize size);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void leaveEvent(QEvent *) override;
    void hideEvent(QHideEvent *) override;
    void showEvent(QShowEvent *) override;
    void languageChanged() override;
    void changeEvent(QEvent *) override;

private:
    void press();
    void animatePress();
    void refreshState();
    void updateSpinner();
    QFont labelFont() const;
    // The steps of paintEvent.
    void paintBox(QPainter &p, const QRectF &box, const QColor &fill, const QColor &border) const;
    void paintFocus(QPainter &p, const QRectF &box, const QColor &ink) const;
    void paintContent(QPainter &p, const QRectF &box, const QColor &ink) const;
    void paintSpinner(QPainter &p, const QRectF &iconBox, const QColor &ink) const;

    Text m_label;
    // The plain string behind label() and accessibleText(). It must be renewed whenever m_label or
    // the language changes, or screen readers would announce the old name.
    QString m_shownLabel;
    ButtonVariant m_variant;
    ButtonSize m_size;
    std::function<void()> m_onPressed;
    Icon m_icon;
    Icon m_trailing;
    // Kept apart from m_disabled so that the end of a busy spell does not enable a button that is
    // also disabled.
    bool m_busy = false;
    bool m_disabled = false;
    bool m_expand = false;
    // Members initialise in declaration order, so m_scale and the animation pointers below are not
    // set yet when this is built. The callback must not run during construction.
    PressTracker<> m_press{[this] { animatePress(); }};
    qreal m_scale = 1;
    qreal m_spin = 0;
    QVariantAnimation *m_scaleAnim = nullptr;
    QVariantAnimation *m_spinAnim = nullptr;
};

} // namespace qm::ui
