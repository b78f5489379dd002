#pragma once

#include <QDialog>

class QHideEvent;
class QShowEvent;
class Ui_ProgressDialog;

// The job's progress with a pause/restart toggle and a reset button, shown
// while a job's G-code is sent.
class ProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent);
    ~ProgressDialog() override;

public slots:
    void updateProgress(int percent);

signals:
    void onProcess(bool isPaused);
    void onReset();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Ui_ProgressDialog *ui = nullptr;
};
