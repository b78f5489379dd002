#pragma once

#include <QDialog>

class Ui_VersionInfoDialog;
class VersionInfo;

// Shows the program's version and checks the web API for a newer one, offering
// the update when there is.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent);
    ~AboutDialog() override;

    void setCurrentVersionInfo();

signals:
    void versionUp();

public slots:
    void onCloseButtonPushed();
    void onUpdateCheckButtonPushed();

private:
    Ui_VersionInfoDialog *ui = nullptr;
    VersionInfo *versionInfo = nullptr;
};
