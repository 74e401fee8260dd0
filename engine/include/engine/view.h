#pragma once
#include <QWidget>

namespace engine {

// The engine's view: the content of the host's window, and the root the module builds into.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);

    bool hasPainted() const { return m_painted; }
    // Paints once into an offscreen image, for a window that is still hidden.
    void renderOffscreen();

signals:
    void firstFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_painted = false;
};

} // namespace engine
