/*
 * Builds, names, keeps and frees the items and turns them into job text. A load sets an item up,
 * gives it a free name in checkName() and then passes it to adopt(), which counts that name as
 * taken, so the two must run in this order. itemList holds the project and ownedItems what is kept
 * alive: removing an item from the first leaves it alive and its name taken until
 * freeClearedItems(). Items loaded from a path or copied enter only ownedItems here; appendItems()
 * puts them in the project. createJobText() collects the job that createGcode() stores in
 * gcodeList, and modified() empties it again.
 */
#include "common/dataManager.h"

#include "common/freedMemory.h"
#include "common/jobGroups.h"
#include "common/memoryHeadroom.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "transfer/parserCore.h"

#include <QGraphicsScene>
#include <QJsonDocument>
#include <QSet>
#include <QtDebug>

#include <new>
#include <stdexcept>

DataManager::DataManager() = default;

DataManager::~DataManager()
{
    for (ItemInfo *item : qAsConst(ownedItems))
        destroy(item);
}

void DataManager::adopt(ItemInfo *item)
{
    // Loaded items come here a second time through appendItems(); counting their name twice would
    // keep it taken after a single release().
    if (!item || ownedNames.contains(item))
        return;
    const QString name = item->formalName();
    ownedNames.insert(item, name);
    // Kept either in both or in neither, should memory run out in between.
    try {
        ownedItems.append(item);
    } catch (...) {
        ownedNames.remove(item);
        throw;
    }
    countName(name, 1);
}

void DataManager::release(ItemInfo *item)
{
    const auto found = ownedNames.constFind(item);
    if (found == ownedNames.constEnd())
        return;
    // The count drops under the recorded name, since the item's present name may differ from it,
    // and before the erase, which invalidates found.
    countName(found.value(), -1);
    ownedNames.erase(found);
    // A failed load gives its items back newest first: each is the last.
    if (!ownedItems.isEmpty() && ownedItems.constLast() == item)
        ownedItems.removeLast();
    else
        ownedItems.removeOne(item);
}

void DataManager::takeIntoProject(ItemInfo *item)
{
    try {
        itemList.append(item);
    } catch (...) {
        // The item is in neither list yet, so destroying it leaves no dangling pointer behind.
        destroy(item);
        throw;
    }
    adopt(item);
}

void DataManager::discardItemsFrom(int first)
{
    while (itemList.size() > first) {
        ItemInfo *item = itemList.takeLast();
        // Released before it is destroyed, so that the lookups lose the pointer while it is still
        // valid. With first at 2 and five items, indexes 4, 3 and 2 go.
        release(item);
        destroy(item);
    }
}

void DataManager::countName(const QString &formalName, int change)
{
    int &count = namesInUse[formalName];
    count += change;
    // A freed name may lie below a remembered counter: with a, a_1 and a_2 taken, a search
    // resuming at 2 would miss a freed a_1. All counters are dropped, so searches start again at
    // 0.
    if (count <= 0) {
        namesInUse.remove(formalName);
        takenBelow.clear();
    }
}

bool DataManager::isNameTaken(const QString &formalName) const
{
    return namesInUse.contains(formalName);
}

void DataManager::destroy(ItemInfo *item)
{
    if (!item)
        return;
    // The item is deleted last because its frame and parser pointers are read from it.
    if (item->frame) {
        if (item->frame->scene())
            item->frame->scene()->removeItem(item->frame);
        delete item->frame;
    }
    delete item->parser;
    delete item;
}

void DataManager::dataClear()
{
    // The items stay in ownedItems, so this alone frees none of them. The path, saved flag and
    // built job are left as they are.
    itemList.clear();
    projName.clear();
}

void DataManager::freeClearedItems()
{
    const QSet<ItemInfo *> inProject(itemList.cbegin(), itemList.cend());
    // Looped over as a copy, because adopt() refills ownedItems during the loop. The lookups are
    // rebuilt from empty, and surviving items are recorded under their current names.
    const QList<ItemInfo *> owned = ownedItems;
    ownedItems.clear();
    ownedNames.clear();
    namesInUse.clear();
    takenBelow.clear();
    for (ItemInfo *item : owned) {
        if (inProject.contains(item))
            adopt(item);
        else
            destroy(item);
    }
    FreedMemory::giveBack();
}

