// Browser-edition project import.
#include "common/dataManager.h"

#include "common/memoryHeadroom.h"

#include <QJsonArray>
#include <QtDebug>

#include <new>

int DataManager::loadBrowserProject(QString path)
{
    QByteArray bytes;
    QJsonObject object;
    bool readable = false;
    // Running out of memory for the text or its JSON tree is a failed import
    // like any other; nothing of the file has been built yet.
    try {
        if (const int result = readProjectFile(path, &bytes))
            return result;
        readable = readJsonObject(bytes, &object);
        bytes = QByteArray();
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to read the project.");
    }

    QString fileName = path.split(QLatin1Char('/')).last();
    if (fileName.size() >= 4)
        fileName.chop(4);
    projName = fileName;

    // A damaged file must not import as an empty project.
    if (!readable || !readBrowserProjectData(object)) {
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
    // Nothing but this import has seen its own items, so on a failure they
    // go at once; items that were in the list before stay in the store's
    // keeping for the undo history.
    const int firstImported = itemList.size();
    const auto fail = [this, firstImported] {
        discardItemsFrom(firstImported);
        itemList.clear();
        return false;
    };
    try {
        const QJsonArray params = obj.value(QStringLiteral("params")).toArray();
        const QJsonArray objects = obj.value(QStringLiteral("vndCanvas"))
                                       .toObject()
                                       .value(QStringLiteral("objects"))
                                       .toArray();
        for (int i = 0; i < params.size(); ++i) {
            if (!MemoryHeadroom::available())
                throw std::bad_alloc();
            auto *item = new ItemInfo();
            const QJsonObject object = i < objects.size() ? objects.at(i).toObject() : QJsonObject();
            int result = 603;
            try {
                result = item->setupBrowserData(params.at(i).toObject(), object);
                // Named at once, against the items of the file before it.
                if (result == 0)
                    checkName(item);
            } catch (const std::bad_alloc &) {
                destroy(item);
                throw;
            }
            if (result != 0) {
                qCritical() << QStringLiteral("There is invalid data.");
                destroy(item);
                return fail();
            }
            // Appended at once, so that later items of the file are named
            // against it.
            takeIntoProject(item);
        }
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to read the project.");
        qCritical() << QStringLiteral("There is invalid data.");
        return fail();
    }
    return true;
}
