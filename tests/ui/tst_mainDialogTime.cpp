#include "common/dataManager.h"
#include "common/jobGroups.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/canvasFixture.h"
#include "support/messageRecorder.h"
#include "support/modalDriver.h"
#include "support/paramPanelFixture.h"
#include "support/presetFixture.h"
#include "support/simulatedPortList.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeySequence>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The processing-time label of the main window and the estimate requests.
class TstMainDialogTime : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    SimulatedPortList ports; // no machine: the link keeps searching

    std::unique_ptr<MainDialog> newWindow()
    {
        MainDialog::resetFinalized();
        return std::make_unique<MainDialog>(nullptr);
    }

    // Closes the window without the unsaved-work question and empties the
    // store for the next test, whose window then reopens no project.
    static void closeWindow(std::unique_ptr<MainDialog> &window)
    {
        DataManager *data = DataManager::getInstance();
        data->isSaved = true;
        window->close();
        window.reset();
        data->dataClear();
        data->freeClearedItems();
        SysParam::getInstance()->setCurrentProject(QString());
    }

    static QString label(const MainDialog &window)
    {
        return window.findChild<QLabel *>(QStringLiteral("NeedTime"))->text();
    }

    // What is queued now and what that queues in turn, as a few passes of
    // the event queue handle it: an estimate still waiting would start.
    static void handleQueuedWork()
    {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents();
    }

    static bool showsResult(const MainDialog &window)
    {
        return label(window).startsWith(QStringLiteral("Required Times :  "));
    }

    // The job text a start would send now, built the long way round: the
    // parameter lines and every line of the store's job G-code.
    static QString currentJobText()
    {
        const SysParam *param = SysParam::getInstance();
        DataManager *data = DataManager::getInstance();
        data->createGcode();
        return (QStringList {QStringLiteral("\nM96X400Y%1\n").arg(param->getDriverPower()),
                             QStringLiteral("\nG0F%1\n").arg(param->getOffMachiningSpeed())}
                + data->getGcode())
            .join(QLatin1Char('\n'));
    }

    static QString estimatedText(const MainDialog &window)
    {
        return JobGroups::joined(window.estimatedJob());
    }

    // The window shown at the size start-up gives it, its first estimate
    // shown; null when it does not come up so.
    static std::unique_ptr<MainDialog> shownWindow()
    {
        MainDialog::resetFinalized();
        auto window = std::make_unique<MainDialog>(nullptr);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        QResizeEvent resize(QSize(640, 480), window->size());
        QCoreApplication::sendEvent(window.get(), &resize);
        if (!QTest::qWaitFor([&window] { return showsResult(*window); }, 20000))
            return nullptr;
        return window;
    }

    static MainView *viewOf(const MainDialog &window) { return window.findChild<MainView *>(); }
    static MainScene *sceneOf(const MainDialog &window) { return qobject_cast<MainScene *>(viewOf(window)->scene()); }

    // The estimate on show is of the job on the canvas now.
    static bool showsEstimateOfTheCanvas(const MainDialog &window)
    {
        return showsResult(window) && estimatedText(window) == currentJobText();
    }

    // The one item of the drawing dropped on the canvas, unselected, once
    // its estimate is shown; null when it did not come so.
    static ItemInfo *dropEstimated(const MainDialog &window, const QString &drawing)
    {
        emit sceneOf(window)->dropFiles({drawing});
        const QList<ItemInfo *> items = DataManager::getInstance()->ImageItem();
        if (items.size() != 1)
            return nullptr;
        sceneOf(window)->unselect();
        if (!QTest::qWaitFor([&window] { return showsEstimateOfTheCanvas(window); }, 20000))
            return nullptr;
        return items.first();
    }

    // A drawing of one outline, 30 x 20 mm, at the given offset.
    QString writeDrawing(const QString &name, int offset)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"20mm\" "
                                  "viewBox=\"0 0 30 20\"><rect x=\"%1\" y=\"1\" width=\"20\" height=\"15\" "
                                  "fill=\"none\" stroke=\"#000000\"/></svg>")
                       .arg(offset)
                       .toLatin1());
        return path;
    }

