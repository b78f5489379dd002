/*
 * Drives a shown main window through its settings, web links, update command and version dialog,
 * and checks what reaches the shared settings, the canvas, the browser and the updater. A modal
 * dialog holds up the call that opens it, so the tests register their answer first and trigger the
 * action afterwards. SysParam and the data manager outlive each window, so init() and cleanup()
 * put the folder, laser type, work area and saved flag back around every test. Two presets with
 * different laser types let the material picker show which model the window is working with.
 */
#include "common/buildSettings.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/itemShapeWidget.h"

#include "support/modalDriver.h"
#include "support/simulatedPortList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QJsonObject materialEntry(const QString &laserType, const QString &material)
{
    const QJsonObject row {{"Speed", 1800}, {"LaserPower", 56}, {"ProccessTimes", 1}};
    return QJsonObject {
        {"LaserType", laserType},
        {"ProcessParameter",
         QJsonArray {QJsonObject {{"MaterialName", material},
                                  {"MaterialName_en", material},
                                  {"AttributionTag", "Wood"},
                                  {"AttributionTag_en", "Wood"},
                                  {"Thick", 3},
                                  {"Parameter", QJsonObject {{"Engrave", row}, {"Cut", row}}}}}}};
}

void writePresets(const QString &folder)
{
    // QFile does not create missing folders, so this one is made first. The entries differ in
    // laser type, so the picker's first name tells which type is in force: "small plywood" for
    // type 1, "large plywood" for type 4.
    QDir(folder).mkpath(QStringLiteral("data"));
    QFile file(folder + QStringLiteral("/data/PrmPreset.vnpp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject presets {{"FileType", "Materials"},
                               {"MaterialData", QJsonArray {materialEntry("LitoA", "small plywood"),
                                                            materialEntry("Slate", "large plywood")}}};
    file.write(QJsonDocument(presets).toJson());
}

} // namespace

// Records the addresses the window hands to the web browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot that takes one
    // QUrl.
    void open(const QUrl &url) { urls << url; }
};

// The main window's settings, version dialog, update launcher and web pages.
class TstMainDialogSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exeDir;
    SimulatedPortList ports;
    SysParam *param = nullptr;
    std::unique_ptr<MainDialog> window;

    MainView *view() const { return window->findChild<MainView *>(); }
    MainScene *scene() const { return qobject_cast<MainScene *>(view()->scene()); }

    // Reads the picker without opening it, since findChildren() also returns hidden dialogs. An
    // empty string means that its list is absent or has no rows, and "no picker" that no dialog
    // has the expected title, so a failed comparison tells these cases apart.
    QString pickerEntryName() const
    {
        for (SelectListDialog *picker : window->findChildren<SelectListDialog *>()) {
            if (picker->windowTitle() != QStringLiteral("Parameter Library"))
                continue;
            const QListView *list = picker->findChild<QListView *>();
            if (!list || !list->model() || list->model()->rowCount() == 0)
                return QString();
            return list->model()->index(0, 0).data().toString();
        }
        return QStringLiteral("no picker");
    }

    // The settings dialog from the Option menu, its model box moved to the
    // largest model and saved (or cancelled).
    void settingsFromTheMenu(bool save)
    {
        // Has to be registered before trigger() opens the modal dialog. The handler returns false
        // for any other widget, leaving it alone, and true once it has clicked a button.
        whenModalShown([save](QWidget *widget) {
            if (widget->objectName() != QStringLiteral("MachineSettingDialog"))
                return false;
            // Index 4 is saved as laser type 4, which brings a work area of 1050 x 630.
            widget->findChild<QComboBox *>(QStringLiteral("LaserType"))->setCurrentIndex(4);
            const QString button = save ? QStringLiteral("SaveButton") : QStringLiteral("CancelButton");
            QTest::mouseClick(widget->findChild<QPushButton *>(button), Qt::LeftButton);
            return true;
        });
        auto *optionButton = window->findChild<QPushButton *>(QStringLiteral("OptionButton"));
        optionButton->menu()->actions().constFirst()->trigger();
    }

