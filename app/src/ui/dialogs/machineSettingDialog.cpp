/*
 * Moves the machine settings between the shared SysParam object and the form, with one range check
 * used in both directions. Each show runs updateUI(), which fills the form and reports bad stored
 * values. Save runs updateParam(), which writes the form into SysParam; only a result of 0 or 20
 * goes on to sys->save(), systemSaved() and closing. Choosing another model puts its defaults into
 * the form alone, and shownLaserType keeps the stored model from the last fill so that
 * updateParam() can tell a change.
 */
#include "ui/dialogs/machineSettingDialog.h"

#include "common/sysParam.h"

#include "ui_machineSettingDialog.h"

#include <QDebug>
#include <QMessageBox>
#include <QShowEvent>

namespace {

const int resultValid = 0;
const int resultWorkAreaInvalid = 11;
const int resultDriverPowerInvalid = 12;
// Reports a change, not an error: onSave() saves on it just as on 0.
const int resultModelChanged = 20;

// Values outside these bounds came from a hand-edited settings file; they are
// replaced by the lower default of their range, never by the nearer bound.
const int minDriverPower = 300;
const int maxDriverPower = 1200;
const int replacementDriverPower = 800;
const int minWidth = 300;
const int maxWidth = 3000;
const int minHeight = 230;
const int maxHeight = 3000;

struct CheckedValues
{
    int driverPower;
    int width;
    int height;
    int result = resultValid;
};

// Both bounds of a range are valid. One code serves three checks, so a later failure overwrites an
// earlier one and a bad work area hides a bad power: 1500, 200, 500 comes back as 800, 300, 500
// with result 11.
CheckedValues checkValues(int driverPower, int width, int height)
{
    CheckedValues values {driverPower, width, height};
    if (driverPower < minDriverPower || driverPower > maxDriverPower) {
        qInfo() << QStringLiteral("Driver power is invalid.");
        values.driverPower = replacementDriverPower;
        values.result = resultDriverPowerInvalid;
    }
    if (width < minWidth || width > maxWidth) {
        qInfo() << QStringLiteral("Work area is invalid.");
        values.width = minWidth;
        values.result = resultWorkAreaInvalid;
    }
    if (height < minHeight || height > maxHeight) {
        qInfo() << QStringLiteral("Work area is invalid.");
        values.height = minHeight;
        values.result = resultWorkAreaInvalid;
    }
    return values;
}

// A model change (20) has no text of its own and would read as an unknown error, so onSave()
// handles it before asking for a message.
QString messageFor(int result)
{
    if (result == resultWorkAreaInvalid)
        return MachineSettingDialog::tr("Work area is invalid.");
    if (result == resultDriverPowerInvalid)
        return MachineSettingDialog::tr("Driver power is invalid.");
    return MachineSettingDialog::tr("There is unknown Error.");
}

void showInfo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, MachineSettingDialog::tr("INFO"), text, QMessageBox::Ok, parent);
    // Blocks until the user closes the box, which is why it can live on the stack.
    box.exec();
}

// A stored value that no item of the box stands for leaves the box without a
// current item (-1); that must write the stored value back, not -1 as 65535.
int indexOrStored(int index, int stored)
{
    return index < 0 ? stored : index;
}

} // namespace

