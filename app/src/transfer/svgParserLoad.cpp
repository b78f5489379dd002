#include "transfer/svgParser.h"

#include "common/memoryHeadroom.h"
#include "transfer/dxfParser.h"
#include "transfer/numberText.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

struct Generator {
    const char *marker;
    int madeBy;
    double resolution;
};

// Searched in this order; the first marker found decides.
const Generator generators[] = {
    {"Inkscape", 1, 90.0},
    {"Illustrator", 2, 72.0},
    {"Intaglio", 3, 72.0},
    {"CorelDraw", 4, 96.0},
    {"Qt", 5, 90.0},
    {"Visio", 6, 72.0},
    {"VandroDxfToSvg", 7, 100.0},
};

const int generatorWindow = 400;

// Qt's DOM parser, like the tree walk, recurses once per nesting level; a
// crafted file nested deeply enough would overflow the stack. Drawings of
// editors nest a few dozen levels.
const int maxNesting = 2000;

// The DOM parser skips a reference to an entity that the document does not
// declare; the stream reader must go on past it as well.
class SkippedEntityResolver : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &) override { return QStringLiteral(" "); }
};

// The element nesting as the XML stream reader sees it, entity text
// included; false when it exceeds limit or the text is no well-formed XML.
// The stream reader keeps its own stack of open elements, so any depth is
// safe to measure.
bool exactNestingWithin(const QByteArray &svg, int limit)
{
    SkippedEntityResolver resolver;
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&resolver);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > limit)
                return false;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return !reader.hasError();
}

// A general entity reference at text[i] ('&') other than the five that XML
// predefines and character references.
bool isEntityReference(const char *text, int size, int i)
{
    static const char *const predefined[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    if (i + 1 < size && text[i + 1] == '#')
        return false;
    for (const char *name : predefined) {
        const int length = static_cast<int>(qstrlen(name));
        if (i + length <= size && qstrncmp(text + i, name, length) == 0)
            return false;
    }
    return true;
}

// An upper bound of the element nesting of the text, in one pass over the
// bytes; comments, CDATA sections, processing instructions, declarations and
// quoted attribute values are stepped over. Entity references can expand to
// markup and an end tag with nothing open means markup was misread (inside
// a document type declaration, say): then the nesting is measured exactly.
bool nestingWithin(const QByteArray &svg, int limit)
{
    const char *text = svg.constData();
    const int size = svg.size();
    int depth = 0;
    int i = 0;
    const auto skipPast = [&](const char *end) {
        const int found = svg.indexOf(end, i);
        i = found < 0 ? size : found + static_cast<int>(qstrlen(end));
    };
    while (i < size) {
        if (text[i] != '<') {
            if (text[i] == '&' && isEntityReference(text, size, i))
                return exactNestingWithin(svg, limit);
            ++i;
            continue;
        }
        const auto startsHere = [&](const char *marker, int length) {
            return i + length <= size && qstrncmp(text + i, marker, length) == 0;
        };
        if (startsHere("<!--", 4)) {
            skipPast("-->");
            continue;
        }
        if (startsHere("<![CDATA[", 9)) {
            skipPast("]]>");
            continue;
        }
        const char next = i + 1 < size ? text[i + 1] : '\0';
        if (next == '?') {
            skipPast("?>");
            continue;
        }
        if (next == '!') {
            skipPast(">");
            continue;
        }
        if (next == '/') {
            if (--depth < 0)
                return exactNestingWithin(svg, limit);
            skipPast(">");
            continue;
        }
        char quote = 0;
        int j = i + 1;
        for (; j < size; ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (j >= size || text[j - 1] != '/') {
            if (++depth > limit)
                return false;
        }
        i = j + 1;
    }
    return true;
}

// The unit of a length text by its two-letter suffix; SVG_UNIT_NONE when it
// has none of them.
EN_SVG_UNIT suffixUnit(const QString &text)
{
    static const char *const suffixes[] = {"px", "pt", "pc", "cm", "mm", "in"};
    for (int i = 0; i < 6; ++i) {
        if (text.endsWith(QLatin1String(suffixes[i])))
            return static_cast<EN_SVG_UNIT>(SVG_UNIT_PX + i);
    }
    return SVG_UNIT_NONE;
}

// A root size: its number with its own unit suffix cut, in pixels. A text
// that does not convert reads 0.
double rootLength(const QString &text, double resolution, EN_SVG_UNIT *unit)
{
    *unit = suffixUnit(text);
    const QString number = *unit == SVG_UNIT_NONE ? text : text.left(text.length() - 2);
    return UnitTransfer::toSvgPixel(NumberText::toDouble(number), *unit, resolution);
}

} // namespace

bool SvgParser::loadFile(const QString &filePath)
{
    renewContentStamp();
    QByteArray svg;
    const QFileInfo info(filePath);
    if (info.suffix().toLower() == QLatin1String("dxf")) {
        if (!MemoryHeadroom::availableFor(info.size(), MemoryHeadroom::DxfBytesPerFileByte,
                                           MemoryHeadroom::DxfLargestPerFileByte)) {
            qCritical() << QStringLiteral("Not enough memory to read the drawing.");
            qCritical() << QStringLiteral("Cannot parse DXF file.");
            return false;
        }
        DxfParser converter;
        if (!converter.dxfToSvg(filePath, svg)) {
            qCritical() << QStringLiteral("Cannot parse DXF file.");
            return false;
        }
    } else {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qCritical() << QStringLiteral("Cannot open svg file.");
            return false;
        }
        svg = file.readAll();
        file.close();
    }

    initMenber();
    // initMenber keeps the root's style sheet and dash text; a file's own
    // must not mix with those of anything loaded before.
    common.classStyles.clear();
    common.dashArray.clear();
    findGenerator(svg);

    // The DOM and the paths read from it take many times the text; running
    // out half way would leave Qt's parser in pieces.
    if (!MemoryHeadroom::availableFor(svg.size(), MemoryHeadroom::DrawingBytesPerTextByte,
                                       MemoryHeadroom::DrawingLargestPerTextByte)) {
        qCritical() << QStringLiteral("Not enough memory to read the drawing.");
        qCritical() << QStringLiteral("Cannot parse DOM document.");
        return false;
    }
    QDomDocument document;
    if (!nestingWithin(svg, maxNesting) || !document.setContent(svg, true)) {
        qCritical() << QStringLiteral("Cannot parse DOM document.");
        return false;
    }
    const QDomElement root = document.documentElement();
    if (!parseRoot(root)) {
        qCritical() << QStringLiteral("Failed to parse root.");
        return false;
    }
    parseStyle(root);
    paths = parseChildren(root, common);
    parseUse();
    screeningDisplayPaths();
    if (!calcBBox()) {
        qCritical() << QStringLiteral("Failed to calcurate bounding box.");
        return false;
    }
    // A drawing whose paths hold no geometry at all would become an item
    // with an inverted box and a negative size.
    const bool hasGeometry = std::any_of(paths.cbegin(), paths.cend(),
                                         [](const SvgPath &path) { return !path.isEmpty(); });
    if (!hasGeometry) {
        qCritical() << QStringLiteral("There is not path.");
        return false;
    }
    return true;
}