private slots:
    void initTestCase()
    {
        param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        param->init();
        // Set after init(), so that the tests start from type 1 and 300 x 230 whatever init()
        // loaded.
        param->setLaserType(1);
        param->setWorkArea(QSize(300, 230));
        param->setNotifyUpgrade(false);
        writePresets(exeDir.path());
        MainDialog::setMachineLinkOptions(ports.options());
    }

    void init()
    {
        MainDialog::resetFinalized();
        // Removes a launcher installed by an earlier test, whose lambda refers to a local counter
        // that no longer exists.
        MainDialog::setUpdaterLauncher({});
        param->setExecutableFolder(exeDir.path());
        param->setCurrentProject(QString());
        DataManager::getInstance()->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Qt Test runs this after a failed test too, so a changed model or folder does not reach
        // the next one. The saved flag is set before the window is destroyed.
        DataManager::getInstance()->isSaved = true;
        window.reset();
        param->setExecutableFolder(exeDir.path());
        param->setLaserType(1);
        param->setWorkArea(QSize(300, 230));
    }

    void webPages_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("address");
        QTest::newRow("release notes") << "onClickReleaseNote"
                                       << "https://" + BuildSettings::webSiteHost()
                                              + "/manual/vandro-desktop-releasenotes/";
        QTest::newRow("manual") << "openManual"
                                << "https://" + BuildSettings::webSiteHost() + "/manual/vandro_desktop/";
        QTest::newRow("forum") << "openForum" << "https://" + BuildSettings::forumHost() + "/";
    }

    void webPages()
    {
        QFETCH(QString, slot);
        QFETCH(QString, address);
        UrlRecorder recorder;
        // The recorder is a local object, so the handler is removed before it goes out of scope.
        // invokeMethod() returns false when no slot has the given name, so a renamed slot fails
        // the check below.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot.toLatin1().constData()));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.urls, QList<QUrl>({QUrl(address)}));
    }

    void formButtonsOpenManualAndForum()
    {
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("ManualButton")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("ForumButton")), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.urls.size(), 2);
        QCOMPARE(recorder.urls.at(0).path(), QStringLiteral("/manual/vandro_desktop/"));
        QCOMPARE(recorder.urls.at(1).host(), BuildSettings::forumHost());
    }

    void updateStartsTheUpdaterBesideTheProgram()
    {
        // The program's own folder, where the updater is installed.
        const QString folder = QCoreApplication::applicationDirPath();
        const QString program = folder + QStringLiteral("/maintenancetool.app");
        const QString record = exeDir.filePath(QStringLiteral("updater-arguments"));
        // A shell script plays the updater and writes each argument in brackets on its own line,
        // which makes the trailing blank of "--script " visible. No launcher is installed here, so
        // the window starts it as a real process.
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + record.toUtf8() + "'\n");
        script.close();
        // A newly written file is not executable, so the owner's right to run it is added.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        param->setExecutableFolder(QString());

        window->onVersionUp();
        // The updater is a separate process, so its record has to be waited for. The shell creates
        // the file before the loop prints into it, hence the second wait for a size above zero. By
        // then it has read the loop, so the script can already be removed, and a later failing
        // check leaves nothing in the program's folder.
        QTRY_VERIFY(QFile::exists(record));
        QFile::remove(program);
        QTRY_VERIFY(QFileInfo(record).size() > 0);
        QFile arguments(record);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(arguments.readAll()),
                 QStringLiteral("[--updater]\n[--script ]\n[auto_update.qs]\n"));
        QVERIFY(MainDialog::isFinalized());
        QVERIFY(!window->isVisible());
    }

    // An untitled, modified project: the update asks where to save it first;
    // cancelling that leads to the question whether to go on without saving.
    void updateOfAnUntitledModifiedProject_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("go on without saving") << int(QMessageBox::Yes);
        QTest::newRow("cancel") << int(QMessageBox::Cancel);
    }

    void updateOfAnUntitledModifiedProject()
    {
        QFETCH(int, answer);
        int launches = 0;
        // Returning true reports a started updater, so the window goes on to close although
        // nothing was run.
        MainDialog::setUpdaterLauncher([&launches](const QString &, const QStringList &) {
            ++launches;
            return true;
        });
        DataManager::getInstance()->isSaved = false;
        QStringList seen;
        // The save-as dialog, the update question and, once the updater has
        // started, the close question about the unsaved work.
        answerNextFileDialog(QString(), [&seen](QFileDialog *) { seen << QStringLiteral("save as"); });
        whenModalShown([&seen, answer](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // A box whose text is already noted is left alone, so none is answered twice.
            if (!box || seen.contains(box->text()))
                return false;
            seen << box->text();
            const bool update = box->windowTitle() == QStringLiteral("SoftwareVersionUp");
            box->button(update ? QMessageBox::StandardButton(answer) : QMessageBox::No)->click();
            // True ends the handler's work. With Yes, the update question returns false and the
            // handler stays for the close question, which gets No and returns true. With Cancel,
            // the update question is the last box and returns true at once.
            return !update || answer != QMessageBox::Yes;
        });
        window->onVersionUp();

        const QString question = QStringLiteral("Would you like to continue upgrading without saving project?");
        if (answer == QMessageBox::Yes) {
            // The close question may come only after onVersionUp() has returned, so the full list
            // is waited for. After a cancel there is nothing more to wait for.
            QTRY_COMPARE(seen, QStringList({"save as", question,
                                            "Opened Project has not saved.\nDo you want to save and exit?"}));
            QCOMPARE(launches, 1);
            QVERIFY(MainDialog::isFinalized());
        } else {
            QCOMPARE(seen, QStringList({"save as", question}));
            QCOMPARE(launches, 0);
            QVERIFY(!MainDialog::isFinalized());
            QVERIFY(window->isVisible());
            QVERIFY(!DataManager::getInstance()->isSaved);
        }
    }

    void updaterThatCannotStartKeepsTheWindow()
    {
        // This folder does not exist, so no updater can be started from it. Without a message box
        // the text would stay empty and the comparison would fail.
        param->setExecutableFolder(exeDir.filePath(QStringLiteral("nowhere")));
        QString text;
        whenModalShown([&text](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            text = box->text();
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        window->onVersionUp();
        QCOMPARE(text, QStringLiteral("Failed to start maintenanceTool."));
        QVERIFY(!MainDialog::isFinalized());
        QVERIFY(window->isVisible());
    }

    void settingsWithAModelChangeRebuildTheCanvas()
    {
        QCOMPARE(pickerEntryName(), QStringLiteral("small plywood"));

        settingsFromTheMenu(true);

        QCOMPARE(param->getLaserType(), quint16(4));
        QCOMPARE(param->getWorkArea(), QSize(1050, 630));
        QCOMPARE(scene()->workArea->rect(), QRectF(0, 0, 1050, 630));
        QCOMPARE(scene()->sceneRect(), QRectF(0, 0, 1050, 630));
        // The grid follows the new area: a line at its far edge.
        bool farLine = false;
        for (QGraphicsItem *item : scene()->items()) {
            if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item))
                farLine = farLine || qFuzzyCompare(line->line().x1(), 1050.0);
        }
        QVERIFY(farLine);
        // The view is fitted to the larger area: all of it shown, and one of
        // its sides filling the view (the old scale would show a third).
        const QRectF shown = view()->mapToScene(view()->viewport()->rect()).boundingRect();
        const QString size = QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height());
        // One unit of slack is left on each side for rounding. The second check looks at the
        // tighter side: either the width is below 1071 or the height below 642.6, which is 2 %
        // over the bed.
        QVERIFY2(shown.width() >= 1049 && shown.height() >= 629, qPrintable(size));
        QVERIFY2(qMin(shown.width() / 1050, shown.height() / 630) < 1.02, qPrintable(size));
        QCOMPARE(pickerEntryName(), QStringLiteral("large plywood"));
    }

    // The editor bar takes its ranges from the work area the settings give:
    // on the larger bed an item near its far edge stays there when only its
    // Y is edited, and a locked frame wider than the small bed keeps its ratio.
    void editorBarFollowsTheSavedWorkArea()
    {
        settingsFromTheMenu(true);
        QCOMPARE(param->getWorkArea(), QSize(1050, 630));
        const QString path = exeDir.filePath(QStringLiteral("plate.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\">"
                   "<rect x=\"1\" y=\"1\" width=\"38\" height=\"18\" fill=\"none\" stroke=\"#000000\"/></svg>");
        file.close();
        emit scene()->dropFiles({path});
        QCOMPARE(DataManager::getInstance()->ImageItem().size(), 1);
        GraphicsFlexibleFrame *frame = DataManager::getInstance()->ImageItem().first()->frame;
        frame->setSelected(true);

        auto *bar = window->findChild<ItemShapeWidget *>();
        // Types as a user would: the first key replaces the selected old text, and Return commits
        // the value.
        auto enter = [bar](const char *name, const QString &text) {
            auto *box = bar->findChild<QDoubleSpinBox *>(QLatin1String(name));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
        };
        // Waits until the bar has taken over the selected frame's size, so that typing starts from
        // filled fields.
        QTRY_VERIFY(bar->findChild<QDoubleSpinBox *>(QStringLiteral("widthEdit"))->value() > 0.0);
        // Measured before any edit, as the expected width further down depends on it. A ratio of
        // 2, for example, would turn a height of 300 into a width of 600, twice that of the small
        // bed.
        const double ratio = frame->curRect.width() / frame->curRect.height();
        // 1020 is inside the larger bed but far beyond the 300 of the small one, so a range kept
        // from the old area would pull x back here or when Y is entered.
        enter("posXEdit", QStringLiteral("1020"));
        QCOMPARE(frame->curRect.x(), 1020.0);
        enter("posYEdit", QStringLiteral("30"));
        QCOMPARE(frame->curRect.topLeft(), QPointF(1020, 30));

        enter("widthEdit", QStringLiteral("1200"));
        QCOMPARE(frame->curRect.width(), 1200.0);
        enter("heightEdit", QStringLiteral("300"));
        QCOMPARE(frame->curRect, QRectF(1020, 30, 300 * ratio, 300));

        // The data manager outlives the window and cleanup() does not empty it, so the plate is
        // removed here before the next test.
        DataManager::getInstance()->isSaved = true;
        window->onClickNewProject();
    }

    void cancelledSettingsChangeNothing()
    {
        // Fitting the view to another area would change its transform, so an equal one shows that
        // the canvas was not refitted.
        const QTransform before = view()->transform();
        settingsFromTheMenu(false);
        QCOMPARE(param->getLaserType(), quint16(1));
        QCOMPARE(param->getWorkArea(), QSize(300, 230));
        QCOMPARE(scene()->workArea->rect(), QRectF(0, 0, 300, 230));
        QCOMPARE(view()->transform(), before);
        QCOMPARE(pickerEntryName(), QStringLiteral("small plywood"));
    }

    void aboutShowsTheVersionDialog()
    {
        QString title;
        whenModalShown([&title](QWidget *widget) {
            if (widget->objectName() != QStringLiteral("VersionInfoDialog"))
                return false;
            title = widget->objectName();
            qobject_cast<QDialog *>(widget)->reject();
            return true;
        });
        window->onClickAbout();
        QCOMPARE(title, QStringLiteral("VersionInfoDialog"));
        // No closed dialog may stay behind as a hidden child, or they would pile up in the window
        // with each call.
        QVERIFY(window->findChildren<QDialog *>(QStringLiteral("VersionInfoDialog")).isEmpty());
    }
};

QTEST_MAIN(TstMainDialogSettings)
#include "tst_mainDialogSettings.moc"
