/*
 * Builds small SVG and raster test files in a temporary folder and hands back their paths. The SVG
 * markup is put together in memory and written through text(), while the raster image is painted
 * and saved directly. A failed write gives an empty string, so callers can test the returned path.
 */
#include "itemFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

QString ItemFixture::drawing(const QTemporaryDir &dir, const QString &name, double widthMM,
                             double heightMM, const QList<QColor> &colours, double leftMM,
                             double topMM)
{
    QString body;
    for (const QColor &colour : colours) {
        body += QStringLiteral("<path d=\"M%1 %2 H%3 V%4 H%1 Z\" fill=\"none\" stroke=\"%5\" "
                               "stroke-width=\"0\"/>")
                    .arg(leftMM)
                    .arg(topMM)
                    .arg(leftMM + widthMM)
                    .arg(topMM + heightMM)
                    .arg(colour.name());
    }
    // The page reaches 10 mm past the right and bottom edges, and the viewBox repeats its numbers,
    // so one path unit is one millimetre. A width of 20 at left 5 gives a page 35 mm wide.
    const double right = leftMM + widthMM + 10;
    const double bottom = topMM + heightMM + 10;
    const QByteArray svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                       "viewBox=\"0 0 %1 %2\">%3</svg>")
            .arg(right)
            .arg(bottom)
            .arg(body)
            .toUtf8();
    return text(dir, name, svg);
}

QString ItemFixture::picture(const QTemporaryDir &dir, const QString &name, int width, int height,
                             const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Black covers the top-left quarter and one pixel more each way: 16 by 11 in a 30 by 20
    // picture.
    painter.fillRect(0, 0, width / 2 + 1, height / 2 + 1, Qt::black);
    painter.end();
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

QString ItemFixture::text(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return path;
}