void SvgParser::findGenerator(const QByteArray &svg)
{
    renewContentStamp();
    const QByteArray window = svg.left(generatorWindow);
    madeBy = 0;
    resolution = 90.0;
    for (const Generator &generator : generators) {
        if (window.contains(generator.marker)) {
            madeBy = generator.madeBy;
            resolution = generator.resolution;
            return;
        }
    }
}

bool SvgParser::parseRoot(const QDomElement &root)
{
    renewContentStamp();
    if (root.tagName() != QLatin1String("svg")) {
        qDebug() << QStringLiteral("Root is not SVG.");
        return false;
    }

    if (madeBy == 1 && root.hasAttribute(QStringLiteral("version"))) {
        bool ok = false;
        const double version =
            NumberText::toDouble(root.attribute(QStringLiteral("version")).trimmed().left(4), &ok);
        if (ok && version >= 0.92)
            resolution = 96.0;
    }

    EN_SVG_UNIT widthUnit = SVG_UNIT_NONE;
    const QString widthText = root.attribute(QStringLiteral("width")).trimmed();
    if (!widthText.isEmpty())
        width = rootLength(widthText, resolution, &widthUnit);
    const QString heightText = root.attribute(QStringLiteral("height")).trimmed();
    if (!heightText.isEmpty()) {
        // Read with its own suffix: a height in another unit than the width,
        // or with none, must not lose digits.
        EN_SVG_UNIT heightUnit = SVG_UNIT_NONE;
        height = rootLength(heightText, resolution, &heightUnit);
    }

    if (madeBy == 6)
        unit = SVG_UNIT_PX;
    else if (madeBy == 7)
        unit = SVG_UNIT_MM;
    else
        unit = widthUnit;

    if (madeBy == 1) {
        for (QDomElement child = root.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (child.tagName() != QLatin1String("namedview")
                || !child.hasAttribute(QStringLiteral("document-units")))
                continue;
            const EN_SVG_UNIT named =
                suffixUnit(child.attribute(QStringLiteral("document-units")).trimmed());
            unit = named == SVG_UNIT_NONE ? SVG_UNIT_PX : named;
        }
    }

    if (root.attribute(QStringLiteral("preserveAspectRatio")).trimmed() == QLatin1String("none"))
        keepAspectRatio = false;

    double box[4] = {0.0, 0.0, 0.0, 0.0};
    bool hasBox = false;
    if (root.hasAttribute(QStringLiteral("viewBox"))) {
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        const QStringList pieces = root.attribute(QStringLiteral("viewBox"))
                                       .trimmed()
                                       .split(separators, Qt::SkipEmptyParts);
        if (pieces.size() == 4) {
            hasBox = true;
            for (int i = 0; i < 4; ++i)
                box[i] = NumberText::toDouble(pieces.at(i));
        }
    }
    // Only a view box maps user units onto the width: without one, a user
    // unit is one pixel whatever unit the width (or Inkscape's named view)
    // carries. Old Inkscape drawings with a width in mm or pt and no view box
    // would otherwise come in 3.5 or 1.25 times too large. The DXF converter
    // always writes a view box of its own.
    const bool usableBox = hasBox && box[2] != 0 && box[3] != 0;
    if (!usableBox && madeBy != 7 && unit > SVG_UNIT_PX)
        unit = SVG_UNIT_PX;
    if (hasBox) {
        viewBox.x = UnitTransfer::toSvgPixel(box[0], unit, resolution);
        viewBox.y = UnitTransfer::toSvgPixel(box[1], unit, resolution);
        viewBox.w = UnitTransfer::toSvgPixel(box[2], unit, resolution);
        viewBox.h = UnitTransfer::toSvgPixel(box[3], unit, resolution);
    }

    const bool scalable = width != 0 && height != 0 && viewBox.w != 0 && viewBox.h != 0;
    if (scalable && keepAspectRatio) {
        const double sx = width / viewBox.w;
        const double sy = height / viewBox.h;
        if (sx > sy) {
            const double grownWidth = viewBox.w * sx / sy;
            viewBox.x -= (grownWidth - viewBox.w) / 2;
            viewBox.w = grownWidth;
        } else if (sy > sx) {
            const double grownHeight = viewBox.h * sy / sx;
            viewBox.y -= (grownHeight - viewBox.h) / 2;
            viewBox.h = grownHeight;
        }
    }

    common.transform.setTranslate(-viewBox.x, -viewBox.y);
    if (scalable)
        common.transform.setScale(width / viewBox.w, height / viewBox.h);
    return true;
}

