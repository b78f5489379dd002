#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class Ui_ErrMesDialog;

// The list of files or items that failed, one row per name with its reason.
class ErrMesDialog : public QDialog
{
    Q_OBJECT

public:
    // The title is the form's own; the argument is kept for the callers.
    ErrMesDialog(const QString &title, QWidget *parent);
    ~ErrMesDialog() override;

    // Appends one row per entry, in ascending order of the names.
    void setStrings(QMap<QString, QString> map);

public slots:
    void onOk();

private:
    Ui_ErrMesDialog *ui = nullptr;
};
