#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Joins (group code, value) pairs into the text of an ASCII DXF file, so a
// test's fixture reads as the pairs it is made of.
class DxfBuilder
{
public:
    DxfBuilder &add(int code, const QString &value);
    DxfBuilder &add(int code, const char *value);
    DxfBuilder &add(int code, double value);
    DxfBuilder &add(int code, int value);
    // A line as it is, for broken files (a missing value, a blank line).
    DxfBuilder &raw(const QString &line);

    DxfBuilder &beginSection(const QString &name);
    DxfBuilder &endSection();
    DxfBuilder &endOfFile();

    // A TABLES section with one LAYER table of (name, colour number) pairs.
    DxfBuilder &layerTables(const QVector<QPair<QString, int>> &layers);
    // An entity start: (0, kind) and, when given, (8, layer).
    DxfBuilder &entity(const QString &kind, const QString &layer = QString());
    DxfBuilder &line(double x1, double y1, double x2, double y2, const QString &layer = QString());

    QString text() const;
    // Writes the text to path; false when the file cannot be written.
    bool save(const QString &path) const;

private:
    QStringList m_lines;
};
