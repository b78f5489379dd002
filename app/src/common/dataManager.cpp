#include "common/dataManager.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "transfer/parserCore.h"

#include <QGraphicsScene>
#include <QJsonDocument>
#include <QtDebug>

DataManager::DataManager() = default;

DataManager::~DataManager()
{
    for (ItemInfo *item : qAsConst(ownedItems))
        destroy(item);
}

void DataManager::adopt(ItemInfo *item)
{
    if (item && !ownedItems.contains(item))
        ownedItems.append(item);
}

void DataManager::destroy(ItemInfo *item)
{
    if (!item)
        return;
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
    itemList.clear();
    projName.clear();
}

void DataManager::freeClearedItems()
{
    const QList<ItemInfo *> owned = ownedItems;
    ownedItems.clear();
    for (ItemInfo *item : owned) {
        if (itemList.contains(item))
            ownedItems.append(item);
        else
            destroy(item);
    }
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
    QList<ItemInfo *> loaded;
    for (const QString &path : paths) {
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        if (ItemInfo *item = loadFile(path, &state, loaded))
            loaded.append(item);
        if (states)
            states->insert(path, state);
    }
    return loaded;
}

ItemInfo *DataManager::loadImage(const QString &path, EN_LOAD_STATE *state)
{
    return loadFile(path, state, {});
}

ItemInfo *DataManager::loadFile(const QString &path, EN_LOAD_STATE *state,
                                const QList<ItemInfo *> &batch)
{
    auto *item = new ItemInfo();
    const EN_LOAD_STATE result = item->setup(path, engraveParam);
    if (state)
        *state = result;
    if (result != LOAD_STATE_SUCCESS) {
        destroy(item);
        return nullptr;
    }
    checkName(item, batch);
    adopt(item);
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
    const EN_LOAD_STATE result = item->setup(*source);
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

void DataManager::checkName(ItemInfo *item, const QList<ItemInfo *> &batch)
{
    if (!item)
        return;
    const auto taken = [&](const QString &formal) {
        if (getImageWithFormalName(formal))
            return true;
        for (const ItemInfo *other : batch) {
            if (other != item && other->formalName() == formal)
                return true;
        }
        return false;
    };
    const QString base = item->name;
    QString candidate = base;
    int n = 0;
    while (taken(candidate + QLatin1Char('.') + item->suffix)) {
        ++n;
        candidate = base + QStringLiteral("_%1").arg(n);
    }
    item->setCheckedCopied(candidate, n);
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
    gcodeList.clear();
    emit jobChanged();
}

void DataManager::createGcode()
{
    gcodeList.clear();
    gcodeList.append(QStringLiteral("~\nG30\n"));
    gcodeList.append(QStringLiteral("G90\nM80\n"));
    for (ItemInfo *item : qAsConst(itemList)) {
        item->transformToGcode();
        gcodeList.append(item->gcode);
    }
    gcodeList.append(QStringLiteral("M81\nS0\nG0X0Y0\n"));
}

QStringList DataManager::createJobText()
{
    QStringList pieces {QStringLiteral("~\nG30\n"), QStringLiteral("G90\nM80\n")};
    for (ItemInfo *item : qAsConst(itemList)) {
        const QString text = item->transformToGcodeText();
        // An item without lines adds nothing to the joined text.
        if (!item->gcode.isEmpty())
            pieces.append(text);
    }
    pieces.append(QStringLiteral("M81\nS0\nG0X0Y0\n"));
    return pieces;
}

QStringList DataManager::getGcode() const
{
    return gcodeList;
}

QRectF DataManager::processRange() const
{
    QRectF range;
    for (const ItemInfo *item : itemList) {
        if (!item->isSkipData())
            item->applyProcessRange(&range);
    }
    return range;
}