private slots:
    void initTestCase()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(dir.path());
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QString());
        param->setLaserType(1);
        MainDialog::setMachineLinkOptions(ports.options());
        QVERIFY(PresetFixture::writeMaterial(dir.path(), PresetFixture::rowValues(1200, 40, 2),
                                             PresetFixture::rowValues(300, 90, 1)));
    }

    void resultText_data()
    {
        QTest::addColumn<QTime>("estimate");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero stays zero") << QTime(0, 0) << "Required Times :  0 min 0 sec";
        QTest::newRow("one second") << QTime(0, 0, 1) << "Required Times :  0 min 10 sec";
        QTest::newRow("seconds round down") << QTime(0, 4, 43) << "Required Times :  4 min 50 sec";
        QTest::newRow("ten minutes reached") << QTime(0, 9, 59) << "Required Times :  10 min";
        QTest::newRow("minutes without seconds") << QTime(0, 15, 0) << "Required Times :  15 min";
        QTest::newRow("hours and minutes") << QTime(1, 2, 55) << "Required Times :  1 hour3 min";
        QTest::newRow("a whole day") << QTime(23, 59, 55) << "Required Times :  24 hour0 min";
    }

    void resultText()
    {
        QFETCH(QTime, estimate);
        QFETCH(QString, text);
        auto window = newWindow();
        // The empty project applied at start-up asks for its estimate first.
        QTRY_COMPARE(label(*window), QStringLiteral("Required Times :  0 min 0 sec"));
        window->updateEstimationTime(estimate);
        QCOMPARE(label(*window), text);
    }

    // Estimates of a day or more keep all their hours.
    void longEstimatesShowTheirHours_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("23 h 59 min 55 s") << (24 * 3600 - 5) << "Required Times :  24 hour0 min";
        QTest::newRow("25 h") << 25 * 3600 << "Required Times :  25 hour0 min";
        QTest::newRow("100 h 42 min") << (100 * 3600 + 42 * 60) << "Required Times :  100 hour42 min";
    }

    void longEstimatesShowTheirHours()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        auto window = newWindow();
        QTRY_VERIFY(showsResult(*window));
        window->showEstimationTime(seconds);
        QCOMPARE(label(*window), text);
    }

    // However many requests come while one estimate runs, one re-run follows.
    void requestsDuringAnEstimateLeaveOneRerun()
    {
        auto window = newWindow();
        // The start-up estimate of the empty project is over first.
        QTRY_VERIFY(label(*window).startsWith(QStringLiteral("Required Times :  ")));
        MessageRecorder recorder;
        window->findChild<QPushButton *>(QStringLiteral("CalcNeedTime"))->click();
        QCOMPARE(label(*window), QStringLiteral("Calculating Required Times...  "));
        for (int i = 0; i < 5; ++i)
            window->wrapperEstimationTime();
        QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);

        QTRY_COMPARE(recorder.count(QStringLiteral("Set driver power")), 2);
        QTRY_VERIFY(label(*window).startsWith(QStringLiteral("Required Times :  ")));
        QTest::qWait(300);
        QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 2);
    }

    void dragIsEstimatedAfterTheRelease();
    void clickThatChangesNothingKeepsTheEstimate();
    void releaseTheCanvasNeverSeesEndsTheHold_data();
    void releaseTheCanvasNeverSeesEndsTheHold();
    void requestDuringAHoldRunsAtTheRelease_data();
    void requestDuringAHoldRunsAtTheRelease();
    void failedLoadIsEstimatedAsItStands();
    void eachChangeOfTheJobIsEstimated_data();
    void eachChangeOfTheJobIsEstimated();
};

// A drag on the canvas is estimated once, as it stands after the release:
// nothing is estimated while the button is held, and the release's shape
// change has been recorded before the job text is built.
void TstMainDialogTime::dragIsEstimatedAfterTheRelease()
{
    auto window = shownWindow();
    QVERIFY(window);
    MainView *view = viewOf(*window);
    ItemInfo *item = dropEstimated(*window, writeDrawing(QStringLiteral("plate.svg"), 2));
    QVERIFY(item);
    const QString shown = label(*window);
    const QRectF before = item->frame->curRect;

    MessageRecorder recorder;
    const QPoint from = view->mapFromScene(before.center());
    const QPoint to = view->mapFromScene(before.center() + QPointF(30, 20));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        // Whatever the moves queued has run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 0);
    QCOMPARE(label(*window), shown);

    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(item->frame->curRect.topLeft() != before.topLeft());
    QTRY_COMPARE(recorder.count(QStringLiteral("Set driver power")), 1);
    QTRY_VERIFY(showsResult(*window));
    QCOMPARE(estimatedText(*window), currentJobText());
    QTest::qWait(200);
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);

    closeWindow(window);
}

