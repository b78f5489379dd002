// Reading an ASCII DXF file into the parsed-drawing record: lines, typed
// groups, sections, tables and blocks.
#include "transfer/dxfParser.h"

#include <QFile>
#include <QTextStream>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Decides which field of a record gets filled, so handlers must read the field that matches the
// code: 62 is in intValue, 40 in doubleValue and 390 in stringValue. Codes outside the listed
// ranges are kept as text and therefore cannot fail to convert.
int valueTypeOf(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239))
        return DXF_VALUE_REAL;
    if (code >= 60 && code <= 99)
        return DXF_VALUE_INTEGER;
    return DXF_VALUE_TEXT;
}

// The type is tested first because stringValue is only filled for text records.
bool isText(const ST_DXF_TYPE_A_VALUE &record, const QLatin1String &text)
{
    return record.valueType == DXF_VALUE_TEXT && record.stringValue == text;
}

// Requires code 0 as well, so a text value that happens to read EOF or SECTION under another code
// does not end or open anything.
bool isMarker(const ST_DXF_TYPE_A_VALUE &record, const QLatin1String &text)
{
    return record.code == 0 && isText(record, text);
}

// Drawings hold millions of numbers: plain ASCII ones are converted with
// std::from_chars, which accepts a subset of what QString's conversions accept
// and gives the same values; anything else takes the QString route.
constexpr int FastLength = 64;

// Copies without a terminator, so callers must use the length. Empty text and text of 64
// characters or more are refused and take the slower route.
bool asciiText(const QString &text, char *buffer, int *length)
{
    const int size = text.size();
    if (size == 0 || size >= FastLength)
        return false;
    const QChar *chars = text.constData();
    for (int i = 0; i < size; ++i) {
        const ushort c = chars[i].unicode();
        if (c >= 128)
            return false;
        buffer[i] = char(c);
    }
    *length = size;
    return true;
}

// On false the value must be ignored: for "1.9" from_chars stores 1 and stops at the point, and
// only the end-pointer test reveals the leftover.
bool fastInt(const QString &text, int *value)
{
    char buffer[FastLength];
    int length = 0;
    if (!asciiText(text, buffer, &length))
        return false;
    const std::from_chars_result result = std::from_chars(buffer, buffer + length, *value, 10);
    return result.ec == std::errc() && result.ptr == buffer + length;
}

bool fastDouble(const QString &text, double *value)
{
    char buffer[FastLength];
    int length = 0;
    if (!asciiText(text, buffer, &length))
        return false;
    // from_chars also reads "infinity", "-nan" and "nan(...)", which QString
    // refuses: every spelling of infinity or NaN is left to QString.
    const char first = buffer[0] == '-' && length > 1 ? buffer[1] : buffer[0];
    // Accepts "5", "-5", ".5" and "-.5". A leading plus sign is refused as well, which merely
    // sends the text to QString.
    if (!((first >= '0' && first <= '9') || first == '.'))
        return false;
    const std::from_chars_result result =
        std::from_chars(buffer, buffer + length, *value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == buffer + length;
}

// Stricter than toInteger: a group code written as "10.0" is an error, and convertToTypesAndValues
// then gives up on the whole file.
int toCode(const QString &text, bool *ok)
{
    int code = 0;
    *ok = fastInt(text, &code);
    if (!*ok)
        code = text.toInt(ok, 10);
    return code;
}

// Integer groups written as reals ("1.9") are truncated toward zero. Values
// beyond the int range are clamped and "nan" is refused: converting them
// would be undefined.
bool toInteger(const QString &text, int *value)
{
    // Tries the cheapest reading first: plain ASCII, then QString's integer, then a real to be cut
    // down. "1.9" gives 1, "-1.9" gives -1 and "1e12" gives 2147483647.
    if (fastInt(text, value))
        return true;
    bool ok = false;
    *value = text.toInt(&ok, 10);
    if (ok)
        return true;
    const double real = text.toDouble(&ok);
    // Infinity is refused along with NaN rather than clamped.
    if (!ok || !std::isfinite(real))
        return false;
    if (real >= static_cast<double>(std::numeric_limits<int>::max()))
        *value = std::numeric_limits<int>::max();
    else if (real <= static_cast<double>(std::numeric_limits<int>::min()))
        *value = std::numeric_limits<int>::min();
    else
        *value = static_cast<int>(std::trunc(real));
    return true;
}

// Does not test for finiteness, unlike toInteger, so an infinite or NaN coordinate can enter the
// records; the geometry code has to cope with it.
bool toReal(const QString &text, double *value)
{
    bool ok = fastDouble(text, value);
    if (!ok)
        *value = text.toDouble(&ok);
    return ok;
}

} // namespace

