#pragma once

#include "graphics/itemInfo.h"
#include "transfer/paramData.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class GraphicsFlexibleFrame;
class GroupInfo;
class LibraryListedData;
class MaterialListedData;
class QGraphicsSvgItem;

// The open project: items in processing order, name and path, saved flag,
// default rows and the job G-code last built.
//
// Ownership rule: every item the store hands out or takes in (made by a
// loadImage, read from a project file, appended) belongs to the store from
// then on, together with its frame, picture, handles and parser, and stays
// alive even after it leaves the project list, because the undo history, the
// copy list and groups (whose clones share the picture's renderer) may still
// refer to it. Nothing else ever deletes an item. Items are freed only by
// freeClearedItems(), which the project flows call once the project was
// cleared and the undo history and copy list emptied; it frees every owned
// item that is no longer in the project list. An item whose setup failed was
// never handed out and is freed at once.
//
// Every change of the job passes through modified(), which announces it with
// jobChanged() so that the window can estimate the new job.
class DataManager : public QObject
{
    Q_OBJECT

public:
    static DataManager *getInstance()
    {
        static DataManager *dataManager = new DataManager();
        return dataManager;
    }

    // Public so that tests can work on a store of their own; the program
    // uses the singleton only.
    DataManager();
    ~DataManager() override;
    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

    void dataClear();
    // Frees what the rule above releases and hands the freed memory back to
    // the system.
    void freeClearedItems();
    // Every item the store keeps alive, in the project or not: what the copy
    // list may still make copies of.
    QList<ItemInfo *> keptItems() const;
    void appendItems(QList<ItemInfo *> items);
    void removeItems(QList<ItemInfo *> items);

    QList<ItemInfo *> loadImage(const QStringList &paths, QMap<QString, EN_LOAD_STATE> *states);
    ItemInfo *loadImage(const QString &path, EN_LOAD_STATE *state);
    ItemInfo *loadImage(ItemInfo *source, EN_LOAD_STATE *state);
    QList<ItemInfo *> loadImage(GroupInfo *group, QPointF offset);
    ItemInfo *loadImage(LibraryListedData *entry, EN_LOAD_STATE *state);
    QGraphicsSvgItem *cloneCenterGraphics(GraphicsFlexibleFrame *frame);
    void setMaterialData(MaterialListedData *material);

    // Makes the item's formal name unique among every item the store keeps:
    // the project's, those the undo history and the copy list hold, and the
    // items built before it in the same batch.
    void checkName(ItemInfo *item);
    QStringList imageNameList() const;
    ItemInfo *getImageWithFormalName(QString formalName) const;
    QString projectName() const;
    QList<ItemInfo *> ImageItem() const;
    QMap<QString, QString> dataCheck(QRectF area) const;
    void changeOrder(int from, int to);
    QByteArray getProjectData() const;
    void modified();
    void createGcode();
    QStringList getGcode() const;
    // The same job as createGcode(), in groups of pieces: every piece of
    // every group in order, joined with line feeds, is the job text. The
    // given leading pieces as a group (none when empty), one group for the
    // frame's opening pieces, each item's own gcode list, one for the
    // closing piece. A group per item rather than a piece per line, so that
    // the job is built, compared and handed to another thread by sharing the
    // items' lists, whatever their size; the threads that read the text join
    // it. gcodeList is left alone.
    // Nothing when memory runs out while the job is built: the project stays
    // as it was, and the items let go of the lines written so far so that
    // the program has its memory back.
    std::optional<QList<QStringList>> createJobText(const QStringList &leading = QStringList());
    QRectF processRange() const;

    int saveProject(QString path);
    int saveProject();
    void writeDown(QJsonObject &obj) const;
    int loadProject(QString path);
    bool readData(const QJsonObject &obj);

    int loadBrowserProject(QString path);
    bool readBrowserProjectData(const QJsonObject &obj);

signals:
    void jobChanged();

public:
    QList<ItemInfo *> itemList;
    QString projName;
    QString projPath;
    bool isSaved = true;
    // Grows with every modified(), so that the undo history can tell a change
    // of its own from one it cannot take back.
    quint64 changeCount = 0;
    ParamData engraveParam{Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1};
    ParamData cutParam{Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1};
    QStringList gcodeList;

private:
    // One item from a file, named and kept: the next item of a batch is
    // named against it.
    ItemInfo *loadFile(const QString &path, EN_LOAD_STATE *state);
    // Takes a successfully built item into the store's keeping.
    void adopt(ItemInfo *item);
    // Gives an item back out of the store's keeping (it is freed next).
    void release(ItemInfo *item);
    // Appends an item a load has built to the project and keeps it; should
    // memory run out, the item is freed and the failure passed on.
    void takeIntoProject(ItemInfo *item);
    // Frees the items of the project list from index first on: what a load
    // that failed had appended, which nothing else has seen.
    void discardItemsFrom(int first);
    bool isNameTaken(const QString &formalName) const;
    void countName(const QString &formalName, int change);
    // Frees an item with its frame and parser; only for items nobody else
    // has seen or that the rule above releases.
    static void destroy(ItemInfo *item);
    // The whole text of a project file; 602 when it cannot be opened.
    static int readProjectFile(const QString &path, QByteArray *bytes);
    // False when the text is not one JSON object.
    static bool readJsonObject(const QByteArray &bytes, QJsonObject *object);

    QList<ItemInfo *> ownedItems;
    // Each kept item with the formal name it had when the store last named
    // or took it, and how many kept items bear each name: the names a new
    // item must not take, looked up without visiting every item.
    QHash<ItemInfo *, QString> ownedNames;
    QHash<QString, int> namesInUse;
    // Per name and suffix, a counter below which every candidate name is
    // known to be taken, so that naming many items alike does not try every
    // counter again for each. Valid until a name becomes free.
    QHash<QPair<QString, QString>, int> takenBelow;
};
