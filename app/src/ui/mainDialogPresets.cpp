/*
 * Fills the library and material list models from JSON files beside the program, and rebuilds the
 * material model on request. Both loaders return 0 on success, 602 when the file cannot be opened,
 * and 700 or 701 when its FileType is not the expected one.
 */
#include "ui/mainDialog.h"

#include "common/sysParam.h"
#include "presets/libraryListModel.h"
#include "presets/materialListModel.h"
#include "ui/dialogs/selectListDialog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Opens a preset file beside the program; false when it cannot be read.
bool readPresetObject(const QString &baseName, QJsonObject *object)
{
    QFile file(SysParam::getInstance()->getExecutableFolder() + baseName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *object = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not a JSON object still gives true, with an empty object; the callers' FileType
    // check then rejects it.
    return true;
}

} // namespace

int MainDialog::createLibraryModel()
{
    libraryModel = new LibraryListModel();
    QJsonObject object;
    if (!readPresetObject(QStringLiteral("/data/ImgPreset") + QStringLiteral(".vnpi"), &object))
        return 602;
    if (object.value(QStringLiteral("FileType")) != QJsonValue(QStringLiteral("Library")))
        return 700;
    libraryModel->setData(object);
    return 0;
}

int MainDialog::createMaterialModel()
{
    materialModel = new MaterialListModel();
    QJsonObject object;
    if (!readPresetObject(QStringLiteral("/data/PrmPreset") + QStringLiteral(".vnpp"), &object))
        return 602;
    if (object.value(QStringLiteral("FileType")).toString() != QLatin1String("Materials"))
        return 701;
    const QString laserType = SysParam::getInstance()->getLaserTypeString();
    const QJsonArray entries = object.value(QStringLiteral("MaterialData")).toArray();
    // The first entry for this laser type wins and later ones are ignored; no match ends in 602,
    // like an unreadable file.
    for (const QJsonValue &entry : entries) {
        const QJsonObject entryObject = entry.toObject();
        if (entryObject.value(QStringLiteral("LaserType")).toString() == laserType) {
            materialModel->setData(entryObject);
            return 0;
        }
    }
    return 602;
}

void MainDialog::materialsUpdate()
{
    materialDialog->hide();
    delete materialModel;
    materialModel = nullptr;
    // Overwrites materialModel before reading anything, so the old model is deleted first and the
    // dialog gets a new one even when loading fails.
    createMaterialModel();
    materialDialog->setListModel(materialModel);
}
