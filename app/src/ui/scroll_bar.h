#pragma once
#include <QScrollBar>

class QAbstractScrollArea;

namespace qm::ui {

// A slim scroll bar painted in the theme's colours.
class KitScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KitScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Gives a scroll area the kit's bars and a frameless, transparent look.
    static void dress(QAbstractScrollArea *area);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hover = false;
};

} // namespace qm::ui