// Clicks that select, reselect or deselect leave the job as it was: nothing
// is estimated and the estimate on show stays.
void TstMainDialogTime::clickThatChangesNothingKeepsTheEstimate()
{
    auto window = shownWindow();
    QVERIFY(window);
    MainView *view = viewOf(*window);
    MainScene *scene = sceneOf(*window);
    emit scene->dropFiles({writeDrawing(QStringLiteral("left.svg"), 1), writeDrawing(QStringLiteral("right.svg"), 6)});
    DataManager *data = DataManager::getInstance();
    QCOMPARE(data->ImageItem().size(), 2);
    ItemInfo *left = data->ImageItem().first();
    ItemInfo *right = data->ImageItem().last();
    CanvasFixture::place(right->frame, right->frame->curRect.translated(60, 40));
    window->wrapperEstimationTime();
    scene->unselect();
    QTRY_COMPARE(estimatedText(*window), currentJobText());
    QTRY_VERIFY(showsResult(*window));
    const QString shown = label(*window);

    MessageRecorder recorder;
    const auto click = [view](QPointF scenePos) {
        const QPoint at = view->mapFromScene(scenePos);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    click(left->frame->curRect.center());
    QCOMPARE(scene->selectedFlexFrame(), QList<GraphicsFlexibleFrame *>{left->frame});
    click(left->frame->curRect.center());
    click(right->frame->curRect.center());
    QCOMPARE(scene->selectedFlexFrame(), QList<GraphicsFlexibleFrame *>{right->frame});
    click(QPointF(250, 200)); // empty canvas
    QVERIFY(scene->selectedFlexFrame().isEmpty());
    QTest::qWait(200);
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 0);
    QCOMPARE(label(*window), shown);
    QCOMPARE(estimatedText(*window), currentJobText());

    closeWindow(window);
}

void TstMainDialogTime::releaseTheCanvasNeverSeesEndsTheHold_data()
{
    QTest::addColumn<QString>("lost");
    QTest::addColumn<QString>("request");
    // A shortcut that opens a dialog the release goes to, one that takes the
    // pressed item off the canvas, or another window the release goes to.
    const QStringList losses{"Ctrl+O question", "Ctrl+N question", "Ctrl+S save-as dialog", "Ctrl+, settings",
                             "Ctrl+N saved project", "another window"};
    for (const QString &loss : losses) {
        for (const char *request : {"load", "estimate button", "settings save"})
            QTest::addRow("%s, then %s", qPrintable(loss), request) << loss << QString::fromLatin1(request);
    }
}

