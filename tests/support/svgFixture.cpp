/*
 * Builds SVG text, writes it to a file and passes that file to the parser. The drawing of teeth
 * goes through the same document wrapper as hand-written bodies.
 */
#include "svgFixture.h"

#include "transfer/svgParser.h"

#include <QFile>
#include <QTemporaryDir>

QByteArray SvgFixture::document(const QString &body, const QString &rootAttributes,
                                const QString &prolog)
{
    return (prolog
            + QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
            + rootAttributes + QStringLiteral(">") + body + QStringLiteral("</svg>"))
        .toUtf8();
}

bool SvgFixture::load(SvgParser *parser, const QTemporaryDir &dir, const QByteArray &text,
                      const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    // Closing flushes the buffered text, so the parser reads the whole file.
    file.close();
    return parser->loadFile(path);
}

QByteArray SvgFixture::teethDrawing(int teeth)
{
    // One tooth and the gap after it share a period. With 4 teeth it is 50: the first tooth runs
    // from 0 to 25 along the top, and the outline returns to the bottom until 50.
    const double period = 200.0 / teeth;
    QString points = QStringLiteral("0,100 ");
    for (int i = 0; i < teeth; ++i) {
        const double left = i * period;
        const double right = left + period / 2;
        points += QStringLiteral("%1,0 %2,0 %2,100 %3,100 ").arg(left).arg(right).arg(left + period);
    }
    return document(QStringLiteral("<polygon points=\"%1\" fill=\"black\" stroke=\"none\"/>").arg(points),
                    QStringLiteral("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\""),
                    QStringLiteral("<?xml version=\"1.0\"?>\n<!-- CorelDraw -->\n"));
}
