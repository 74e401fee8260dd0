#pragma once
#include "ui/color_ref.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include "ui/primitives/rows.h"
#include "ui/text_box.h"
#include <QPointer>
#include <functional>
#include <optional>

namespace qm::ui {

// One list row: a leading view or icon tile, the title (2 lines at most) and subtitle, an
// optional trailing view and a chevron when it can be tapped. Painted in one pass (only
// the leading and trailing views are widgets), so long lists stay cheap.
class AppListItem : public KitWidget {
    Q_OBJECT
public:
    struct Options {
        Text title = {};
        std::optional<Text> subtitle = {};
        Icon icon = {};
        Hue hue = Hue::cyan;
        ColorRef iconColor = {};
        QWidget *leading = nullptr;
        QWidget *trailing = nullptr;
        std::function<void()> onTap = {};
        std::optional<bool> chevron = {};
        bool danger = false;
    };
    explicit AppListItem(Options options, QWidget *parent = nullptr);

    // Other texts on the same parts, for a virtual list's refilled row.
    void setTexts(Text title, std::optional<Text> subtitle);

    bool showsChevron() const;
    Hue effectiveHue() const { return m_opt.danger ? Hue::danger : m_opt.hue; }
    QColor titleColor() const;
    QColor iconColor() const;
    QString titleText() const { return m_title.text(); }
    QString subtitleText() const { return m_subtitle.text(); }
    bool isPressed() const { return m_press.held(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    QString accessibleText() const override;
    bool accessiblePressable() const override { return bool(m_opt.onTap); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;
    bool event(QEvent *) override;

private:
    struct Geometry {
        qreal leadW = 0;
        qreal textX = 0;
        qreal textW = 0;
        qreal trailW = 0;
        qreal height = 0;
        qreal middleH = 0;
    };
    Geometry geometryFor(qreal width) const;
    void restyle();
    void place();

    Options m_opt;
    TextBox m_title;
    TextBox m_subtitle;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    PressTracker<> m_press{[this] { update(); }};
};

// The common row: an icon tile in a hue, title and subtitle, a chevron, opening something.
AppListItem *listRow(Text title, std::optional<Text> subtitle, Icon icon, Hue hue, std::function<void()> onTap);

// A titled card of rows with dividers (indent 68) between them.
class ListGroup : public VCol {
    Q_OBJECT
public:
    ListGroup(std::optional<Text> title, const QList<QWidget *> &children, QWidget *parent = nullptr);
    void addRow(QWidget *row);
    int rowCount() const { return m_rows; }
    int dividerCount() const;

private:
    QWidget *m_body = nullptr;
    int m_rows = 0;
};

} // namespace qm::ui
