// Project files.
#include "common/dataManager.h"

#include "common/memoryHeadroom.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtDebug>

#include <new>

int DataManager::saveProject(QString path)
{
    projPath = path;
    QString fileName = path.split(QLatin1Char('/')).last();
    if (fileName.size() >= 4)
        fileName.chop(4);
    projName = fileName;
    return saveProject();
}

namespace {

bool writeAt(QFile &file, qint64 offset, const char *data, qint64 size)
{
    return file.seek(offset) && file.write(data, size) == size;
}

// Writes the file in place: only for a project whose folder takes no
// temporary file beside it (a read-only folder holding a writable project).
// The old project must survive a failed write (disk full, quota, file-size
// limit): the part of the new text beyond the old file's length is written
// first, where a failure only has to be cut off again; the rest then
// overwrites bytes the file already holds, which needs no new space. Should
// that still fail, the old bytes are written back.
int writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        qWarning() << QStringLiteral("Failed to open project.");
        return 502;
    }
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning() << QStringLiteral("Failed to write project.") << file.errorString();
        return 502;
    }
    qInfo() << QStringLiteral("Project written in place: its folder takes no temporary file.");

    const qint64 oldSize = old.size();
    const qint64 newSize = bytes.size();
    if (newSize > oldSize) {
        const QStorageInfo storage(path);
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < newSize - oldSize) {
            qWarning() << QStringLiteral("Failed to write project.") << QStringLiteral("No space left.");
            return 502;
        }
        if (!writeAt(file, oldSize, bytes.constData() + oldSize, newSize - oldSize)) {
            qWarning() << QStringLiteral("Failed to write project.") << file.errorString();
            file.resize(oldSize);
            return 502;
        }
    }
    const qint64 head = qMin(oldSize, newSize);
    if (!writeAt(file, 0, bytes.constData(), head) || (newSize < oldSize && !file.resize(newSize))) {
        qWarning() << QStringLiteral("Failed to write project.") << file.errorString();
        if (!writeAt(file, 0, old.constData(), oldSize) || !file.resize(oldSize))
            qCritical() << QStringLiteral("Failed to restore project.") << file.errorString();
        return 502;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        qWarning() << QStringLiteral("Failed to write project.") << file.errorString();
        return 502;
    }
    return 0;
}

} // namespace

// The old file stays whole until the new one is committed, so a failed write
// never leaves a truncated project behind and is never reported as success.
// Unbuffered, a short write shows in write()'s count: the buffered device
// drops a short write while flushing and would commit a cut-off file.
int DataManager::saveProject()
{
    QJsonObject obj;
    writeDown(obj);
    const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);

    QSaveFile file(projPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The temporary file beside the project could not be made; the
        // project itself may still be writable.
        return writeInPlace(projPath, bytes);
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << QStringLiteral("Failed to write project.") << file.errorString();
        file.cancelWriting();
        return 502;
    }
    return 0;
}

void DataManager::writeDown(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("ProjectName"), projName);
    obj.insert(QStringLiteral("FormatVersion"), QStringLiteral("0.1"));
    QJsonArray images;
    for (const ItemInfo *item : itemList) {
        QJsonObject itemObject;
        item->writeDown(itemObject);
        images.append(itemObject);
    }
    obj.insert(QStringLiteral("Image"), images);
}

int DataManager::readProjectFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << QStringLiteral("Failed to open project.");
        return 602;
    }
    *bytes = file.readAll();
    return 0;
}

bool DataManager::readJsonObject(const QByteArray &bytes, QJsonObject *object)
{
    // Qt's parser does not survive running out of memory (it throws again
    // while unwinding), so it starts only when its tree will fit.
    if (!MemoryHeadroom::availableFor(bytes.size(), MemoryHeadroom::JsonBytesPerTextByte,
                                       MemoryHeadroom::JsonLargestPerTextByte)) {
        qCritical() << QStringLiteral("Not enough memory to read the project.");
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

int DataManager::loadProject(QString path)
{
    QJsonObject object;
    // Running out of memory for the text or its JSON tree is a failed load
    // like any other; nothing of the file has been built yet.
    try {
        QByteArray bytes;
        if (const int result = readProjectFile(path, &bytes))
            return result;
        // A damaged file must not load as an empty project that a later save
        // would write over it.
        if (!readJsonObject(bytes, &object)) {
            qWarning() << QStringLiteral("Existing invalid data.");
            return 603;
        }
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to read the project.");
        qWarning() << QStringLiteral("Existing invalid data.");
        return 603;
    }

    // A failed load keeps the previous path, so that Save cannot rewrite the
    // file without the items that were not read.
    const QString previousPath = projPath;
    projPath = path;
    if (!readData(object)) {
        projPath = previousPath;
        qWarning() << QStringLiteral("Existing invalid data.");
        return 603;
    }
    isSaved = true;
    gcodeList.clear();
    projPath = path;
    return 0;
}

bool DataManager::readData(const QJsonObject &obj)
{
    const int firstRead = itemList.size();
    // The project's memory ran out, not one item's: whatever of the file was
    // built goes, so that the memory comes back and no part of a project is
    // left that the window would then have to show.
    try {
        projName = obj.value(QStringLiteral("ProjectName")).toString();
        // Read only: a loop over a temporary array would copy all of it.
        const QJsonArray images = obj.value(QStringLiteral("Image")).toArray();
        for (const QJsonValue &value : images) {
            if (!MemoryHeadroom::available())
                throw std::bad_alloc();
            auto *item = new ItemInfo();
            EN_LOAD_STATE state = LOAD_STATE_NONE;
            // An item that needs more memory than there is fails like
            // unreadable data; the items read before it stay.
            try {
                state = item->setup(value.toObject());
            } catch (const std::bad_alloc &) {
                qCritical() << QStringLiteral("Not enough memory to read the item.");
                state = LOAD_STATE_READ_FAILED;
            }
            if (state != LOAD_STATE_SUCCESS) {
                qCritical() << QStringLiteral("Failed to parse Json");
                destroy(item);
                return false;
            }
            takeIntoProject(item);
        }
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to read the project.");
        discardItemsFrom(firstRead);
        return false;
    }
    return true;
}
