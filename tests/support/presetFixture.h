#pragma once

#include <QJsonObject>
#include <QString>

class QWidget;

// Preset libraries for main-window tests, written into the "data" folder
// beside a stand-in executable folder.
namespace PresetFixture {

// A parameter library with one material for the current machine model, whose
// engrave and cut rows are the given objects ("Speed", "LaserPower",
// "ProccessTimes"); false when it could not be written.
bool writeMaterial(const QString &executableFolder, const QJsonObject &engrave, const QJsonObject &cut);

// Row values as the parameter library writes them.
QJsonObject rowValues(int speed, int laserPower, int passes);

// Picks the parameter library's first material in the window's picker and
// applies it, answering the question with Yes; false when the window has no
// parameter library picker.
bool applyFirstMaterial(QWidget *window);

} // namespace PresetFixture
