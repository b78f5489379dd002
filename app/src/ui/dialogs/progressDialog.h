#pragma once

#include <QDialog>

class QCloseEvent;
class QHideEvent;
class QShowEvent;
class Ui_ProgressDialog;

// The job's progress with a pause/restart toggle and a reset button, shown
// while a job's G-code is sent. The user cannot dismiss it: it goes when the
// job ends or is reset.
class ProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent);
    ~ProgressDialog() override;

public slots:
    void updateProgress(int percent);
    // Escape would otherwise hide the window while the job runs and give
    // Start back to the user; only the main window hides it.
    void reject() override;

signals:
    void onProcess(bool isPaused);
    void onReset();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_ProgressDialog *ui = nullptr;
};
