#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/messageRecorder.h"
#include "support/modalDriver.h"
#include "support/paramPanelFixture.h"
#include "support/presetFixture.h"
#include "support/simulatedPortList.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QFileDialog>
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

    static QString label(const MainDialog &window)
    {
        return window.findChild<QLabel *>(QStringLiteral("NeedTime"))->text();
    }

    static bool showsResult(const MainDialog &window)
    {
        return label(window).startsWith(QStringLiteral("Required Times :  "));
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
    void eachChangeOfTheJobIsEstimated_data();
    void eachChangeOfTheJobIsEstimated();
};

// A drag on the canvas is estimated as it stands after the release: the
// release's shape change has been recorded before the job text is built.
void TstMainDialogTime::dragIsEstimatedAfterTheRelease()
{
    auto window = newWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QResizeEvent resize(QSize(640, 480), window->size());
    QCoreApplication::sendEvent(window.get(), &resize);
    MainView *view = window->findChild<MainView *>();
    MainScene *scene = qobject_cast<MainScene *>(view->scene());

    const QString path = dir.filePath(QStringLiteral("plate.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"40mm\" viewBox=\"0 0 40 40\">"
               "<rect x=\"2\" y=\"2\" width=\"36\" height=\"36\" fill=\"none\" stroke=\"#000000\"/></svg>");
    file.close();
    DataManager *data = DataManager::getInstance();
    QMap<QString, EN_LOAD_STATE> states;
    const QList<ItemInfo *> items = data->loadImage({path}, &states);
    QCOMPARE(items.size(), 1);
    data->appendItems(items);
    items.first()->setItemToScene(scene);
    const QRectF before = items.first()->frame->curRect;
    QTest::qWait(300); // no estimate left running

    const QPoint from = view->mapFromScene(before.center());
    const QPoint to = view->mapFromScene(before.center() + QPointF(30, 20));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(200);

    QVERIFY(items.first()->frame->curRect.topLeft() != before.topLeft());
    const QStringList estimated = data->getGcode();
    QVERIFY(!estimated.isEmpty());
    data->createGcode();
    QCOMPARE(estimated, data->getGcode());

    items.first()->removeItemFromScene(scene);
    data->dataClear();
    data->freeClearedItems();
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
    QCoreApplication::sendPostedEvents();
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
    QCoreApplication::sendPostedEvents();
    QVERIFY(showsResult(*window));
    QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);
    // The estimate was made from the job as it stands now.
    const QStringList estimated = data->getGcode();
    data->createGcode();
    QCOMPARE(estimated, data->getGcode());

    data->isSaved = true;
    window->close();
    window.reset();
    data->dataClear();
    data->freeClearedItems();
}

QTEST_MAIN(TstMainDialogTime)
#include "tst_mainDialogTime.moc"
