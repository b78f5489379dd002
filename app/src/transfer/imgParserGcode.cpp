#include "transfer/imgParser.h"

#include "transfer/paramData.h"
#include "transfer/unitTransfer.h"

#include <algorithm>
#include <limits>

namespace {

QString millimetres(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QStringList ImgParser::toGcode(double a, double b, double c, double d, double e, double f,
                               QList<ParamData *> rows)
{
    // Without a picture there is no pitch (it would divide by a zero width).
    if (rows.isEmpty() || width == 0 || height == 0 || pixels == nullptr)
        return QStringList();

    const ParamData *row = rows.first();
    const QPointF start = applyTransform(UnitTransfer::SvgPixelPointto(QPointF(0, 0), SVG_UNIT_MM, resolution),
                                         a, b, c, d, e, f);
    const double widthMm = UnitTransfer::SvgPixelto(width, SVG_UNIT_MM, resolution);
    const double heightMm = UnitTransfer::SvgPixelto(height, SVG_UNIT_MM, resolution);
    double rowLength = 0.0;
    double unused = 0.0;
    applyTransformWithOutPos(widthMm, heightMm, &rowLength, &unused, a, b, c, d);
    const double pitch = rowLength / width;
    const double speed = row->speed;
    const double overscan = std::max(5.0, 1.1 * 0.5 * speed * speed / 8000000.0);
    // A row from a hand-edited project may hold any percentage: the laser takes 0..255.
    const int power = std::clamp(int(row->laserPower * 255.0 / 100.0), 0, 255);

    const QString startX = millimetres(start.x());
    const RasterRows &written = currentRows();
    const int bodySize = 5 + written.pieceCount();
    const int passes = std::max(0, int(row->processTimes));
    // The passes are written straight into the result, the later ones
    // sharing the first one's strings: a picture's body runs to tens of
    // thousands of pieces.
    QStringList gcode;
    const qint64 pieces = 2 + qint64(passes) * (bodySize + 1);
    if (pieces < std::numeric_limits<int>::max())
        gcode.reserve(int(pieces));
    gcode << QStringLiteral("S0\n") << QStringLiteral("G1F") + QString::number(row->speed) + QStringLiteral("\n");
    if (passes == 0)
        return gcode;
    gcode << QStringLiteral("G00X") + startX + QStringLiteral("Y") + millimetres(start.y()) + QStringLiteral("\n")
          << QStringLiteral("G08P") + QString::number(pitch, 'f', 4) + QStringLiteral("\n")
          << QStringLiteral("G08X") + millimetres(overscan) + QStringLiteral("Z0\n")
          << QStringLiteral("G08N0\n")
          << QStringLiteral("S") + QString::number(power) + QStringLiteral("\n");
    for (const RasterRows::Run &run : written.runs()) {
        gcode += run.burnRows;
        if (run.blankRow >= 0)
            gcode << QStringLiteral("G00X") + startX + QStringLiteral("Y")
                    + millimetres(run.blankRow * pitch + start.y()) + QStringLiteral("\n");
    }
    const QString passEnd = QStringLiteral("\n~\n");
    gcode << passEnd;
    for (int pass = 1; pass < passes; ++pass) {
        for (int i = 2; i < 2 + bodySize; ++i)
            gcode << QString(gcode.at(i));
        gcode << passEnd;
    }
    return gcode;
}

// The rows depend on the pixels alone: a new placement, speed or power
// shares them, and only a change of the pixels writes them again.
const RasterRows &ImgParser::currentRows()
{
    if (rowsStamp != contentStamp()) {
        rasterRows.build(pixels, width, height);
        rowsStamp = contentStamp();
    }
    return rasterRows;
}
