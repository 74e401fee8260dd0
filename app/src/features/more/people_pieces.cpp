#include "features/more/people_pieces.h"
#include "core/async.h"
#include "desktop/plain_http.h"
#include "ui/language.h"
#include "ui/primitives/app_text.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <chrono>

namespace qm::more {

namespace {
QCoro::Task<> fetchPicture(QPointer<Avatar> self, QUrl url, std::function<void(Avatar *, QByteArray)> done)
{
    QByteArray bytes;
    try {
        bytes = co_await plain_http::getText(url, std::chrono::seconds(15));
    } catch (...) {
        co_return; // the tile stays
    }
    if (self)
        done(self, bytes);
}
} // namespace

QString initialOf(const QString &name) { return ui::initialsOf(name, 1); }

InitialTile::InitialTile(QString letter, int size, qreal radius, QWidget *parent)
    : ui::KitWidget(parent), m_letter(std::move(letter)), m_size(size), m_radius(radius)
{
    setFixedSize(size, size);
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
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorAlpha::op(t.primary, 0.12));
    p.drawRoundedRect(box, radius, radius);
    const ui::TextStyle style = ui::AppText::styleOf(context, ui::TextVariant::body, ui::TextWeight::bold, t.primary);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, letter);
}

void InitialTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), m_letter, m_radius, this);
}

Avatar::Avatar(const std::optional<QString> &url, int size, QWidget *fallback, QWidget *parent)
    : ui::KitWidget(parent), m_size(size), m_fallback(fallback)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fallback->setParent(this);
    fallback->move(0, 0);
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
    const QSizeF shown = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
    p.drawPixmap(QPointF((m_size - shown.width()) / 2, (m_size - shown.height()) / 2), m_picture);
}

} // namespace qm::more