// Appends to the list and returns false only when the file cannot be opened. An empty file
// succeeds with no lines.
bool DxfParser::toLines(const QString &path, QStringList *lines) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // One decoding pass over the whole file, then split: the same lines as
    // reading line by line, in a fraction of the time.
    QTextStream stream(&file);
    const QString text = stream.readAll();
    file.close();
    int start = 0;
    const int size = text.size();
    // Blank lines inside the file are kept as empty strings, since dropping one would shift the
    // pairing of codes and values for everything after it. A final newline adds no extra line:
    // "0\nEOF\n" gives two.
    while (start < size) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        // Trimming removes the padding in front of group codes, and also the outer spaces of text
        // values. QStringRef lets the slice be trimmed before anything is copied.
        lines->append(QStringRef(&text, start, end - start).trimmed().toString());
        start = end + 1;
    }
    return true;
}

// Reads lines in pairs, a group code and then its value, and ignores an unpaired last line. The
// first bad code or number returns false, with the records before it left in the list. A file
// without an end marker is accepted.
bool DxfParser::convertToTypesAndValues(const QStringList &lines, QList<ST_DXF_TYPE_A_VALUE> *records) const
{
    records->reserve(records->size() + lines.size() / 2);
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        ST_DXF_TYPE_A_VALUE record;
        bool ok = false;
        record.code = toCode(lines.at(i), &ok);
        if (!ok)
            return false;
        const QString &value = lines.at(i + 1);
        // The type must be known before the value is read, as the same characters are a number
        // under one code and plain text under another.
        record.valueType = valueTypeOf(record.code);
        switch (record.valueType) {
        case DXF_VALUE_REAL:
            if (!toReal(value, &record.doubleValue))
                return false;
            break;
        case DXF_VALUE_INTEGER:
            if (!toInteger(value, &record.intValue))
                return false;
            break;
        default:
            record.stringValue = value;
            break;
        }
        // Appended before the end test, so the EOF record itself is part of the output.
        records->append(record);
        // Whatever follows the end marker (often a trailing blank line) is
        // not part of the drawing.
        if (isMarker(record, QLatin1String("EOF")))
            return true;
    }
    return true;
}

// Collects the records between each SECTION and ENDSEC, leaving out both markers, so a section
// starts with its name record, which reduceSection relies on. A section without ENDSEC is dropped,
// whether the records end or another SECTION begins, and a stray ENDSEC has no effect.
void DxfParser::separateSections(const QList<ST_DXF_TYPE_A_VALUE> &records,
                                 QList<QList<ST_DXF_TYPE_A_VALUE>> *sections) const
{
    QList<ST_DXF_TYPE_A_VALUE> section;
    bool open = false;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (isMarker(record, QLatin1String("SECTION"))) {
            section.clear();
            open = true;
        } else if (isMarker(record, QLatin1String("ENDSEC"))) {
            if (open)
                sections->append(section);
            section.clear();
            open = false;
        } else if (open) {
            section.append(record);
        }
    }
}

// Hands each section to the handler for its name. Each handler fills its own part of the drawing,
// so the sections may come in any order; empty sections and those with unknown names are skipped.
void DxfParser::reduceSection(const QList<QList<ST_DXF_TYPE_A_VALUE>> &sections, ST_DXF_SECTIONS *drawing) const
{
    for (const QList<ST_DXF_TYPE_A_VALUE> &section : sections) {
        if (section.isEmpty() || section.first().valueType != DXF_VALUE_TEXT)
            continue;
        const QString &name = section.first().stringValue;
        if (name == QLatin1String("HEADER"))
            headerHandler(section, &drawing->header);
        else if (name == QLatin1String("TABLES"))
            tablesHandler(section, &drawing->tables);
        else if (name == QLatin1String("BLOCKS"))
            blocksHandler(section, &drawing->blocks);
        else if (name == QLatin1String("ENTITIES"))
            entitiesHandler(section, &drawing->entities);
    }
}

