#pragma once
#include "ui/kit_widget.h"
#include <QPixmap>
#include <QPointer>
#include <optional>

// Pictures of people and organisations: a letter tile, and a picture from the web that
// keeps the tile when it cannot be loaded.
namespace qm::more {

// The first character of a name, upper-cased; empty for an empty name.
QString initialOf(const QString &name);

// A square with the primary colour at 12 % and one letter in bold primary text; a radius
// of half the size draws a circle.
class InitialTile : public ui::KitWidget {
    Q_OBJECT
public:
    InitialTile(QString letter, int size, qreal radius, QWidget *parent = nullptr);
    const QString &letter() const { return m_letter; }
    void setLetter(const QString &letter);
    QSize sizeHint() const override { return {m_size, m_size}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return m_letter; }

    // The tile in `box`, in `context`'s theme; for views that paint it among other parts.
    static void paint(QPainter &p, const QRectF &box, const QString &letter, qreal radius, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_letter;
    int m_size;
    qreal m_radius;
};

// A person's picture clipped to a circle, loaded from `url`; the fallback shows until the
// picture arrives and stays when there is none or loading fails.
class Avatar : public ui::KitWidget {
    Q_OBJECT
public:
    Avatar(const std::optional<QString> &url, int size, QWidget *fallback, QWidget *parent = nullptr);
    bool showsPicture() const { return !m_picture.isNull(); }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void loaded(const QByteArray &bytes);

    int m_size;
    QPointer<QWidget> m_fallback;
    QPixmap m_picture;
};

} // namespace qm::more
