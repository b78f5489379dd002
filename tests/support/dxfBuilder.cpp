/*
 * Collects a DXF text as a list of lines. The typed adders turn their value into text and end in
 * the one that appends a code line and a value line; sections, tables and entities are chains of
 * such pairs. Nothing checks the order, so the caller has to close what it opens.
 */
#include "support/dxfBuilder.h"

#include <QFile>

DxfBuilder &DxfBuilder::add(int code, const QString &value)
{
    m_lines << QString::number(code) << value;
    return *this;
}

DxfBuilder &DxfBuilder::add(int code, const char *value)
{
    return add(code, QString::fromUtf8(value));
}

DxfBuilder &DxfBuilder::add(int code, double value)
{
    // Seventeen significant digits bring every double back unchanged when read: 0.1 is written as
    // 0.10000000000000001.
    return add(code, QString::number(value, 'g', 17));
}

DxfBuilder &DxfBuilder::add(int code, int value)
{
    return add(code, QString::number(value));
}

DxfBuilder &DxfBuilder::raw(const QString &line)
{
    // Adds one line where the others add two, so the pairs after it are out of step until another
    // single line follows.
    m_lines << line;
    return *this;
}

DxfBuilder &DxfBuilder::beginSection(const QString &name)
{
    return add(0, "SECTION").add(2, name);
}

DxfBuilder &DxfBuilder::endSection()
{
    return add(0, "ENDSEC");
}

DxfBuilder &DxfBuilder::endOfFile()
{
    return add(0, "EOF");
}

DxfBuilder &DxfBuilder::layerTables(const QVector<QPair<QString, int>> &layers)
{
    beginSection("TABLES");
    add(0, "TABLE").add(2, "LAYER").add(70, layers.size());
    for (const auto &layer : layers)
        add(0, "LAYER").add(2, layer.first).add(70, 0).add(62, layer.second).add(6, "CONTINUOUS");
    add(0, "ENDTAB");
    return endSection();
}

DxfBuilder &DxfBuilder::entity(const QString &kind, const QString &layer)
{
    add(0, kind);
    if (!layer.isEmpty())
        add(8, layer);
    return *this;
}

DxfBuilder &DxfBuilder::line(double x1, double y1, double x2, double y2, const QString &layer)
{
    return entity("LINE", layer).add(10, x1).add(20, y1).add(11, x2).add(21, y2);
}

QString DxfBuilder::text() const
{
    // The last line is ended too; a builder with no lines gives a lone line feed.
    return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool DxfBuilder::save(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text().toUtf8();
    // A write that takes fewer bytes than given counts as a failure.
    return file.write(bytes) == bytes.size();
}
