// Entities of the ENTITIES section and of block bodies, one handler per kind.
#include "transfer/dxfParser.h"

#include <cmath>

namespace {

using Records = QList<ST_DXF_TYPE_A_VALUE>;

// Reads the groups every entity kind shares; false when the code is not one.
bool readCommon(const ST_DXF_TYPE_A_VALUE &record, ST_DXF_ENTITIE_COMMON *common)
{
    // Every handler offers a record here first and skips its own tests when this returns true, so
    // a code added to this switch stops reaching them. None of the present codes means anything
    // else to a handler. A group that is absent leaves its field untouched, and one that is
    // repeated keeps the last value.
    switch (record.code) {
    case 6: common->lineType = record.stringValue; return true;
    case 8: common->layer = record.stringValue; return true;
    case 48: common->lineTypeScale = record.doubleValue; return true;
    // The file's sense is turned round: 0 gives visible = 1, any other number gives 0.
    case 60: common->visible = record.intValue == 0 ? 1 : 0; return true;
    case 62: common->colorNumber = record.intValue; return true;
    case 210: common->extrusionX = record.doubleValue; return true;
    case 220: common->extrusionY = record.doubleValue; return true;
    case 230: common->extrusionZ = record.doubleValue; return true;
    default: return false;
    }
}

// For the ARC angles, which the file gives in degrees: 90 becomes 90 / 180 * pi, about 1.5708.
double degreesToRadians(double degrees)
{
    return degrees / 180.0 * M_PI;
}

} // namespace

// Cuts the flat record list into entries, one per code 0 record, and hands each whole entry to the
// handler for its name. Results are appended to entities, which is not cleared first. An open
// polyline is tracked only within one call, so its VERTEX entries must arrive in the same list.
void DxfParser::entitiesHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIES *entities) const
{
    // The open POLYLINE takes the VERTEX entries that follow, until SEQEND.
    int openPolyline = -1;
    int start = 0;
    const int count = records.size();
    while (start < count) {
        // The search begins one past start, so every entry holds at least one record and the loop
        // moves on even when the list does not begin with code 0. Codes 0, 8, 10, 20, 0, 8 give
        // the entries [0, 4) and [4, 6).
        int end = start + 1;
        while (end < count && records.at(end).code != 0)
            ++end;
        const Records entry = records.mid(start, end - start);
        // Advanced before any of the checks below, because each continue relies on start already
        // being at the next entry.
        start = end;

        // Safe on the list because an entry is never empty. Records ahead of the first code 0 form
        // an entry too; it is dropped here when its first value is not text, or further down when
        // the text names no known kind.
        const ST_DXF_TYPE_A_VALUE &first = entry.first();
        if (first.valueType != DXF_VALUE_TEXT)
            continue;
        const QString &kind = first.stringValue;

        if (kind == QLatin1String("VERTEX")) {
            // A vertex with no polyline to join is dropped.
            if (openPolyline < 0)
                continue;
            ST_DXF_ENTITIE_VERTEX vertex;
            // The shared groups are not read here, so a layer or colour given on a VERTEX has no
            // effect and the polyline keeps its own. A missing coordinate or bulge stays at the
            // default of the vertex type.
            for (const ST_DXF_TYPE_A_VALUE &record : entry) {
                if (record.code == 10)
                    vertex.x = record.doubleValue;
                else if (record.code == 20)
                    vertex.y = record.doubleValue;
                else if (record.code == 42)
                    vertex.bulge = record.doubleValue;
            }
            (*entities)[openPolyline].vertices.append(vertex);
            continue;
        }
        if (kind == QLatin1String("SEQEND")) {
            // With no polyline open this changes nothing, so a stray SEQEND is harmless.
            openPolyline = -1;
            continue;
        }

        // A fresh entity for every entry, so no value carries over from the one before.
        ST_DXF_ENTITIE entity;
        // Names must match exactly, including case. An unknown kind adds nothing and leaves an
        // open polyline open.
        if (kind == QLatin1String("LINE"))
            lineHandler(entry, &entity);
        else if (kind == QLatin1String("ARC"))
            arcHandler(entry, &entity);
        else if (kind == QLatin1String("CIRCLE"))
            circleHandler(entry, &entity);
        else if (kind == QLatin1String("LWPOLYLINE"))
            lwpolylineHandler(entry, &entity);
        else if (kind == QLatin1String("POLYLINE"))
            polylineHandler(entry, &entity);
        else if (kind == QLatin1String("INSERT"))
            insertHandler(entry, &entity);
        else if (kind == QLatin1String("ELLIPSE"))
            ellipseHandler(entry, &entity);
        else if (kind == QLatin1String("SPLINE"))
            splineHandler(entry, &entity);
        else if (kind == QLatin1String("POINT"))
            pointHandler(entry, &entity);
        else if (kind == QLatin1String("SOLID"))
            solidHandler(entry, &entity);
        else
            continue;
        entities->append(entity);
        // The position is kept rather than a pointer, since a later append may move the elements.
        // It is taken after the append: with three entities already stored, the polyline is number
        // 3. LWPOLYLINE does not open anything, as its vertices are inside its own entry.
        if (entity.type == DXF_ENTITIE_POLYLINE)
            openPolyline = entities->size() - 1;
    }
}

