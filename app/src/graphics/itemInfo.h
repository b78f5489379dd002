#pragma once

#include "transfer/paramData.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class GraphicsFlexibleFrame;
class LibraryListedData;
class ParserCore;
class QGraphicsScene;

// Lower-case suffixes that pick the raster and the vector parser.
extern const QStringList RasterSuffixList;
extern const QStringList VectorSuffixList;

enum EN_LOAD_STATE : int {
    LOAD_STATE_SUCCESS = 0,
    LOAD_STATE_LOAD_FAILED = 1,
    LOAD_STATE_READ_FAILED = 2,
    LOAD_STATE_UNSUPPORTED = 3,
    LOAD_STATE_NONE = 4,
    LOAD_STATE_TOO_SMALL = 5,
};

// One item of the project: its names, its parser, its frame on the canvas and
// one parameter row per colour. The item owns its rows only; the frame (with
// picture and handles) and the parser are freed by DataManager, which owns
// every item it hands out.
class ItemInfo
{
public:
    ItemInfo();
    ~ItemInfo();
    ItemInfo(const ItemInfo &) = delete;
    ItemInfo &operator=(const ItemInfo &) = delete;

    QString formalName() const;

    EN_LOAD_STATE setup(const QString &path, const ParamData &defaultRow);
    EN_LOAD_STATE setup(const ItemInfo &other);
    EN_LOAD_STATE setup(const LibraryListedData &entry, const ParamData &defaultRow);
    // An item object of a project file.
    EN_LOAD_STATE setup(const QJsonObject &obj);
    // One parameter object and its canvas object of a browser-edition file.
    int setupBrowserData(const QJsonObject &params, const QJsonObject &object);
    QJsonObject transferSvgToCurrent(const QJsonObject &object);
    QJsonObject transferImgToCurrent(const QJsonObject &object);

    EN_LOAD_STATE createFrame(QString path);
    EN_LOAD_STATE createFrame(ParserCore *source);
    EN_LOAD_STATE createFrame(QJsonObject obj);
    // One row per colour of the parser; false, with no rows, when the
    // colours are more than an item may hold.
    bool createParam(const ParamData &defaultRow);

    void writeDown(QJsonObject &obj) const;

    void setPosX(double x);
    void setPosY(double y);
    // Puts the frame on the canvas, fitted into the work area; a frame just
    // read from a project file keeps its stored geometry wherever the
    // work-area check accepts it.
    void setItemToScene(QGraphicsScene *scene);
    bool inWorkArea(QRectF area) const;
    void removeItemFromScene(QGraphicsScene *scene);
    void switchParam(int from, int to);
    void setCheckedCopied(QString newName, int n);
    void setCopiedPos(int n);
    // Keeps the lines written last while nothing the parser reads has
    // changed, so that an unchanged item hands out the very same list.
    void transformToGcode();
    // Lets go of the lines written last; the next transformToGcode writes
    // them anew.
    void releaseGcode();
    bool isRaster() const;
    void applyProcessRange(QRectF *range) const;
    bool isSkipData() const;

    static QString getLoadStateStr(EN_LOAD_STATE state);

    QList<ParamData *> params;
    GraphicsFlexibleFrame *frame = nullptr;
    QString name;
    QString filePath;
    QString suffix = QStringLiteral("copied");
    int copyIndex = -1;
    ParserCore *parser = nullptr;
    QStringList gcode;

private:
    void makeFrame();

    // Set by the project-file reader: the first placement keeps the stored
    // geometry wherever the work-area check accepts it.
    bool placedAsStored = false;

    // Everything the parser's toGcode depends on, taken when the item's G-code
    // was last written: the parser's data, the settings, the frame's
    // transform and the rows by value.
    struct GcodeInputs {
        quint64 parserStamp = 0;
        quint64 settingsRevision = 0;
        std::array<double, 6> transform {};
        std::vector<ParamData> rows;
    };
    // False when a row is null: it cannot be taken by value, so the text
    // written then is never reused.
    bool takeGcodeInputs(GcodeInputs *inputs) const;
    static bool sameGcodeInputs(const GcodeInputs &a, const GcodeInputs &b);

    // What gcode was written from. The lines themselves are held only in
    // gcode: a raster item's G-code runs to megabytes, and the job text is
    // joined on the threads that read it.
    bool writtenGcodeValid = false;
    GcodeInputs writtenGcodeInputs;
};