MachineSettingDialog::MachineSettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_MachineSettingDialog)
    , sys(SysParam::getInstance())
{
    ui->setupUi(this);
    shownLaserType = 0;
    // Filled before the signals are connected, so the model's change handler does not run here.
    // The result is dropped because showEvent() checks again and tells the user.
    updateUI();
    connect(ui->SaveButton, SIGNAL(clicked()), this, SLOT(onSave()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(onCancel()));
    connect(ui->SendLogButton, SIGNAL(clicked()), this, SLOT(onZipLogs()));
    connect(ui->LaserType, SIGNAL(currentIndexChanged(int)), this, SLOT(onChangeLaserType(int)));
}

MachineSettingDialog::~MachineSettingDialog()
{
    delete ui;
}

int MachineSettingDialog::updateUI()
{
    const quint16 laserType = sys->getLaserType();
    const quint16 driverPower = sys->getDriverPower();
    const QSize workArea = sys->getWorkArea();
    const QtMsgType logLevel = sys->getLogLevelSelector();
    const bool overWritePower = sys->isOverWritePower();
    const quint16 offMachiningSpeed = sys->getOffMachiningSpeed();
    const quint16 rasterDealType = sys->getRasterDealType();
    const bool effectiveStrokeWidth = sys->getEffectiveStrokeWid();
    const double strokeWidth = sys->getStrokeWidth();
    const bool notifyUpgrade = sys->getNotifyUpgrade();
    const bool effectiveFill = sys->getEffectiveFill();
    const double fillPitch = sys->getFillPitch();

    // Only the form gets the replaced values; SysParam keeps the stored ones until updateParam()
    // runs.
    const CheckedValues values = checkValues(driverPower, workArea.width(), workArea.height());

    // The model box first: the defaults its change handler puts into width,
    // height and power are overwritten at once by the stored values.
    ui->LaserType->setCurrentIndex(laserType);
    ui->DriverPowerEdit->setValue(values.driverPower);
    ui->OverWirteCheckBox->setChecked(overWritePower);
    ui->WidthEdit->setValue(values.width);
    ui->HeightEdit->setValue(values.height);
    // The item's position is the enum's number (QtDebugMsg 0, QtWarningMsg 1, QtCriticalMsg 2,
    // QtFatalMsg 3, QtInfoMsg 4), and updateParam() casts it back, so the items must stand in that
    // order.
    ui->LogLevelSelector->setCurrentIndex(static_cast<int>(logLevel));
    ui->SpeedControlEdit->setValue(offMachiningSpeed);
    ui->RasterDealingComboBox->setCurrentIndex(rasterDealType);
    ui->StrokeWidthCheckBox->setChecked(effectiveStrokeWidth);
    ui->StrokeWidSelect->setValue(strokeWidth);
    ui->NotifyUpgrade->setChecked(notifyUpgrade);
    ui->FillmentCheckBox->setChecked(effectiveFill);
    ui->FillPitchSelect->setValue(fillPitch);

    // The stored type, not the box's index: when no item stands for it, updateParam() falls back
    // to the same stored type and reports no change.
    shownLaserType = laserType;
    return values.result;
}

int MachineSettingDialog::updateParam()
{
    const int laserType = indexOrStored(ui->LaserType->currentIndex(), sys->getLaserType());
    const int driverPower = ui->DriverPowerEdit->value();
    const int width = ui->WidthEdit->value();
    const int height = ui->HeightEdit->value();
    const int logLevel =
        indexOrStored(ui->LogLevelSelector->currentIndex(), static_cast<int>(sys->getLogLevelSelector()));
    const bool overWritePower = ui->OverWirteCheckBox->isChecked();
    const int offMachiningSpeed = ui->SpeedControlEdit->value();
    const int rasterDealType = indexOrStored(ui->RasterDealingComboBox->currentIndex(), sys->getRasterDealType());
    const bool effectiveStrokeWidth = ui->StrokeWidthCheckBox->isChecked();
    const double strokeWidth = ui->StrokeWidSelect->value();
    const bool notifyUpgrade = ui->NotifyUpgrade->isChecked();
    const bool effectiveFill = ui->FillmentCheckBox->isChecked();
    const double fillPitch = ui->FillPitchSelect->value();

    // Checked before the narrowing casts below, so power, width and height are already in range
    // when they are written.
    const CheckedValues values = checkValues(driverPower, width, height);

    // setLaserType resets the work area to the model's size; the form's work
    // area replaces it right after.
    sys->setLaserType(static_cast<quint16>(laserType));
    sys->setDriverPower(static_cast<quint16>(values.driverPower));
    sys->setOverWritePower(overWritePower);
    sys->setWorkArea(QSize(values.width, values.height));
    sys->setLogLevelSelector(static_cast<QtMsgType>(logLevel));
    sys->setOffMachiningSpeed(static_cast<quint16>(offMachiningSpeed));
    sys->setRasterDealType(static_cast<quint16>(rasterDealType));
    sys->setEffectiveStrokeWid(effectiveStrokeWidth);
    sys->setStrokeWidth(strokeWidth);
    sys->setNotifyUpgrade(notifyUpgrade);
    sys->setEffectiveFill(effectiveFill);
    sys->setFillPitch(fillPitch);

    // Compares with the model at the last fill: 3 changed to 4 gives 20, while 3 to 4 and back to
    // 3 gives the result of the check.
    if (laserType != shownLaserType)
        return resultModelChanged;
    return values.result;
}

void MachineSettingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloading at each show discards edits left in the widgets by an earlier cancelled visit.
    const int result = updateUI();
    if (result != resultValid)
        showInfo(this, messageFor(result) + QStringLiteral("\nNeed confirmtion your settings."));
}

void MachineSettingDialog::onSave()
{
    const int result = updateParam();
    // On 11 or 12 the dialog stays open and nothing is saved to disk, but SysParam already holds
    // the form's values with the replacements in them. The widgets still show what was entered.
    if (result == resultValid || result == resultModelChanged) {
        sys->save();
        emit systemSaved();
        accept();
        return;
    }
    showInfo(this, messageFor(result) + tr("\nNeed confirmtion your settings."));
}

void MachineSettingDialog::onCancel()
{
    // Closing a visible dialog ends in reject(), so this counts as a cancelled dialog.
    close();
}

void MachineSettingDialog::onChangeLaserType(int type)
{
    // Defaults for every type but 3 and 4, including 0 and an empty selection (-1). They match the
    // replacement values of checkValues(), so they pass its check.
    int width = 300;
    int height = 230;
    int driverPower = 800;
    if (type == 4) {
        width = 1050;
        height = 630;
        driverPower = 980;
    } else if (type == 3) {
        width = 600;
        height = 440;
        driverPower = 980;
    }
    ui->WidthEdit->setValue(width);
    ui->HeightEdit->setValue(height);
    ui->DriverPowerEdit->setValue(driverPower);
}