// A button pressed on an item whose release the canvas never sees is no
// longer held there: each later request shows the estimate of the canvas.
void TstMainDialogTime::releaseTheCanvasNeverSeesEndsTheHold()
{
    QFETCH(QString, lost);
    QFETCH(QString, request);
    DataManager *data = DataManager::getInstance();
    auto window = shownWindow();
    QVERIFY(window);
    MainView *view = viewOf(*window);
    MainScene *scene = sceneOf(*window);

    // A project to load later, of another job than the canvas holds then.
    emit scene->dropFiles({writeDrawing(QStringLiteral("moon.svg"), 8)});
    const QString project = dir.filePath(QStringLiteral("moon.vnp"));
    QCOMPARE(data->saveProject(project), 0);
    data->isSaved = true;
    window->onClickNewProject();
    // The canvas: one drawing, unsaved and untitled.
    emit scene->dropFiles({writeDrawing(QStringLiteral("plate.svg"), 2)});
    QCOMPARE(data->ImageItem().size(), 1);
    QVERIFY(!data->isSaved);
    const QRectF plate = data->ImageItem().first()->frame->curRect;
    QTRY_VERIFY(showsEstimateOfTheCanvas(*window));

    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(plate.center()));
    QVERIFY(scene->mouseGrabberItem());
    const bool savedProject = lost.endsWith(QLatin1String("saved project"));
    if (lost == QLatin1String("another window")) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::mouseRelease(&other, Qt::LeftButton);
    } else {
        bool answered = false;
        if (savedProject) {
            data->isSaved = true;
        } else {
            whenModalShown([&answered](QWidget *modal) {
                QTest::mouseRelease(modal, Qt::LeftButton);
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    box->button(QMessageBox::Cancel)->click();
                else
                    qobject_cast<QDialog *>(modal)->reject();
                answered = true;
                return true;
            });
        }
        const int shortcut = QKeySequence(lost.section(QLatin1Char(' '), 0, 0))[0];
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key(shortcut & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(shortcut & Qt::KeyboardModifierMask));
        QCOMPARE(answered, !savedProject);
        QVERIFY(!QApplication::activeModalWidget());
        if (savedProject) {
            QWidget elsewhere;
            QTest::mouseRelease(&elsewhere, Qt::LeftButton);
        }
    }
    QCOMPARE(data->ImageItem().size(), savedProject ? 0 : 1);
    if (!savedProject)
        QCOMPARE(data->ImageItem().first()->frame->curRect, plate);
    handleQueuedWork();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    window->findChild<QLabel *>(QStringLiteral("NeedTime"))->setText(QStringLiteral("stale"));
    if (request == QLatin1String("load")) {
        data->isSaved = true;
        answerNextFileDialog(project);
        window->onClickLoad();
        QCOMPARE(data->ImageItem().size(), 1);
        QCOMPARE(data->ImageItem().first()->name, QStringLiteral("moon"));
    } else if (request == QLatin1String("estimate button")) {
        window->findChild<QPushButton *>(QStringLiteral("CalcNeedTime"))->click();
    } else {
        whenModalShown([](QWidget *modal) {
            if (modal->objectName() != QStringLiteral("MachineSettingDialog"))
                return false;
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("SaveButton")), Qt::LeftButton);
            return true;
        });
        window->onClickSettingMenu();
    }
    QTRY_VERIFY_WITH_TIMEOUT(showsEstimateOfTheCanvas(*window), 20000);

    closeWindow(window);
}

void TstMainDialogTime::requestDuringAHoldRunsAtTheRelease_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("click") << false;
    QTest::newRow("drag") << true;
}

// A request that asks for an estimate whatever the job (a re-run, the
// button) while a button is held on an item waits for the release, and the
// release then makes that one estimate, also when nothing moved.
void TstMainDialogTime::requestDuringAHoldRunsAtTheRelease()
{
    QFETCH(bool, drag);
    auto window = shownWindow();
    QVERIFY(window);
    MainView *view = viewOf(*window);
    ItemInfo *item = dropEstimated(*window, writeDrawing(QStringLiteral("plate.svg"), 2));
    QVERIFY(item);
    const QRectF before = item->frame->curRect;
    const QString shown = label(*window);

    MessageRecorder recorder;
    const QPoint from = view->mapFromScene(before.center());
    const QPoint to = view->mapFromScene(before.center() + QPointF(30, 20));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    if (drag) {
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    }
    window->wrapperEstimationTime();
    handleQueuedWork();
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 0);
    QCOMPARE(label(*window), shown);

    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, drag ? to : from);
    QCOMPARE(item->frame->curRect.topLeft() != before.topLeft(), drag);
    QTRY_COMPARE(recorder.count(QStringLiteral("Set driver power")), 1);
    QTRY_VERIFY(showsEstimateOfTheCanvas(*window));
    // No re-run or queued request follows it.
    handleQueuedWork();
    QVERIFY(showsResult(*window));
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);

    closeWindow(window);
}

