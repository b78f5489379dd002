#pragma once

#include <QDialog>
#include <QtGlobal>

class Ui_FirstRegistrationDialog;

// Asks on the first start which machine model is connected.
class FirstRegistrationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FirstRegistrationDialog(QWidget *parent);
    ~FirstRegistrationDialog() override;

    // The combo-box index is the laser type: 0 none, 1 to 4 the models.
    quint16 laserType() const;

private slots:
    void startButtonPushed();
    void cancelButtonPushed();

private:
    Ui_FirstRegistrationDialog *ui = nullptr;
};
