#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

class QCloseEvent;
class QResizeEvent;

// The application's main window.
class MainDialog : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainDialog(QWidget *parent);
    ~MainDialog() override;

    // True once a close event has completed the window's shut-down.
    static bool isFinalized() { return finalized; }

    // Test seams. The launcher starts a program detached and says whether it
    // started; an empty one restores QProcess::startDetached.
    using UpdaterLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
    static void setUpdaterLauncher(UpdaterLauncher launcher);
    static void resetFinalized() { finalized = false; }

public slots:
    void autoDisplayUpdateMessage();
    void onVersionUp();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void mainUIInit();
    void projectFinal();
    bool isProjectSaved() const;
    int onClickSave();
    bool askUpdateOffer(const QString &currentVersion);

    inline static bool finalized = false;
};