void DxfParser::headerHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_HEADER *header) const
{
    // Points at the corner being filled, or is null when coordinates are to be ignored. $EXTMIN
    // followed by codes 10, 20 and 30 stores x and y, and the 30 then resets the pointer, so
    // points of later header variables do not overwrite the corner.
    ST_DXF_POINT *extent = nullptr;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (record.valueType == DXF_VALUE_TEXT) {
            if (record.stringValue == QLatin1String("$EXTMIN")) {
                // Cleared first, so a repeated variable does not keep a coordinate from its
                // earlier occurrence.
                header->extMin = ST_DXF_POINT();
                extent = &header->extMin;
            } else if (record.stringValue == QLatin1String("$EXTMAX")) {
                header->extMax = ST_DXF_POINT();
                extent = &header->extMax;
            }
            continue;
        }
        if (!extent)
            continue;
        if (record.code == 10)
            extent->x = record.doubleValue;
        else if (record.code == 20)
            extent->y = record.doubleValue;
        else if (record.code == 30)
            extent = nullptr;
    }
}

void DxfParser::tablesHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_TABLES *tables) const
{
    // A table counts once its ENDTAB is seen; records after ENDTAB belong to
    // it only if another table follows.
    QList<ST_DXF_TYPE_A_VALUE> layerTable;
    QList<ST_DXF_TYPE_A_VALUE> styleTable;
    // Starts with the table's name record, because the TABLE marker is not stored; keep depends on
    // that. For TABLE, LAYER, a, ENDTAB, b, the table is LAYER, a, b if another TABLE follows, and
    // LAYER, a if the section ends there.
    QList<ST_DXF_TYPE_A_VALUE> current;
    QList<ST_DXF_TYPE_A_VALUE> trailing;
    bool open = false;
    bool closed = false;

    // Only the layer and style tables are retained. A later table of the same kind replaces the
    // earlier one whole, without merging entries.
    const auto keep = [&](const QList<ST_DXF_TYPE_A_VALUE> &table) {
        if (table.isEmpty() || table.first().valueType != DXF_VALUE_TEXT)
            return;
        if (table.first().stringValue == QLatin1String("LAYER"))
            layerTable = table;
        else if (table.first().stringValue == QLatin1String("STYLE"))
            styleTable = table;
    };

    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (isText(record, QLatin1String("TABLE"))) {
            // A table still lacking its ENDTAB at this point is discarded by the clearing below.
            if (closed)
                keep(current + trailing);
            current.clear();
            trailing.clear();
            open = true;
            closed = false;
        } else if (isText(record, QLatin1String("ENDTAB"))) {
            // A second ENDTAB shows that the records since the first one belonged to the table, so
            // they are moved into it.
            if (closed) {
                current += trailing;
                trailing.clear();
            }
            // Takes the value of open, so an ENDTAB before the first TABLE closes nothing.
            closed = open;
        } else if (closed) {
            trailing.append(record);
        } else if (open) {
            current.append(record);
        }
    }
    if (closed)
        keep(current);

    // The handlers run after the loop because only then is it settled which table of each kind is
    // the last.
    layerTableHandler(layerTable, &tables->layers);
    stylesTableHandler(styleTable, &tables->styles);
}

namespace {

// Cuts a table into its entries at the records (code 0 or 2) holding the
// entry marker; the entry in progress at the end of the table counts too.
QList<QList<ST_DXF_TYPE_A_VALUE>> tableEntries(const QList<ST_DXF_TYPE_A_VALUE> &records,
                                               const QLatin1String &marker)
{
    // The table's own name record also matches the marker, so the cut yields entries that are not
    // real ones. For 2 LAYER, 70 1, 0 LAYER, 2 walls, 62 3 the result is an empty entry, one
    // holding only the 70, and the walls entry. The callers drop the first two for having no name.
    QList<QList<ST_DXF_TYPE_A_VALUE>> entries;
    QList<ST_DXF_TYPE_A_VALUE> entry;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if ((record.code == 0 || record.code == 2) && isText(record, marker)) {
            entries.append(entry);
            entry.clear();
        } else {
            entry.append(record);
        }
    }
    entries.append(entry);
    return entries;
}

} // namespace

