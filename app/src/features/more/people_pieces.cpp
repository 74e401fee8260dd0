/*
 * Draws a letter tile and a round picture loaded from the web. The picture widget starts its
 * download when it is built and paints nothing itself until the bytes have been decoded, so its
 * fallback child shows meanwhile; then the fallback is hidden and the scaled picture is drawn. The
 * tile's painting is a static function, so that OrgCard can draw the same tile without a widget.
 */
#include "features/more/people_pieces.h"
#include "core/async.h"
#include "desktop/plain_http.h"
#include "ui/language.h"
#include "ui/primitives/app_text.h"
#include "ui/shape_cache.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <chrono>

namespace qm::more {

namespace {
// The pointer and the address are held by value for the whole wait. The result goes through a
// callback because loaded() is private: the lambda made in Avatar's constructor may call it, this
// function may not.
QCoro::Task<> fetchPicture(QPointer<Avatar> self, QUrl url, std::function<void(Avatar *, QByteArray)> done)
{
    QByteArray bytes;
    try {
        bytes = co_await plain_http::getText(url, std::chrono::seconds(15));
    } catch (...) {
        co_return; // the tile stays
    }
    // The avatar may have been destroyed during the download.
    if (self)
        done(self, bytes);
}
} // namespace

QString initialOf(const QString &name) { return ui::initialsOf(name, 1); }

InitialTile::InitialTile(QString letter, int size, qreal radius, QWidget *parent)
    : ui::KitWidget(parent), m_letter(std::move(letter)), m_size(size), m_radius(radius)
{
    setFixedSize(size, size);
    // Clicks pass through to the widget below, such as a tappable card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InitialTile::setLetter(const QString &letter)
{
    if (letter == m_letter)
        return;
    m_letter = letter;
    update();
}

void InitialTile::paint(QPainter &p, const QRectF &box, const QString &letter, qreal radius, const QWidget *context)
{
    const AppTheme &t = ThemeX::th(context);
    const QColor fill = ColorAlpha::op(t.primary, 0.12);
    const ui::TextStyle style = ui::AppText::styleOf(context, ui::TextVariant::body, ui::TextWeight::bold, t.primary);
    // Kept per letter and look: rasterising the rounded box costs more than the rest of a
    // row, and a list shows the same few letters over and over.
    const QString key =
        QStringLiteral("initial %1 %2 %3 %4").arg(letter).arg(radius).arg(fill.rgba(), 0, 16).arg(style.color.rgba(), 0, 16);
    p.save();
    p.translate(box.topLeft());
    // Drawn from (0, 0), so one kept shape serves every position. Letter, radius and both colours
    // are in the key and the size is passed beside it; another input that changes the look must
    // join the key.
    ui::paintCachedShape(p, key, box.size().toSize(), [&](QPainter &q) {
        const QRectF at(QPointF(0, 0), box.size());
        q.setPen(Qt::NoPen);
        q.setBrush(fill);
        q.drawRoundedRect(at, radius, radius);
        q.setFont(style.font);
        q.setPen(style.color);
        q.drawText(at, Qt::AlignCenter, letter);
    });
    p.restore();
}

void InitialTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), m_letter, m_radius, this);
}

// The fallback must not be null. It becomes a child of the avatar, which then owns it.
Avatar::Avatar(const std::optional<QString> &url, int size, QWidget *fallback, QWidget *parent)
    : ui::KitWidget(parent), m_size(size), m_fallback(fallback)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fallback->setParent(this);
    fallback->move(0, 0);
    // A missing url gives an empty address, which is not valid, so nothing is fetched.
    const QUrl address(url.value_or(QString()));
    // Only web pictures; anything else keeps the tile.
    if (address.isValid() && (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http")))
        async::detach(fetchPicture(this, address, [](Avatar *a, QByteArray b) { a->loaded(b); }), QStringLiteral("avatar"));
}

void Avatar::loaded(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        return;
    const qreal dpr = devicePixelRatioF();
    // Scaled to cover the square in device pixels. For size 40 at ratio 2 the target is 80 x 80,
    // and a 200 x 100 picture becomes 160 x 80.
    m_picture = QPixmap::fromImage(image.scaled(QSize(m_size, m_size) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_picture.setDevicePixelRatio(dpr);
    if (m_fallback)
        m_fallback->hide();
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    p.setClipPath(circle);
    // Back in logical pixels, that picture is 80 x 40 and is drawn at x = (40 - 80) / 2 = -20, so
    // the circle shows its middle.
    const QSizeF shown = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
    p.drawPixmap(QPointF((m_size - shown.width()) / 2, (m_size - shown.height()) / 2), m_picture);
}

} // namespace qm::more
