#pragma once

#include "presets/listedDataCore.h"

#include <QSize>
#include <QSizeF>

class SvgParser;

// One drawing of the image library, with a thumbnail that fits IconSide
// square pixels.
class LibraryListedData : public ListedDataCore
{
public:
    static constexpr int IconSide = 40;

    LibraryListedData(const QString &name, const QString &tag);
    ~LibraryListedData() override;
    LibraryListedData(const LibraryListedData &) = delete;
    LibraryListedData &operator=(const LibraryListedData &) = delete;

    // Reads the drawing from the element's "ImageData" and draws the icon.
    void setData(const QJsonObject &element) override;
    int dataType() const override;

    // The icon size for a drawing of the given size in drawing pixels: each
    // side rounded, then fitted into IconSide x IconSide with the aspect ratio
    // kept. Empty for a drawing without a usable size.
    static QSize iconSizeFor(const QSizeF &drawingSize);

    SvgParser *parser = nullptr;
    // Whether the drawing read; one that did not gives no item.
    bool drawingRead = false;

private:
    void renderIcon();
};
