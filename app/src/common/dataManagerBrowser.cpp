// Browser-edition project import.
#include "common/dataManager.h"

#include <QJsonArray>
#include <QtDebug>

int DataManager::loadBrowserProject(QString path)
{
    QByteArray bytes;
    if (const int result = readProjectFile(path, &bytes))
        return result;

    QString fileName = path.split(QLatin1Char('/')).last();
    if (fileName.size() >= 4)
        fileName.chop(4);
    projName = fileName;

    // A damaged file must not import as an empty project.
    QJsonObject object;
    if (!readJsonObject(bytes, &object) || !readBrowserProjectData(object)) {
        qWarning() << QStringLiteral("Existing invalid data.");
        return 603;
    }

    isSaved = false;
    gcodeList.clear();
    QString nativePath = path;
    nativePath.chop(4);
    projPath = nativePath + QStringLiteral(".vnp");
    return 0;
}

bool DataManager::readBrowserProjectData(const QJsonObject &obj)
{
    const QJsonArray params = obj.value(QStringLiteral("params")).toArray();
    const QJsonArray objects = obj.value(QStringLiteral("vndCanvas"))
                                   .toObject()
                                   .value(QStringLiteral("objects"))
                                   .toArray();
    QList<ItemInfo *> imported;
    for (int i = 0; i < params.size(); ++i) {
        auto *item = new ItemInfo();
        const QJsonObject object = i < objects.size() ? objects.at(i).toObject() : QJsonObject();
        if (item->setupBrowserData(params.at(i).toObject(), object) != 0) {
            qCritical() << QStringLiteral("There is invalid data.");
            destroy(item);
            // Nothing but this import has seen its own items, so they go at
            // once; items that were in the list before stay in the store's
            // keeping for the undo history.
            for (ItemInfo *done : qAsConst(imported)) {
                release(done);
                destroy(done);
            }
            itemList.clear();
            return false;
        }
        // Appended at once, so that later items of the file are named against it.
        checkName(item);
        adopt(item);
        itemList.append(item);
        imported.append(item);
    }
    return true;
}
