#pragma once

#include <QByteArray>
#include <QString>

class SvgParser;
class QTemporaryDir;

// Small SVG fixtures written into a temporary folder and loaded through the
// parser's file entry, so that tests exercise the whole load.
class SvgFixture
{
public:
    // An svg root with the given attributes around body; prolog goes before
    // the root (a generator comment, say).
    static QByteArray document(const QString &body, const QString &rootAttributes = QString(),
                               const QString &prolog = QString());
    // Writes text as dir/name and loads it into parser.
    static bool load(SvgParser *parser, const QTemporaryDir &dir, const QByteArray &text,
                     const QString &name = QStringLiteral("drawing.svg"));
    // A drawing of 200 x 100 mm at 96 dpi: one filled polygon whose teeth
    // reach from its top edge to its bottom edge, so that every hatch row
    // crosses every tooth. Its outline is burned too (a shape without a
    // stroke gets a black one).
    static QByteArray teethDrawing(int teeth);
};
