#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

class ParamData;

// The parser of one canvas item as the project model sees it. The order of the
// virtual operations is part of the contract (it is the order of the vtable).
class ParserCore
{
public:
    ParserCore() : stamp(nextStamp()) {}
    ParserCore(const ParserCore &) : stamp(nextStamp()) {}
    ParserCore &operator=(const ParserCore &)
    {
        renewContentStamp();
        return *this;
    }
    virtual ~ParserCore() {}

    // Identifies what toGcode reads of this parser. It is drawn from one
    // process-wide sequence at construction and at every change of the
    // parser's data, so two equal stamps mean the same data even when taken
    // from different parser objects.
    quint64 contentStamp() const { return stamp; }

    // Top-left corner of the drawing in millimetres, in its own coordinates.
    virtual QPointF getStartPoint() = 0;
    // A complete SVG document that draws the item at outerSize() pixels.
    virtual QByteArray toByte() = 0;
    // 0 on success, 603 when the stored data are unusable.
    virtual int readData(const QJsonObject &obj) = 0;
    virtual void writeDown(QJsonObject &obj) const = 0;
    virtual bool loadFile(const QString &filePath) = 0;
    virtual QList<QColor> colorMap() = 0;
    // (a..f) places the item's millimetres, measured from getStartPoint(), on
    // the work area: x' = a*x + c*y + e, y' = b*x + d*y + f. The rows are
    // borrowed, never owned.
    virtual QStringList toGcode(double a, double b, double c, double d, double e, double f,
                                QList<ParamData *> rows) = 0;
    // Drawn size in pixels at dpi().
    virtual QSizeF outerSize() = 0;
    virtual double dpi() = 0;
    // 0 base, 1 raster, 2 vector.
    virtual int parserType() { return 0; }

protected:
    // Every member that may change what toGcode reads calls this.
    void renewContentStamp() { stamp = nextStamp(); }

private:
    static quint64 nextStamp()
    {
        static std::atomic<quint64> last {0};
        return ++last;
    }

    quint64 stamp;
};