void DxfParser::arcHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_ARC;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        case 10: entity->centerX = record.doubleValue; break;
        case 20: entity->centerY = record.doubleValue; break;
        case 39: entity->arcThickness = record.doubleValue; break;
        case 40: entity->radius = record.doubleValue; break;
        // Stored in radians, unlike the rotation of an INSERT, which stays in degrees as read.
        case 50: entity->startAngle = degreesToRadians(record.doubleValue); break;
        case 51: entity->endAngle = degreesToRadians(record.doubleValue); break;
        default: break;
        }
    }
}

void DxfParser::circleHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_CIRCLE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        case 10: entity->centerX = record.doubleValue; break;
        case 20: entity->centerY = record.doubleValue; break;
        case 40: entity->radius = record.doubleValue; break;
        default: break;
        }
    }
}

void DxfParser::ellipseHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_ELLIPSE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        case 10: entity->ellipseCenterX = record.doubleValue; break;
        case 20: entity->ellipseCenterY = record.doubleValue; break;
        // Groups 11 and 21 give the end of the major axis relative to the centre, so they carry
        // both its length and its direction.
        case 11: entity->majorAxisX = record.doubleValue; break;
        case 21: entity->majorAxisY = record.doubleValue; break;
        // Minor axis length over major: an axis of (10, 0) with ratio 0.5 has a half-height of 5.
        case 40: entity->axisRatio = record.doubleValue; break;
        // DXF gives these parameters in radians already, so they are not converted as the ARC
        // angles are.
        case 41: entity->startParam = record.doubleValue; break;
        case 42: entity->endParam = record.doubleValue; break;
        default: break;
        }
    }
}

void DxfParser::insertHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_INSERT;
    // Set before reading so that an INSERT without these groups places its block unrotated and at
    // full size; a scale left at 0 would collapse it to a point.
    entity->insertX = 0.0;
    entity->insertY = 0.0;
    entity->rotation = 0.0;
    entity->scaleX = 1.0;
    entity->scaleY = 1.0;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        case 2: entity->blockName = record.stringValue; break;
        case 10: entity->insertX = record.doubleValue; break;
        case 20: entity->insertY = record.doubleValue; break;
        case 41: entity->scaleX = record.doubleValue; break;
        case 42: entity->scaleY = record.doubleValue; break;
        case 44: entity->columnSpacing = record.doubleValue; break;
        case 45: entity->rowSpacing = record.doubleValue; break;
        case 50: entity->rotation = record.doubleValue; break;
        case 70: entity->columnCount = record.intValue; break;
        case 71: entity->rowCount = record.intValue; break;
        default: break;
        }
    }
}

void DxfParser::lineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_LINE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        // Index 0 is the start of the line and index 1 its end.
        case 10: entity->x[0] = record.doubleValue; break;
        case 20: entity->y[0] = record.doubleValue; break;
        case 11: entity->x[1] = record.doubleValue; break;
        case 21: entity->y[1] = record.doubleValue; break;
        case 39: entity->thickness = record.doubleValue; break;
        default: break;
        }
    }
}

