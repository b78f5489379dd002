#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QTemporaryDir;

// Small picture and drawing files for item tests, written into a temporary
// folder; each returns the path it wrote (empty when it could not write).
class ItemFixture
{
public:
    // A drawing of rectangles of the given size in millimetres, one outline
    // per colour, all covering the same area at the given top-left corner.
    static QString drawing(const QTemporaryDir &dir, const QString &name, double widthMM,
                           double heightMM, const QList<QColor> &colours = {Qt::black},
                           double leftMM = 0.0, double topMM = 0.0);
    // A black and white picture in the format its suffix names.
    static QString picture(const QTemporaryDir &dir, const QString &name, int width, int height,
                           const char *format = nullptr);
    static QString text(const QTemporaryDir &dir, const QString &name, const QByteArray &content);
};
