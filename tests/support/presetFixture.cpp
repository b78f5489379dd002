/*
 * Writes a small preset library as JSON and drives the window's picker to apply its first entry. A
 * test builds the two rows with rowValues, passes them to writeMaterial, and calls
 * applyFirstMaterial once a window exists.
 */
#include "support/presetFixture.h"

#include "common/sysParam.h"
#include "support/modalDriver.h"
#include "ui/dialogs/selectListDialog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QMessageBox>

namespace PresetFixture {

bool writeMaterial(const QString &executableFolder, const QJsonObject &engrave, const QJsonObject &cut)
{
    if (!QDir(executableFolder).mkpath(QStringLiteral("data")))
        return false;
    const QJsonObject material {{"MaterialName", "Plywood"},
                                {"MaterialName_en", "Plywood"},
                                {"MaterialName_ja", "Plywood"},
                                {"Thick", 3},
                                {"Parameter", QJsonObject {{"Engrave", engrave}, {"Cut", cut}}}};
    // The entry carries the laser type SysParam holds at this moment, so the type has to be set
    // before the library is written.
    const QJsonObject machine {{"LaserType", SysParam::getInstance()->getLaserTypeString()},
                               {"ProcessParameter", QJsonArray {material}}};
    const QJsonObject library {{"FileType", "Materials"}, {"MaterialData", QJsonArray {machine}}};
    QFile file(QDir(executableFolder).filePath(QStringLiteral("data/PrmPreset.vnpp")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(library).toJson()) > 0;
}

QJsonObject rowValues(int speed, int laserPower, int passes)
{
    return QJsonObject {{"Speed", speed}, {"LaserPower", laserPower}, {"ProccessTimes", passes}};
}

bool applyFirstMaterial(QWidget *window)
{
    SelectListDialog *materials = nullptr;
    for (SelectListDialog *dialog : window->findChildren<SelectListDialog *>()) {
        // The picker is recognised by its window title; changing that title makes the function
        // return false.
        if (dialog->windowTitle() == QLatin1String("Parameter Library"))
            materials = dialog;
    }
    if (!materials)
        return false;
    QListView *list = materials->findChild<QListView *>();
    list->setCurrentIndex(list->model()->index(0, 0));
    // The answer is arranged before "select" runs, because the question comes up during that call.
    answerNextMessageBox(QMessageBox::Yes);
    QMetaObject::invokeMethod(materials, "select");
    return true;
}

} // namespace PresetFixture