void DxfParser::lwpolylineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_LWPOLYLINE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        // Group order matters here. Each 10 starts a new vertex, and the 20 and 42 that follow
        // fill in the latest one. The sequence 10=0, 20=0, 42=1, 10=5, 20=0 gives (0, 0) with
        // bulge 1, then (5, 0) with the default bulge.
        case 10: {
            ST_DXF_ENTITIE_VERTEX vertex;
            vertex.x = record.doubleValue;
            entity->vertices.append(vertex);
            break;
        }
        case 20:
            // A 20 or 42 ahead of the first 10 has no vertex to go to and is ignored; last() must
            // not be called on an empty list.
            if (!entity->vertices.isEmpty())
                entity->vertices.last().y = record.doubleValue;
            break;
        case 42:
            if (!entity->vertices.isEmpty())
                entity->vertices.last().bulge = record.doubleValue;
            break;
        case 39: entity->polylineThickness = record.doubleValue; break;
        // Bit 1 alone decides; the other flags are masked off, so 129 counts as closed and 128 as
        // open.
        case 70: entity->closed = record.intValue & 1; break;
        default: break;
        }
    }
}

void DxfParser::pointHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_POINT;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        // A point uses just the first slot of the coordinate arrays that lines and solids share.
        case 10: entity->x[0] = record.doubleValue; break;
        case 20: entity->y[0] = record.doubleValue; break;
        case 39: entity->thickness = record.doubleValue; break;
        default: break;
        }
    }
}

void DxfParser::solidHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_SOLID;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        // The last digit of the code is the corner: 12 and 22 fill x[2] and y[2]. Corners keep the
        // numbering of the file and are not reordered here.
        if (record.code >= 10 && record.code <= 13)
            entity->x[record.code - 10] = record.doubleValue;
        else if (record.code >= 20 && record.code <= 23)
            entity->y[record.code - 20] = record.doubleValue;
        else if (record.code == 39)
            entity->thickness = record.doubleValue;
    }
}

void DxfParser::splineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    entity->type = DXF_ENTITIE_SPLINE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        switch (record.code) {
        // As with LWPOLYLINE, a 10 opens a control point with y at 0 and the next 20 completes it.
        case 10: entity->controlPoints.append(QPointF(record.doubleValue, 0.0)); break;
        case 20:
            if (!entity->controlPoints.isEmpty())
                entity->controlPoints.last().setY(record.doubleValue);
            break;
        // Group 40 repeats, once per knot, so it is appended in file order; in an arc or circle
        // the same code is a single radius.
        case 40: entity->knots.append(record.doubleValue); break;
        case 42: entity->knotTolerance = record.doubleValue; break;
        case 43: entity->controlPointTolerance = record.doubleValue; break;
        case 44: entity->fitTolerance = record.doubleValue; break;
        case 70:
            // The whole flag word is kept, and the closed bit is also split out.
            entity->splineFlags = record.intValue;
            entity->splineClosed = record.intValue & 1;
            break;
        case 71: entity->degree = record.intValue; break;
        // The counts are stored as the file declares them. They neither size nor limit the lists
        // filled above, whose real lengths may differ.
        case 72: entity->knotCount = record.intValue; break;
        case 73: entity->controlPointCount = record.intValue; break;
        case 74: entity->fitPointCount = record.intValue; break;
        default: break;
        }
    }
}

void DxfParser::polylineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const
{
    // This type is what makes entitiesHandler collect the VERTEX entries that follow.
    entity->type = DXF_ENTITIE_POLYLINE;
    for (const ST_DXF_TYPE_A_VALUE &record : records) {
        if (readCommon(record, &entity->common))
            continue;
        // Groups 10 and 20 of the POLYLINE entry itself are passed over, because its corners come
        // from the VERTEX entries.
        if (record.code == 39)
            entity->polylineThickness = record.doubleValue;
        else if (record.code == 70)
            entity->closed = record.intValue & 1;
    }
}