QList<ItemInfo *> DataManager::keptItems() const
{
    return ownedItems;
}

void DataManager::appendItems(QList<ItemInfo *> items)
{
    for (ItemInfo *item : items) {
        adopt(item);
        itemList.append(item);
    }
}

void DataManager::removeItems(QList<ItemInfo *> items)
{
    for (ItemInfo *item : items)
        itemList.removeOne(item);
}

QList<ItemInfo *> DataManager::loadImage(const QStringList &paths,
                                         QMap<QString, EN_LOAD_STATE> *states)
{
    // The result can be shorter than paths, as failed files are left out of it. A path given twice
    // loads twice, but states keeps only its last outcome.
    QList<ItemInfo *> loaded;
    for (const QString &path : paths) {
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        if (ItemInfo *item = loadFile(path, &state))
            loaded.append(item);
        if (states)
            states->insert(path, state);
    }
    return loaded;
}

ItemInfo *DataManager::loadImage(const QString &path, EN_LOAD_STATE *state)
{
    return loadFile(path, state);
}

ItemInfo *DataManager::loadFile(const QString &path, EN_LOAD_STATE *state)
{
    auto *item = new ItemInfo();
    // Starts as a failure, so that skipping setup for lack of memory ends in the same cleanup as a
    // failed setup.
    EN_LOAD_STATE result = LOAD_STATE_LOAD_FAILED;
    // A file that finds memory short, or needs more than there is, did not
    // load; the files before it did.
    try {
        if (MemoryHeadroom::available())
            result = item->setup(path, engraveParam);
        else
            qCritical() << QStringLiteral("Not enough memory to load %1.").arg(path);
        if (result == LOAD_STATE_SUCCESS) {
            checkName(item);
            adopt(item);
        }
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to load %1.").arg(path);
        // Setup may have succeeded before naming or keeping ran out of memory, so the success is
        // taken back and the item is freed below.
        result = LOAD_STATE_LOAD_FAILED;
    }
    if (state)
        *state = result;
    if (result != LOAD_STATE_SUCCESS) {
        destroy(item);
        return nullptr;
    }
    return item;
}

ItemInfo *DataManager::loadImage(ItemInfo *source, EN_LOAD_STATE *state)
{
    if (!source) {
        if (state)
            *state = LOAD_STATE_LOAD_FAILED;
        return nullptr;
    }
    auto *item = new ItemInfo();
    EN_LOAD_STATE result = LOAD_STATE_LOAD_FAILED;
    try {
        result = item->setup(*source);
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to copy %1.").arg(source->formalName());
    }
    if (state)
        *state = result;
    if (result != LOAD_STATE_SUCCESS) {
        destroy(item);
        return nullptr;
    }
    checkName(item);
    adopt(item);
    return item;
}

// Every item the store keeps counts, not only the project's: an item taken
// out by a delete or an undone import or paste comes back by undo or redo
// under the name it had, and a copy of an item is kept as its source is.
void DataManager::checkName(ItemInfo *item)
{
    if (!item)
        return;
    // A kept item being named again does not stand in its own way.
    const auto kept = ownedNames.constFind(item);
    const bool isKept = kept != ownedNames.constEnd();
    if (isKept)
        countName(kept.value(), -1);
    const QString base = item->name;
    const QPair<QString, QString> key(base, item->suffix);
    // With photo.svg and photo_1.svg kept, a new photo.svg starts at 0, finds both taken and
    // becomes photo_2.svg. Counter 2 is remembered, so the next one starts there.
    int n = takenBelow.value(key, 0);
    const auto candidateOf = [&base](int counter) {
        return counter == 0 ? base : base + QStringLiteral("_%1").arg(counter);
    };
    QString candidate = candidateOf(n);
    while (isNameTaken(candidate + QLatin1Char('.') + item->suffix))
        candidate = candidateOf(++n);
    // Stores n, not n + 1: the name is free until adopt() counts it, and a caller may still drop
    // the item.
    takenBelow.insert(key, n);
    item->setCheckedCopied(candidate, n);
    // A kept item is recorded again under its new name, which balances the count taken off above.
    // A new item is counted later by adopt().
    if (isKept) {
        ownedNames.insert(item, item->formalName());
        countName(item->formalName(), 1);
    }
}

