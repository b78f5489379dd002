#include "transfer/imgParser.h"

#include "transfer/paramData.h"
#include "transfer/unitTransfer.h"

#include <algorithm>

namespace {

constexpr int DataLineLength = 59;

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
    QStringList body;
    body << QStringLiteral("G00X") + startX + QStringLiteral("Y") + millimetres(start.y()) + QStringLiteral("\n")
         << QStringLiteral("G08P") + QString::number(pitch, 'f', 4) + QStringLiteral("\n")
         << QStringLiteral("G08X") + millimetres(overscan) + QStringLiteral("Z0\n")
         << QStringLiteral("G08N0\n")
         << QStringLiteral("S") + QString::number(power) + QStringLiteral("\n");

    bool leftToRight = true;
    bool previousRowBlank = false;
    for (int r = 0; r < height; ++r) {
        const unsigned char *line = pixels + size_t(r) * size_t(width);
        const bool burns = std::find(line, line + width, 0) != line + width;
        if (burns) {
            body << (leftToRight ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n"));
            body << rowPieces(r, leftToRight);
            body << QStringLiteral("G8 N0\n");
            leftToRight = !leftToRight;
            previousRowBlank = false;
        } else {
            // A run of blank rows leaves one move, to the run's last row.
            if (previousRowBlank)
                body.removeLast();
            body << QStringLiteral("G00X") + startX + QStringLiteral("Y") + millimetres(r * pitch + start.y())
                    + QStringLiteral("\n");
            leftToRight = true;
            previousRowBlank = true;
        }
    }

    QStringList gcode;
    gcode << QStringLiteral("S0\n") << QStringLiteral("G1F") + QString::number(row->speed) + QStringLiteral("\n");
    for (int pass = 0; pass < row->processTimes; ++pass)
        gcode << body << QStringLiteral("\n~\n");
    return gcode;
}

// The row's "G8 D" lines: "1" burns, "0" leaves, read in the row's direction.
// A full line of data always starts a new line, so a row whose width is a
// multiple of the line length ends with a line without data.
QStringList ImgParser::rowPieces(int row, bool leftToRight) const
{
    const unsigned char *line = pixels + size_t(row) * size_t(width);
    QStringList pieces;
    pieces.reserve(width / DataLineLength + 1);
    // Each line is made in place and becomes one string: a picture sends
    // hundreds of thousands of them.
    char text[4 + DataLineLength + 1] = {'G', '8', ' ', 'D'};
    int count = 0;
    for (int i = 0; i < width; ++i) {
        const unsigned char value = line[leftToRight ? i : width - 1 - i];
        text[4 + count] = value == 0 ? '1' : '0';
        if (++count == DataLineLength) {
            text[4 + count] = '\n';
            pieces << QString::fromLatin1(text, 4 + count + 1);
            count = 0;
        }
    }
    text[4 + count] = '\n';
    pieces << QString::fromLatin1(text, 4 + count + 1);
    return pieces;
}
