#pragma once
// The program's window icon: the sizes a window system asks for, each read from its PNG
// when asked and kept nowhere, so no decoded image outlives the call that wanted it.
#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QString>

namespace host {

class AppIconEngine : public QIconEngine {
public:
    // `pattern` names the file of a size with "%1" for it (":/icons/app-%1.png").
    AppIconEngine(QString pattern, QList<int> sizes);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("host::AppIconEngine"); }

    // The file's size that serves `wanted`: the smallest at least as large, else the largest.
    int sourceSize(const QSize &wanted) const;

private:
    QString m_pattern;
    QList<int> m_sizes; // ascending
};

// The sizes the window gets: the title bar's and the task switcher's at scales 1 and 2. The
// larger images stay for the desktop's theme icons, which a dock reads from the desktop entry.
QList<int> windowIconSizes();
QIcon applicationIcon();

} // namespace host
