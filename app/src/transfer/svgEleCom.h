#pragma once

#include "transfer/svgColor.h"
#include "transfer/svgTransform.h"

#include <QMap>
#include <QString>

// The inherited SVG attributes that an element hands to its children and to
// its SvgPath; a plain value record, copied at every level. It has no defaults
// of its own: the parser's root record and a new SvgPath set theirs.
struct ST_SVG_ELE_COM {
    SvgColor fill;
    SvgColor stroke;
    // Pixels.
    double strokeWidth = 0.0;
    // The raw stroke-dasharray text, uninterpreted.
    QString dashArray;
    // From the element's own coordinates to the drawing's pixel space.
    SvgTransform transform;
    bool display = true;
    // The document's style sheet: class name to declaration text.
    QMap<QString, QString> classStyles;
};
