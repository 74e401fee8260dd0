#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/metrics.h"
#include <QList>
#include <functional>

class QVariantAnimation;

namespace qm::ui {
class AppScreen;
}

namespace qm::auth {

// A tappable text in one colour and weight.
class TextLink : public ui::KitWidget {
    Q_OBJECT
public:
    TextLink(ui::Text text, ui::ColorRef color, ui::TextWeight weight, qreal size, std::function<void()> onTap,
             QWidget *parent = nullptr);
    QString shownText() const { return m_text.str(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Link; }
    QString accessibleText() const override { return shownText(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void languageChanged() override;

private:
    QFont linkFont() const;
    ui::Text m_text;
    ui::ColorRef m_color;
    ui::TextWeight m_weight;
    qreal m_size;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// An on/off switch: the track in the primary colour when on, in the line colour when off.
class ToggleSwitch : public ui::KitWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(ui::Text accessibleLabel, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override { return {44, 26}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return m_label.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { setOn(!m_on); }
    void addAccessibleState(QAccessible::State &s) const override;

Q_SIGNALS:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    ui::Text m_label;
    bool m_on = false;
    qreal m_pos = 0;
    QVariantAnimation *m_anim;
};

// "common.back" of the recovery pages: close the page when one lies below it, else
// go to "/login".
void backOrLogin(QWidget *page);

// A scrolling, padded page frame whose content sits in the middle of the height.
ui::AppScreen *centredPage();

// The sign-in pages' column: centred, at most `maxWidth` wide.
QWidget *centredColumn(const QList<QWidget *> &children, int gap, int maxWidth = 440);
// A row with `left` at the left edge and `right` at the right edge.
QWidget *edgeRow(QWidget *left, QWidget *right);

} // namespace qm::auth
