#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QShowEvent;
class SysParam;
class Ui_MachineSettingDialog;

// Edits every persistent setting: the form is loaded from the settings store
// at each show, checked, and written back and saved on Save. Also writes the
// log archive.
class MachineSettingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MachineSettingDialog(QWidget *parent);
    ~MachineSettingDialog() override;

    // Settings to form: 0, 11 (work area invalid) or 12 (driver power invalid).
    int updateUI();
    // Form to settings: 0, 11, 12, or 20 when the model was changed.
    int updateParam();

    // Test seam for the log archive's folder chooser; an empty one restores
    // QFileDialog::getExistingDirectory.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
    static void setFolderChooser(FolderChooser chooser);

signals:
    void systemSaved();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onSave();
    void onCancel();
    void onZipLogs();
    void onChangeLaserType(int type);

private:
    Ui_MachineSettingDialog *ui = nullptr;
    SysParam *sys = nullptr;
    int shownLaserType = 0;
};