QStringList DataManager::imageNameList() const
{
    QStringList names;
    for (const ItemInfo *item : itemList)
        names.append(item->formalName());
    return names;
}

ItemInfo *DataManager::getImageWithFormalName(QString formalName) const
{
    // Searches the project list only and returns the first match; an item kept just for undo is
    // not found.
    for (ItemInfo *item : itemList) {
        if (item->formalName() == formalName)
            return item;
    }
    return nullptr;
}

QString DataManager::projectName() const
{
    return projName;
}

QList<ItemInfo *> DataManager::ImageItem() const
{
    return itemList;
}

QMap<QString, QString> DataManager::dataCheck(QRectF area) const
{
    // An empty map means that every item fits. Items with equal formal names share one entry.
    QMap<QString, QString> outside;
    for (const ItemInfo *item : itemList) {
        if (!item->inWorkArea(area)) {
            outside.insert(item->formalName(), QStringLiteral("out of work area"));
            qDebug() << QStringLiteral("%1 is out of range").arg(item->formalName());
        }
    }
    return outside;
}

void DataManager::changeOrder(int from, int to)
{
    const int count = itemList.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // The target index applies after the removal: moving 0 to 2 in A B C D gives B C A D.
    itemList.insert(to, itemList.takeAt(from));
}

QByteArray DataManager::getProjectData() const
{
    QJsonObject obj;
    writeDown(obj);
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)).toLocal8Bit();
}

void DataManager::modified()
{
    isSaved = false;
    ++changeCount;
    // Cleared before the signal, so that a directly connected slot cannot read the old job.
    gcodeList.clear();
    emit jobChanged();
}

void DataManager::createGcode()
{
    // Emptied first, so that a failed build leaves no job rather than an outdated one.
    gcodeList.clear();
    const std::optional<QList<QStringList>> job = createJobText();
    if (!job)
        return;
    try {
        gcodeList = JobGroups::pieces(*job);
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory for the job's Gcode.");
    }
}

std::optional<QList<QStringList>> DataManager::createJobText(const QStringList &leading)
{
    // Every build of the job passes here, for the estimate and for a start
    // alike. A job too big for memory (thousands of drawings, a row of many
    // passes, a fill of many rows) must end the build, not the program.
    try {
        QList<QStringList> groups;
        // The three extra places are for the leading, opening and closing groups: two items with
        // leading pieces make five groups.
        groups.reserve(itemList.size() + 3);
        if (!leading.isEmpty())
            groups.append(leading);
        groups.append(QStringList {QStringLiteral("~\nG30\n"), QStringLiteral("G90\nM80\n")});
        for (ItemInfo *item : qAsConst(itemList)) {
            item->transformToGcode();
            groups.append(item->gcode);
        }
        groups.append(QStringList {QStringLiteral("M81\nS0\nG0X0Y0\n")});
        return groups;
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    // The lines of the items written before memory ran out would hold it
    // still; the next build writes them again.
    for (ItemInfo *item : qAsConst(itemList))
        item->releaseGcode();
    qCritical() << QStringLiteral("Not enough memory to build the job.");
    return std::nullopt;
}

QStringList DataManager::getGcode() const
{
    return gcodeList;
}

QRectF DataManager::processRange() const
{
    // Stays a null rectangle when the project is empty or every item is skipped.
    QRectF range;
    for (const ItemInfo *item : itemList) {
        if (!item->isSkipData())
            item->applyProcessRange(&range);
    }
    return range;
}
