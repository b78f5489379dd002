// Prints one digest line per drawing, size, pitch and place: the MD5 of the
// G-code the drawing gives, filled, one row per colour. Two builds that print
// the same lines write the same bytes for every one of those toolpaths. Each
// size is built at one place and then moved, as a drag does, so that what a
// build keeps for the next one at the same size is checked against a fresh
// build of an older program.
//   QT_QPA_PLATFORM=offscreen build-bench/bench/toolpathDigest /usr/share/openclipart/svg > digests.txt
#include "common/sysParam.h"
#include "transfer/paramData.h"
#include "transfer/svgParser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

QStringList drawingsUnder(const QString &root)
{
    QSet<QString> seen;
    QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The collection files some drawings under several topics, as links.
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        if (!path.isEmpty())
            seen.insert(path);
    }
    QStringList paths(seen.cbegin(), seen.cend());
    std::sort(paths.begin(), paths.end());
    return paths;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QTextStream out(stdout);
    SysParam *settings = SysParam::getInstance();
    settings->setEffectiveFill(true);
    const QList<double> sizes{30, 100, 250};
    const QList<double> pitches{0.1, 0.4};
    const QList<QPointF> places{QPointF(10.3, 20.7), QPointF(13.3, 20.7)};
    for (const QString &path : drawingsUnder(QString::fromLocal8Bit(argv[1]))) {
        SvgParser parser;
        if (!parser.loadFile(path)) {
            out << path << " not loaded\n";
            continue;
        }
        QList<ParamData> rows;
        for (const QColor &color : parser.colorMap())
            rows.append(ParamData(color, 3000, 50, PARAM_USE_ENGRAVE, 1));
        QList<ParamData *> pointers;
        for (ParamData &row : rows)
            pointers.append(&row);
        const QSizeF pixels = parser.outerSize();
        const double longer = std::max(pixels.width(), pixels.height()) * 25.4 / parser.dpi();
        for (const double size : sizes) {
            const double scale = longer > 0 ? size / longer : 1.0;
            for (const QPointF &place : places) {
                for (const double pitch : pitches) {
                    settings->setFillPitch(pitch);
                    // Upright, and turned by 30 degrees at the larger pitch.
                    const double turn = pitch > 0.2 ? M_PI / 6 : 0.0;
                    const double c = std::cos(turn) * scale;
                    const double s = std::sin(turn) * scale;
                    const QStringList gcode =
                        parser.toGcode(c, s, -s, c, place.x(), place.y(), pointers);
                    QCryptographicHash hash(QCryptographicHash::Md5);
                    qint64 length = 0;
                    for (const QString &piece : gcode) {
                        const QByteArray bytes = piece.toLatin1();
                        hash.addData(bytes);
                        length += bytes.size();
                    }
                    out << path << ' ' << size << ' ' << pitch << ' ' << place.x() << ' '
                        << length << ' ' << hash.result().toHex() << '\n';
                    out.flush();
                }
            }
        }
    }
    return 0;
}