// A load that stops at an invalid item leaves the items read before it on
// the canvas; the estimate shown is theirs, not the previous project's.
void TstMainDialogTime::failedLoadIsEstimatedAsItStands()
{
    auto window = newWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    MainScene *scene = qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
    DataManager *data = DataManager::getInstance();
    QTRY_VERIFY(showsResult(*window));

    // A project of one drawing and a second item that cannot be read.
    emit scene->dropFiles({writeDrawing(QStringLiteral("kept.svg"), 3)});
    const QString path = dir.filePath(QStringLiteral("broken.vnp"));
    QCOMPARE(data->saveProject(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject project = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray images = project.value(QStringLiteral("Image")).toArray();
    QJsonObject invalid = images.at(0).toObject();
    invalid.insert(QStringLiteral("ImageType"), 9);
    images.append(invalid);
    project.insert(QStringLiteral("Image"), images);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(project).toJson());
    file.close();

    // The project before: three drawings, estimated.
    data->isSaved = true;
    window->onClickNewProject();
    emit scene->dropFiles({writeDrawing(QStringLiteral("a.svg"), 1), writeDrawing(QStringLiteral("b.svg"), 4),
                           writeDrawing(QStringLiteral("c.svg"), 7)});
    QTRY_COMPARE(estimatedText(*window), currentJobText());
    QTRY_VERIFY(showsResult(*window));
    const QString before = currentJobText();

    data->isSaved = true;
    QString message;
    whenModalShown([&message](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return false;
        message = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    emit scene->dropFiles({path});
    QCOMPARE(message, QStringLiteral("Existing invalid data."));
    QCOMPARE(data->imageNameList(), QStringList {QStringLiteral("kept.svg")});
    QVERIFY(currentJobText() != before);
    QTRY_COMPARE(estimatedText(*window), currentJobText());
    QTRY_VERIFY(showsResult(*window));

    closeWindow(window);
}

void TstMainDialogTime::eachChangeOfTheJobIsEstimated_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"import", "drop", "paste", "delete", "undo", "redo", "row edit", "material",
                               "panel reorder"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// Each change of the job is estimated once, after it has been handled, with
// no mouse release to ask for it.
void TstMainDialogTime::eachChangeOfTheJobIsEstimated()
{
    QFETCH(QString, change);
    auto window = newWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    MainScene *scene = qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
    DataManager *data = DataManager::getInstance();
    const auto button = [&window](const char *name) {
        return window->findChild<QAbstractButton *>(QLatin1String(name));
    };

    const QString star = writeDrawing(QStringLiteral("star.svg"), 1);
    const QString moon = writeDrawing(QStringLiteral("moon.svg"), 8);
    emit scene->dropFiles({star});
    if (change != QLatin1String("import") && change != QLatin1String("drop"))
        emit scene->dropFiles({moon});
    if (change == QLatin1String("redo"))
        button("UndoButton")->click();
    if (change == QLatin1String("paste") || change == QLatin1String("delete"))
        data->ImageItem().first()->frame->setSelected(true);
    if (change == QLatin1String("paste"))
        window->onClickCopy();
    // The set-up's own changes are estimated first.
    QTRY_COMPARE(estimatedText(*window), currentJobText());
    QTRY_VERIFY(showsResult(*window));

    MessageRecorder recorder;
    window->findChild<QLabel *>(QStringLiteral("NeedTime"))->setText(QStringLiteral("stale"));
    if (change == QLatin1String("import")) {
        answerNextFileDialog(moon);
        button("LoadImageButton")->click();
    } else if (change == QLatin1String("drop")) {
        emit scene->dropFiles({moon});
    } else if (change == QLatin1String("paste")) {
        button("PasteButton")->click();
    } else if (change == QLatin1String("delete")) {
        emit scene->deleted();
    } else if (change == QLatin1String("undo")) {
        button("UndoButton")->click();
    } else if (change == QLatin1String("redo")) {
        button("RedoButton")->click();
    } else if (change == QLatin1String("row edit")) {
        // Two keystrokes, two edits of the row, one estimate.
        QLineEdit *power = ParamPanelFixture::cell<QLineEdit>(*window->findChild<ParamWidget *>(), 0,
                                                              ParamPanelFixture::PowerColumn);
        power->selectAll();
        QTest::keyClicks(power, QStringLiteral("42"));
        QCOMPARE(data->ImageItem().first()->params.first()->laserPower
                     + data->ImageItem().last()->params.first()->laserPower,
                 100 + 42);
    } else if (change == QLatin1String("material")) {
        QVERIFY(PresetFixture::applyFirstMaterial(window.get()));
        QCOMPARE(data->ImageItem().first()->params.first()->speed, short(1200));
    } else {
        emit window->findChild<VerticalOrderedWidget *>()->changeOrder(0, 1);
        QCOMPARE(data->ImageItem().first()->filePath, moon);
    }

    QTRY_VERIFY(showsResult(*window));
    handleQueuedWork();
    QVERIFY(showsResult(*window));
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);
    // The estimate was made from the job as it stands now.
    QCOMPARE(estimatedText(*window), currentJobText());

    closeWindow(window);
}

QTEST_MAIN(TstMainDialogTime)
#include "tst_mainDialogTime.moc"
