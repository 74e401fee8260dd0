#pragma once
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QImage>

namespace qm::more {

// A post's picture as a 64-square thumbnail with rounded corners on the surface colour;
// a picture that cannot be loaded leaves the square empty.
class PostThumb : public ui::KitWidget {
    Q_OBJECT
public:
    explicit PostThumb(QString url, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _load(QString url);
    QImage m_image;
};

} // namespace qm::more
