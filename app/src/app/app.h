#pragma once
#include <QWidget>

namespace qm {

// The root view. Until the app frame is in place it shows the product's name on the
// theme's background, so the window has something to draw from its first frame.
class QuillmorApp : public QWidget {
    Q_OBJECT
public:
    explicit QuillmorApp(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qm
