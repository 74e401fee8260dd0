/*
 * Shows a fixed square thumbnail whose picture is fetched once, in the background, when the widget
 * is built. Each paint fills the rounded square first and lays the picture over it once there is
 * one.
 */
#include "features/more/post_thumb.h"
#include "core/async.h"
#include "desktop/plain_http.h"
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace qm::more {

PostThumb::PostThumb(QString url, QWidget *parent) : ui::KitWidget(parent)
{
    setFixedSize(64, 64);
    const QUrl parsed(url);
    // Only pictures from the web; anything else stays an empty square.
    if (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http"))
        async::detach(_load(std::move(url)), QStringLiteral("social"));
}

QCoro::Task<> PostThumb::_load(QString url)
{
    // Taken before the wait; afterwards only this pointer can tell whether the widget still
    // exists.
    QPointer self(this);
    QByteArray bytes;
    try {
        bytes = co_await plain_http::getText(QUrl(url), std::chrono::seconds(15));
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    QImage image;
    // Bytes that do not decode leave the image null.
    if (image.loadFromData(bytes)) {
        m_image = image;
        update();
    }
}

void PostThumb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(clip, th().surface);
    if (m_image.isNull())
        return;
    p.setClipPath(clip);
    const QImage scaled = m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRectF source(QPointF(), QSizeF(scaled.size()));
    const QSizeF target = QSizeF(size()) * devicePixelRatioF();
    // Cuts the middle out of the covering picture. At ratio 2 a 400 x 200 image is scaled to 256 x
    // 128, and the cut starts at x = (256 - 128) / 2 = 64.
    source = QRectF((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2, target.width(), target.height());
    p.drawImage(QRectF(rect()), scaled, source);
}

} // namespace qm::more
