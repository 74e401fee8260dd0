// Paints the app mark and the tray icon into an asset folder:
//   qm_paint_brand <assets dir>   → brand/brand-mark.png (512 px), brand/tray.ico (16, 24, 32, 48 px)
// The ICO holds 32-bit images with alpha, as every Windows version reads them.
#include "ui/brand/brand_mark.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>

namespace {

QImage mark(int px, qreal radiusFactor)
{
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; the corners outside the clip would keep them without this
    // fill.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, px, px), px * radiusFactor, px * radiusFactor);
    p.setClipPath(clip);
    qm::ui::brand::paintMark(p, QRectF(0, 0, px, px));
    return img;
}

// Appends the value low byte first, whatever the byte order of the machine: 32 becomes 20 00 in
// hex.
void put16(QByteArray &b, quint16 v)
{
    v = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&v), 2);
}
void put32(QByteArray &b, quint32 v)
{
    v = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&v), 4);
}

// One icon image as a DIB: BITMAPINFOHEADER, BGRA rows bottom-up, an empty AND mask.
QByteArray dib(const QImage &image)
{
    // Icon pixels carry straight alpha, so the premultiplied colours are converted back before the
    // bytes are read.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    // The height counts the colour rows and the mask rows together: 32 for a 16 px icon.
    put32(b, quint32(2 * h));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    // The mask has one bit a pixel and its rows are padded to four bytes: 4 bytes for 16 px, 8 for
    // 48 px.
    const int maskStride = ((w + 31) / 32) * 4;
    put32(b, quint32(w * h * 4 + maskStride * h));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append(char(qAlpha(c)));
        }
    }
    // With all mask bits zero, the alpha channel alone decides what is transparent.
    b.append(QByteArray(maskStride * h, '\0'));
    return b;
}

QByteArray ico(const QList<QImage> &images)
{
    QByteArray head;
    put16(head, 0);
    put16(head, 1);
    put16(head, quint16(images.size()));
    // The bodies are built first because each directory entry needs the size and offset of its
    // image.
    QList<QByteArray> bodies;
    for (const QImage &i : images)
        bodies.append(dib(i));
    // The images follow a 6-byte header and 16 bytes an entry, so four images start at byte 70.
    // The 16 px body takes 1128 bytes, which puts the next one at 1198.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype n = 0; n < images.size(); ++n) {
        const int s = images[n].width();
        // The field is one byte, so 256 is written as 0.
        head.append(char(s >= 256 ? 0 : s));
        head.append(char(s >= 256 ? 0 : s));
        head.append(char(0));
        head.append(char(0));
        put16(head, 1);
        put16(head, 32);
        put32(head, quint32(bodies[n].size()));
        put32(head, offset);
        offset += quint32(bodies[n].size());
    }
    for (const QByteArray &b : bodies)
        head.append(b);
    return head;
}

} // namespace

// Returns 2 for a missing argument, 1 when a file cannot be written and 0 on success.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qm_paint_brand <assets dir>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/brand");
    QDir().mkpath(dir);
    // The mark file is square: the app rounds it where it draws it.
    QImage png(512, 512, QImage::Format_ARGB32_Premultiplied);
    png.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is saved.
        QPainter p(&png);
        qm::ui::brand::paintMark(p, QRectF(0, 0, 512, 512));
    }
    if (!png.save(dir + QStringLiteral("/brand-mark.png")))
        return 1;
    // Each size is drawn four times larger and scaled down smoothly, 64 px for the 16 px icon,
    // which softens the edges.
    QList<QImage> sizes;
    for (int s : {16, 24, 32, 48})
        sizes.append(mark(s * 4, 0.24).scaled(s, s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QFile f(dir + QStringLiteral("/tray.ico"));
    if (!f.open(QIODevice::WriteOnly) || f.write(ico(sizes)) < 0)
        return 1;
    std::printf("wrote %s\n", qPrintable(dir));
    return 0;
}
