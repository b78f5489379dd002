#include "presets/libraryListedData.h"

#include "transfer/svgParser.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

LibraryListedData::LibraryListedData(const QString &name, const QString &tag)
    : ListedDataCore(name, tag), parser(new SvgParser())
{
}

LibraryListedData::~LibraryListedData()
{
    delete parser;
}

void LibraryListedData::setData(const QJsonObject &element)
{
    // A drawing that does not read still becomes an entry; it only has no
    // icon, and choosing it places nothing.
    drawingRead = parser->readData(element.value(QStringLiteral("ImageData")).toObject()) == 0;
    renderIcon();
}

int LibraryListedData::dataType() const
{
    return 1;
}

QSize LibraryListedData::iconSizeFor(const QSizeF &drawingSize)
{
    const double width = std::round(drawingSize.width());
    const double height = std::round(drawingSize.height());
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return QSize();

    // The fit truncates like QSize::scaled; a hairline drawing keeps one pixel.
    const double side = IconSide;
    const double fittedWidth = side * width / height;
    if (fittedWidth <= side)
        return QSize(std::max(1, int(fittedWidth)), IconSide);
    return QSize(IconSide, std::max(1, int(side * height / width)));
}

void LibraryListedData::renderIcon()
{
    iconPixmap = QPixmap();
    const QSize size = iconSizeFor(parser->outerSize());
    if (size.isEmpty())
        return;

    // Drawn straight at thumbnail size: a full-size render of a large drawing
    // would need hundreds of megabytes for a 40-pixel picture.
    QSvgRenderer renderer(parser->toByte());
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    iconPixmap = pixmap;
}