QList<SvgPath> SvgParser::parseChildren(const QDomElement &parent, ST_SVG_ELE_COM inherited)
{
    renewContentStamp();
    QList<SvgPath> result;
    bool stop = false;
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        appendParsed(child.toElement(), inherited, &result, nullptr, &stop);
        if (stop)
            return QList<SvgPath>();
    }
    return result;
}

bool SvgParser::parseChildren(SvgPath *parent)
{
    renewContentStamp();
    const ST_SVG_ELE_COM inherited = parent->getComm();
    bool stop = false;
    const QDomElement element = parent->content();
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        appendParsed(child.toElement(), inherited, nullptr, parent, &stop);
        if (stop)
            return false;
    }
    return true;
}

// One child of the walk: appended to topLevel, or to container in the nested
// form. *stop is set when the whole walk must give up.
bool SvgParser::appendParsed(const QDomElement &element, const ST_SVG_ELE_COM &inherited,
                             QList<SvgPath> *topLevel, SvgPath *container, bool *stop)
{
    renewContentStamp();
    const QString tag = element.tagName();
    if (!enableTags.contains(tag, Qt::CaseInsensitive))
        return false;

    ST_SVG_ELE_COM record = inherited;
    if (!getAttribute(element, &record)) {
        qDebug() << QStringLiteral("Failed to get attributes.");
        *stop = true;
        return false;
    }

    const bool isContainer = tag == QLatin1String("g") || tag == QLatin1String("defs")
        || tag == QLatin1String("symbol");
    if (isContainer && tag == QLatin1String("defs"))
        record.display = false;

    SvgPath path;
    if (!path.setNode(element, record, unit, resolution)) {
        qDebug() << QStringLiteral("Failed to parse nodes.");
        return false;
    }
    if (isContainer) {
        if (!parseChildren(&path)) {
            qDebug() << QStringLiteral("Failed to parse children.");
            *stop = true;
            return false;
        }
    } else {
        addPathColors(path);
    }
    if (topLevel)
        topLevel->append(path);
    else
        container->addChildrenPath(path);
    return true;
}
