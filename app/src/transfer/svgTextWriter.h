#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

// Appends the pieces of the drawing text that the canvas renders. Numbers
// come out as QString::number(value, 'g', 6) writes them, whatever the
// process locale, without a temporary string per number: a drawing of many
// thousand paths is written in one pass.
class SvgTextWriter
{
public:
    SvgTextWriter() = delete;

    static void appendNumber(QByteArray *out, double value);
    // "x,y"
    static void appendPoint(QByteArray *out, const QPointF &p);
    // name="value" with the value escaped for an attribute, preceded by a blank.
    static void appendAttribute(QByteArray *out, const char *name, const QString &value);
    static void appendAttribute(QByteArray *out, const char *name, const QByteArray &value);
};
