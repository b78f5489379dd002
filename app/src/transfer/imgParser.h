#pragma once

#include "transfer/parserCore.h"
#include "transfer/rasterRows.h"

#include <QByteArray>
#include <QImage>

// The parser of a raster picture: one byte per pixel, 0 burn and 255 leave,
// at 90 pixels per inch and at most 1023 pixels wide after an import.
class ImgParser : public ParserCore
{
public:
    explicit ImgParser(int dealType);
    ImgParser(const ImgParser &other);
    ImgParser &operator=(const ImgParser &other);
    ~ImgParser() override;

    QPointF getStartPoint() override;
    QByteArray toByte() override;
    int readData(const QJsonObject &obj) override;
    void writeDown(QJsonObject &obj) const override;
    bool loadFile(const QString &filePath) override;
    QList<QColor> colorMap() override;
    QStringList toGcode(double a, double b, double c, double d, double e, double f,
                        QList<ParamData *> rows) override;
    QSizeF outerSize() override;
    double dpi() override;
    int parserType() override;

private:
    void initMenber();
    void copyMenber(const ImgParser &other);
    void deleteMenber();

    // Replaces the picture by the grey levels of the image; with
    // honourAlpha, every pixel that is not fully opaque is leave. False, with
    // the picture unchanged, when memory for the conversion ran out.
    bool takeGreyLevels(const QImage &image, bool honourAlpha);
    // Burn or leave by the parser's reduction method.
    void reduce();
    void froydSteinbergMethod();
    void binarization();
    static unsigned char saturated_add(unsigned char value, int delta);
    // The picture as the project file stores it (opaque colour pixels in
    // Format_ARGB32), and as the canvas document shows it: grey levels, which
    // the renderer keeps at one byte a pixel and Qt's SVG handler takes as
    // they are (a picture with an alpha channel it converts once more, on
    // pooled threads for a large one).
    QByteArray toPng(QImage::Format format) const;
    QByteArray toGreyPng() const;
    static QByteArray pngOf(const QImage &image);
    // The rows' G-code of the current pixels, written at the first call
    // after a change.
    const RasterRows &currentRows();

    static QPointF applyTransform(const QPointF &p, double a, double b, double c, double d,
                                  double e, double f);
    static void applyTransformWithOutPos(const double &x, const double &y, double *outX,
                                         double *outY, double a, double b, double c, double d);

    double resolution = 90.0;
    int width = 0;
    int height = 0;
    unsigned char *pixels = nullptr;
    int dealType = 0;

    RasterRows rasterRows;
    // The content stamp the rows were written for; 0 before any.
    quint64 rowsStamp = 0;
};