void DxfParser::layerTableHandler(const QList<ST_DXF_TYPE_A_VALUE> &records,
                                  QMap<QString, ST_DXF_TABLE_LAYER> *layers) const
{
    if (records.isEmpty())
        return;
    const QList<QList<ST_DXF_TYPE_A_VALUE>> entries = tableEntries(records, QLatin1String("LAYER"));
    for (const QList<ST_DXF_TYPE_A_VALUE> &entry : entries) {
        // Created anew for each entry, so a code missing from one layer gets the default and not
        // the previous layer's value.
        ST_DXF_TABLE_LAYER layer;
        for (const ST_DXF_TYPE_A_VALUE &record : entry) {
            switch (record.code) {
            case 2: layer.name = record.stringValue; break;
            case 6: layer.lineType = record.stringValue; break;
            case 62: layer.colorNumber = record.intValue; break;
            case 70: layer.flags = record.intValue; break;
            case 390: layer.plotStyle = record.stringValue; break;
            default: break;
            }
        }
        // Drops the nameless pieces tableEntries produces. With duplicate names the last entry
        // wins.
        if (!layer.name.isEmpty())
            layers->insert(layer.name, layer);
    }
}

// Works as layerTableHandler does: one fresh record per entry, nameless entries dropped, the last
// duplicate kept. Within an entry, a repeated code overwrites the earlier value.
void DxfParser::stylesTableHandler(const QList<ST_DXF_TYPE_A_VALUE> &records,
                                   QMap<QString, ST_DXF_TABLE_STYLE> *styles) const
{
    if (records.isEmpty())
        return;
    const QList<QList<ST_DXF_TYPE_A_VALUE>> entries = tableEntries(records, QLatin1String("STYLE"));
    for (const QList<ST_DXF_TYPE_A_VALUE> &entry : entries) {
        ST_DXF_TABLE_STYLE style;
        for (const ST_DXF_TYPE_A_VALUE &record : entry) {
            switch (record.code) {
            case 2: style.name = record.stringValue; break;
            case 6: style.lineType = record.stringValue; break;
            case 3: style.fontFile = record.stringValue; break;
            case 4: style.bigFontFile = record.stringValue; break;
            case 40: style.fixedHeight = record.doubleValue; break;
            case 41: style.widthFactor = record.doubleValue; break;
            case 42: style.lastHeight = record.doubleValue; break;
            case 50: style.obliqueAngle = record.doubleValue; break;
            case 71: style.generationFlags = record.intValue; break;
            default: break;
            }
        }
        if (!style.name.isEmpty())
            styles->insert(style.name, style);
    }
}

// Separates each block's own fields from its entities, which use the same codes: a 10 is the base
// point in Header but an entity coordinate in Body. For BLOCK, 2 door, 10 5, 20 5, 0 LINE, 10 1,
// ENDBLK the base is (5, 5) and the body is 0 LINE, 10 1.
void DxfParser::blocksHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_BLOCKS *blocks) const
{
    enum State { Outside, Header, Body };
    State state = Outside;
    ST_DXF_BLOCK block;
    QList<ST_DXF_TYPE_A_VALUE> body;

    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (isText(record, QLatin1String("BLOCK"))) {
            // Starting afresh discards a block whose ENDBLK did not come.
            state = Header;
            block = ST_DXF_BLOCK();
            body.clear();
        } else if (isText(record, QLatin1String("ENDBLK"))) {
            // A block that reaches its end while still in Header had no entities and is not
            // stored. Blocks with equal names are all stored; the expansion later uses the first.
            if (state == Body) {
                // The entities have to be parsed before the append, which stores a copy of the
                // block.
                entitiesHandler(body, &block.entities);
                blocks->append(block);
            }
            body.clear();
            // Records between ENDBLK and the next BLOCK, such as those of the end marker itself,
            // match no branch and are ignored.
            state = Outside;
        } else if (state == Header) {
            switch (record.code) {
            case 0:
                state = Body;
                // The first code 0 record both ends the header and begins the first entity, so it
                // must be kept; without it the entity's type would be lost.
                body.append(record);
                break;
            case 1: block.path = record.stringValue; break;
            case 2: block.name = record.stringValue; break;
            case 10: block.baseX = record.doubleValue; break;
            case 20: block.baseY = record.doubleValue; break;
            default: break;
            }
        } else if (state == Body) {
            body.append(record);
        }
    }
}
