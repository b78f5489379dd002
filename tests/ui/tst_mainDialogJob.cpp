/*
 * Runs the real main window against a simulated firmware and compares what the firmware received,
 * byte for byte, with text built from the same data and settings. init() gives each test a fresh
 * firmware, port list and connected window, and cleanup() takes them down again, while the
 * settings and the drawing data are singletons that outlive a test. Modal boxes block the call
 * that opens them, so their answer is armed before the click. Slow bytes or withheld grants keep a
 * job running while a test interferes with it.
 */
#include "common/dataManager.h"
#include "common/jobGroups.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"
#include "transfer/svgParser.h"
#include "ui/mainDialog.h"

#include "support/contrast.h"
#include "support/firmwareSimulator.h"
#include "support/messageRecorder.h"
#include "support/modalDriver.h"
#include "support/simulatedPortList.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <new>

namespace {

// Upper limit in milliseconds, two minutes. The waits end as soon as their condition holds, so the
// size costs time only when a test fails.
const int linkWait = 120000;

// The text the firmware receives for a list of pieces: joined, runs of line
// feeds collapsed, trimmed, ended by one line feed.
QByteArray wireText(const QStringList &pieces)
{
    QString text = pieces.join(QLatin1Char('\n'));
    // For example, the pieces "\nM96X400Y5\n" and "\nG0F9\n" join with three line feeds between
    // them. These shrink to one, trimming drops the outer ones, and the result is
    // "M96X400Y5\nG0F9\n".
    text.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    return text.trimmed().toLatin1() + '\n';
}

// A drawing of one closed outline, width x height millimetres.
QString writeDrawing(const QTemporaryDir &dir, const QString &name, int width, int height)
{
    // The view box has the same numbers as the size in millimetres, so one drawing unit is one
    // millimetre. The rectangle lies 1 mm inside each edge: a 60 x 20 drawing holds an outline of
    // 58 x 18. An existing file of that name is overwritten.
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path tells the caller that the file could not be written.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                              "viewBox=\"0 0 %1 %2\"><rect x=\"1\" y=\"1\" width=\"%3\" height=\"%4\" "
                              "fill=\"none\" stroke=\"#000000\"/></svg>")
                   .arg(width)
                   .arg(height)
                   .arg(width - 2)
                   .arg(height - 2)
                   .toLatin1());
    return path;
}

// Answers the next modal message box with the given button and keeps its
// title and text.
struct AnsweredBox
{
    QString title;
    QString text;
    // Stays 0 until a box has been answered, which lets a test wait for a box that opens later
    // from the event loop.
    int count = 0;
};

// Has to be called before the action that opens the box, since that action does not return while
// the box is open. The handler writes through the pointer later, so the AnsweredBox must live
// until then.
void answerBox(AnsweredBox *seen, QMessageBox::StandardButton button)
{
    whenModalShown([seen, button](QWidget *widget) {
        QMessageBox *box = qobject_cast<QMessageBox *>(widget);
        // A widget that is no message box, or a box without the wanted button, is left alone and
        // the watch goes on.
        if (!box || !box->button(button))
            return false;
        // Title and text are read before the click, because the click ends the box and its owner
        // may then destroy it.
        seen->title = box->windowTitle();
        seen->text = box->text();
        ++seen->count;
        box->button(button)->click();
        return true;
    });
}

// Watches for message boxes for a while and answers each with the button,
// counting them, until it is disarmed; a box that should not appear then
// cannot hang the test.
struct BoxWatch
{
    // The flag and the counter are shared with the handler, which holds its own copies of the
    // pointers. It can therefore still be called after the BoxWatch is gone without touching freed
    // memory.
    std::shared_ptr<bool> armed = std::make_shared<bool>(true);
    std::shared_ptr<int> count = std::make_shared<int>(0);

    BoxWatch(QMessageBox::StandardButton button, int timeoutMs)
    {
        whenModalShown(
            [armed = armed, count = count, button](QWidget *widget) {
                QMessageBox *box = qobject_cast<QMessageBox *>(widget);
                if (!*armed || !box || !box->button(button))
                    return false;
                ++*count;
                box->button(button)->click();
                // Returns false even after a click, so that the watch continues and further boxes
                // are answered and counted too.
                return false;
            },
            timeoutMs);
    }
    // Disarming is enough: a handler called later sees the flag and leaves every box to whoever
    // else is waiting for it.
    ~BoxWatch() { *armed = false; }
};

// A drawing whose G-code finds memory exhausted, as one too big for it does.
class ExhaustedParser : public SvgParser
{
public:
    // Copies an existing parser, so that apart from toGcode() the item keeps working with the same
    // drawing.
    explicit ExhaustedParser(const SvgParser &other) : SvgParser(other) {}
    QStringList toGcode(double, double, double, double, double, double, QList<ParamData *>) override
    {
        throw std::bad_alloc();
    }
};

// Blocks the calling thread, without running its event loop, until the
// condition holds or a minute has passed.
bool blockUntil(const std::function<bool()> &condition)
{
    // The condition has to come true through another thread. One that depends on events of the
    // calling thread would use up the whole minute and return false.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > 60000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

// The main window driving a simulated firmware on a pseudo-terminal: jobs,
// their safety checks and stops, and the manual moves.
class TstMainDialogJob : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Borrowed from the singleton and shared by all tests, so a test that changes a setting leaves
    // it changed unless cleanup() puts it back.
    SysParam *param = nullptr;
    std::unique_ptr<FirmwareSimulator> firmware;
    std::unique_ptr<SimulatedPortList> ports;
    std::unique_ptr<MainDialog> window;
    // The values the progress bar has taken since init(), in order. The bar signals changes only,
    // so a value set twice in a row appears once.
    QList<int> progress;

    MainScene *scene() const
    {
        return qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
    }
    ProgressDialog *progressDialog() const { return window->findChild<ProgressDialog *>(); }
    QPushButton *button(const char *name) const
    {
        return window->findChild<QPushButton *>(QLatin1String(name));
    }
    // The status bar keeps its connection labels as pages of a stack; the page on top is the
    // present state.
    QString connectionText() const
    {
        return qobject_cast<QLabel *>(window->statusBar()->findChild<QStackedWidget *>()->currentWidget())->text();
    }

    // Two drawings placed on the canvas as the import command places them.
    QList<ItemInfo *> importTwoDrawings()
    {
        // The list keeps the order of the paths. Callers rely on this when they take last() for
        // the 60 x 20 bar.
        QMap<QString, EN_LOAD_STATE> states;
        const QStringList paths {writeDrawing(dir, QStringLiteral("square.svg"), 40, 40),
                                 writeDrawing(dir, QStringLiteral("bar.svg"), 60, 20)};
        DataManager *data = DataManager::getInstance();
        const QList<ItemInfo *> items = data->loadImage(paths, &states);
        // The items are handed to the data manager first and then put on the scene one by one.
        data->appendItems(items);
        for (ItemInfo *item : items)
            item->setItemToScene(scene());
        return items;
    }

    QStringList expectedJob() const
    {
        // Generates the G-code afresh from the items as they are now, so it must be called after
        // the drawings are placed. Driver power and seek speed come from the current settings and
        // go in front, in this order.
        DataManager *data = DataManager::getInstance();
        data->createGcode();
        return QStringList {QStringLiteral("\nM96X400Y%1\n").arg(param->getDriverPower()),
                            QStringLiteral("\nG0F%1\n").arg(param->getOffMachiningSpeed())}
            + data->getGcode();
    }

    // Finds hidden labels too, so a test can fetch a warning label first and wait for it to
    // appear. Returns nullptr if no label has exactly this text.
    QLabel *statusLabel(const QString &text) const
    {
        for (QLabel *label : window->statusBar()->findChildren<QLabel *>()) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    }

    // What the firmware receives for the trace of the current processing
    // range.
    QByteArray rangeTraceText() const
    {
        // Five moves for four corners, as the first is repeated to close the outline. A range at
        // (0, 0) of 40 x 20 gives X0Y0, X40Y0, X40Y20, X0Y20 and X0Y0 again, each in absolute mode
        // with S0 before and after it.
        const QRectF range = DataManager::getInstance()->processRange();
        QStringList pieces {QStringLiteral("S0\n\n~\n")};
        for (const QPointF &corner : {range.topLeft(), range.topRight(), range.bottomRight(), range.bottomLeft(),
                                      range.topLeft()})
            pieces << QStringLiteral("\nG90\nS0\nG0X%1Y%2\nS0\n").arg(corner.x()).arg(corner.y());
        return wireText(pieces);
    }

    // Presses Start and confirms the question; returns what the question said.
    AnsweredBox startJob()
    {
        // The click returns only after the question has been answered and the start handled, so
        // the local object is filled, or still empty if no question came, when it is returned.
        AnsweredBox question;
        answerBox(&question, QMessageBox::Yes);
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        return question;
    }

private slots:
    void initTestCase()
    {
        param = SysParam::getInstance();
        param->setExecutableFolder(dir.path());
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QString());
        // The laser type that every test starts from; cleanup() sets it again after each one.
        param->setLaserType(1);
    }

    void init()
    {
        // The order matters: the firmware must exist before its port can be listed, and the link
        // options are static and have to be set before the window is constructed.
        firmware = std::make_unique<FirmwareSimulator>(FirmwareSimulator::GrantMode::Unasked);
        QVERIFY(firmware->isValid());
        ports = std::make_unique<SimulatedPortList>();
        ports->set({firmware->portEntry()});
        MainDialog::setMachineLinkOptions(ports->options());
        MainDialog::resetFinalized();
        window = std::make_unique<MainDialog>(nullptr);
        window->show();
        // No test starts before the link is up, since a start without a connection is refused.
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(), QStringLiteral("Connected."), linkWait);
        progress.clear();
        // The bar belongs to the window, so this connection ends with it and the next init()
        // connects to the new bar.
        connect(progressDialog()->findChild<QProgressBar *>(), &QProgressBar::valueChanged, this,
                [this](int value) { progress.append(value); });
        // Drops whatever arrived while connecting, so that tests can compare the complete received
        // text with what they caused.
        firmware->clearReceived();
    }

    void cleanup()
    {
        // Runs after a failed test as well. The window goes first, while the firmware and the port
        // list it was set up with still exist. The drawing data is cleared because the singleton
        // would carry the items into the next test.
        DataManager::getInstance()->isSaved = true;
        window->close();
        window.reset();
        DataManager::getInstance()->dataClear();
        firmware.reset();
        ports.reset();
        param->setLaserType(1);
    }

    void jobIsSentToTheEnd()
    {
        importTwoDrawings();
        // Built before the start, from the same items and settings that the job will use.
        const QStringList job = expectedJob();
        const AnsweredBox question = startJob();
        QCOMPARE(question.title, QStringLiteral("Warning"));
        QCOMPARE(question.text,
                 QStringLiteral("Please don't be leave from machine during processing.\nWould you start processing?"));
        QVERIFY(progressDialog()->isVisible());
        QVERIFY(progressDialog()->isModal());

        // The window hides when the job ends, yet the last bytes may still be on their way to the
        // firmware, so the text is waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!progressDialog()->isVisible(), linkWait);
        QVERIFY(!progressDialog()->isModal());
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), wireText(job), linkWait);
        const QByteArray received = firmware->received();
        // The expected text comes from the same generator as the job, so a mistake there would
        // show on both sides. These fixed pieces of the start and end do not depend on it.
        QVERIFY(received.startsWith("M96X400Y" + QByteArray::number(param->getDriverPower()) + "\nG0F"));
        QVERIFY(received.contains("~\nG30\nG90\nM80\n"));
        QVERIFY(received.endsWith("M81\nS0\nG0X0Y0\n"));
        QCOMPARE(progress.last(), 100);
        QCOMPARE(firmware->violationCount(), 0);
    }

    // A job that does not fit: memory runs out while an item's G-code is
    // written, or its text is longer than one string holds. The time shows
    // no estimate, Start says why and sends nothing; once the job fits
    // again, both work as before.
    void jobThatDoesNotFitIsNeitherEstimatedNorSent_data()
    {
        QTest::addColumn<bool>("memoryRunsOut");
        QTest::newRow("memory runs out") << true;
        QTest::newRow("text longer than one string") << false;
    }

    void jobThatDoesNotFitIsNeitherEstimatedNorSent()
    {
        QFETCH(bool, memoryRunsOut);
        ItemInfo *item = importTwoDrawings().last();
        ParserCore *parser = item->parser;
        // The cast holds because both drawings are SVG files. The object is local, so the item
        // must not point to it any longer when this function ends.
        ExhaustedParser exhausted(*static_cast<SvgParser *>(parser));
        if (memoryRunsOut)
            item->parser = &exhausted;
        else
            JobGroups::setTextLimit(100);
        const auto fitAgain = [item, parser] {
            item->parser = parser;
            JobGroups::setTextLimit(JobGroups::MaxTextSize);
        };
        // A failed check returns early, and the guard then still puts the parser and the limit
        // back. It is declared after the exhausted parser and so runs before that is destroyed.
        auto restore = qScopeGuard(fitAgain);

        QLabel *time = window->findChild<QLabel *>(QStringLiteral("NeedTime"));
        QTest::mouseClick(button("CalcNeedTime"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("Required Time"), linkWait);

        MessageRecorder recorder;
        AnsweredBox question;
        AnsweredBox refusal;
        // Two boxes follow each other within a single click: the question, then the refusal. The
        // answer to the second is armed before Yes is pressed, because the refusal opens as a
        // result of that press.
        whenModalShown([&question, &refusal](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->button(QMessageBox::Yes))
                return false;
            question.title = box->windowTitle();
            answerBox(&refusal, QMessageBox::Ok);
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        QCOMPARE(question.title, QStringLiteral("Warning"));
        QCOMPARE(refusal.count, 1);
        QCOMPARE(refusal.title, QStringLiteral("CRITICAL"));
        QCOMPARE(refusal.text,
                 QStringLiteral("The job is too large for the memory of this computer.\nNothing was sent to the machine."));
        QVERIFY(!progressDialog()->isVisible());
        // Nothing can be waited for when nothing should happen, so bytes sent by mistake get 300
        // ms to arrive before the check.
        QTest::qWait(300);
        QCOMPARE(firmware->received(), QByteArray());
        QCOMPARE(recorder.count(QStringLiteral("VandroMachine::run()")), 0);
        QVERIFY(progress.isEmpty());

        // Restored by hand for the second half of the test; dismissing the guard keeps it from
        // doing the same again at the end.
        fitAgain();
        restore.dismiss();
        QTest::mouseClick(button("CalcNeedTime"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QStringLiteral("Required Times :  ")), linkWait);
        const QStringList job = expectedJob();
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), wireText(job), linkWait);
    }

    // 5 mm of slack beyond the left and top edges, none beyond the others.
    void workAreaCheckBeforeTheStart_data()
    {
        // The distance by which the bar sticks out in millimetres: 4 is within the slack of 5 on
        // the left, 6 exceeds it at the top, and 0.5 is already too much on the right and at the
        // bottom.
        QTest::addColumn<QString>("edge");
        QTest::addColumn<double>("beyond");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("4 mm past the left edge") << "left" << 4.0 << false;
        QTest::newRow("6 mm past the top edge") << "top" << 6.0 << true;
        QTest::newRow("0.5 mm past the right edge") << "right" << 0.5 << true;
        QTest::newRow("0.5 mm past the bottom edge") << "bottom" << 0.5 << true;
    }

    void workAreaCheckBeforeTheStart()
    {
        QFETCH(QString, edge);
        QFETCH(double, beyond);
        QFETCH(bool, blocked);
        const QList<ItemInfo *> items = importTwoDrawings();
        ItemInfo *item = items.last();
        GraphicsFlexibleFrame *frame = item->frame;
        const QRectF area = scene()->sceneRect();
        if (edge == QLatin1String("left"))
            item->setPosX(-beyond);
        else if (edge == QLatin1String("top"))
            item->setPosY(-beyond);
        else if (edge == QLatin1String("right"))
            item->setPosX(area.width() - frame->curRect.width() + beyond);
        else
            item->setPosY(area.height() - frame->curRect.height() + beyond);
        frame->updateScale();
        frame->setAnchorCenter();
        frame->updateMatrix();

        QStringList listed;
        AnsweredBox question;
        // Either of two windows may come up. The question means that the check has passed, and it
        // is cancelled so that no job starts. A dialog with a table is the refusal, and the first
        // column names the items concerned.
        whenModalShown([&listed, &question](QWidget *widget) {
            if (QMessageBox *box = qobject_cast<QMessageBox *>(widget)) {
                question.title = box->windowTitle();
                box->button(QMessageBox::Cancel)->click();
                return true;
            }
            QTableWidget *table = widget->findChild<QTableWidget *>();
            if (!table)
                return false;
            for (int row = 0; row < table->rowCount(); ++row)
                listed << table->item(row, 0)->text();
            // Queued, so that this handler has returned before the dialog closes. The slot is
            // called by name because the dialog is known here only as a QWidget.
            QMetaObject::invokeMethod(widget, "accept", Qt::QueuedConnection);
            return true;
        });
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        // Just one of the two windows must have appeared: a blocked row has the item listed and no
        // question, the other row has the question and an empty list.
        QCOMPARE(listed, blocked ? QStringList {QStringLiteral("bar.svg")} : QStringList());
        QCOMPARE(question.title, blocked ? QString() : QStringLiteral("Warning"));
        QTest::qWait(200);
        QVERIFY(!progressDialog()->isVisible());
        QCOMPARE(firmware->received(), QByteArray());
    }

    void chillerOffRefusesTheStart()
    {
        importTwoDrawings();
        firmware->setChillerOff(true);
        // Changing the simulated state alone tells the window nothing; it learns of it from the
        // status line.
        firmware->sendStatusLine();
        QLabel *chillerOff = nullptr;
        for (QLabel *label : window->statusBar()->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("Chiller is off."))
                chillerOff = label;
        }
        QVERIFY(chillerOff);
        QTRY_VERIFY_WITH_TIMEOUT(chillerOff->isVisible(), linkWait);
        // Readable where it is shown: against what is drawn behind its text.
        const QImage shown = window->grab(QRect(chillerOff->mapTo(window.get(), QPoint(0, 0)),
                                                chillerOff->size())).toImage();
        // The picture is taken from the window and not from the label, so it includes what the
        // parents paint behind it. The pixel at (1, 1) is in the label's corner and serves as the
        // background colour.
        QVERIFY(contrastRatio(chillerOff->palette().color(QPalette::WindowText), shown.pixelColor(1, 1)) >= 4.5);

        AnsweredBox warning;
        answerBox(&warning, QMessageBox::Ok);
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        QCOMPARE(warning.title, QStringLiteral("Safety Warning"));
        QCOMPARE(warning.text, QStringLiteral("Please check the status bar"));
        QTest::qWait(200);
        QVERIFY(!progressDialog()->isVisible());
        QCOMPARE(firmware->received(), QByteArray());
    }

    void chillerOffDuringTheJobStopsItOnce()
    {
        importTwoDrawings();
        // 2000 microseconds per byte stretch the job, 100 bytes to about 0.2 s, so that the report
        // arrives while it is still being sent.
        firmware->setByteTimeMicroseconds(2000);
        startJob();
        QTRY_VERIFY_WITH_TIMEOUT(!firmware->received().isEmpty(), linkWait);

        AnsweredBox warning;
        // Armed before the report goes out, since the warning opens from the event loop during the
        // wait below.
        answerBox(&warning, QMessageBox::Ok);
        firmware->setChillerOff(true);
        firmware->sendStatusLine();
        QTRY_COMPARE_WITH_TIMEOUT(warning.count, 1, linkWait);
        QCOMPARE(warning.title, QStringLiteral("Safety Warning"));
        QVERIFY(!progressDialog()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(firmware->stopCount(), 1, linkWait);

        // A second off report in the same job raises nothing more; the head
        // goes home a second after the stop.
        firmware->setChillerOff(false);
        firmware->sendStatusLine();
        firmware->setChillerOff(true);
        firmware->sendStatusLine();
        // Full speed again, so that the rest does not take 2 ms a byte.
        firmware->setByteTimeMicroseconds(0);
        QTRY_VERIFY_WITH_TIMEOUT(firmware->received().endsWith("S0\n~\nG30\n"), linkWait);
        QCOMPARE(firmware->stopCount(), 1);
        QCOMPARE(warning.count, 1);
    }

    // A port lost mid-job is a lost connection, never a finished job.
    void hangUpDuringTheJobIsReportedAsLost()
    {
        importTwoDrawings();
        firmware->setByteTimeMicroseconds(2000);
        startJob();
        QTRY_VERIFY_WITH_TIMEOUT(progress.last() > 0, linkWait);

        AnsweredBox warning;
        answerBox(&warning, QMessageBox::Ok);
        // Created before the line is cut, so that it sees every message from then on.
        MessageRecorder recorder;
        firmware->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(warning.count, 1, linkWait);
        QCOMPARE(warning.title, QStringLiteral("Warning"));
        QVERIFY2(warning.text.startsWith(QStringLiteral("The connection to the machine was lost.\n")),
                 qPrintable(warning.text));
        QVERIFY(!progressDialog()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(), QStringLiteral("Disconnected."), linkWait);
        // A job that ends normally reaches 100, as jobIsSentToTheEnd() shows. Neither that value
        // nor the finish message may appear here.
        QVERIFY(!progress.contains(100));
        QCOMPARE(recorder.count(QStringLiteral("Finish Sending Gcode.")), 0);
    }

    void pauseHoldsTheStreamAndResetStops()
    {
        importTwoDrawings();
        firmware->setByteTimeMicroseconds(2000);
        startJob();
        QTRY_VERIFY_WITH_TIMEOUT(progress.last() > 0, linkWait);

        QPushButton *pause = progressDialog()->findChild<QPushButton *>(QStringLiteral("ProcessButton"));
        QTest::mouseClick(pause, Qt::LeftButton);
        // What was on its way when the pause came still arrives, however
        // slowly: the stream is held once nothing has come for a while.
        int heldAt = firmware->received().size();
        QElapsedTimer still;
        still.start();
        // The lambda is called again on each poll. New bytes move the mark and restart the clock,
        // so it turns true only after 300 ms of silence, the time of 150 bytes at 2 ms each.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const int size = firmware->received().size();
                if (size != heldAt) {
                    heldAt = size;
                    still.restart();
                }
                return still.elapsed() >= 300;
            }(),
            linkWait);
        // A second quiet period after the first shows that the stream is really held and did not
        // merely have a gap.
        QTest::qWait(300);
        QCOMPARE(firmware->received().size(), heldAt);
        QVERIFY(progressDialog()->isVisible());

        // Reset is pressed while the job is paused, so this also shows that a held stream can be
        // stopped.
        QTest::mouseClick(progressDialog()->findChild<QPushButton *>(QStringLiteral("ResetButton")), Qt::LeftButton);
        QVERIFY(!progressDialog()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(firmware->stopCount(), 1, linkWait);
        firmware->setByteTimeMicroseconds(0);
        QTRY_VERIFY_WITH_TIMEOUT(firmware->received().endsWith("S0\n~\nG30\n"), linkWait);
    }

    void manualMovesGoWithTheLaserOff()
    {
        QTest::mouseClick(button("ConfirmPosition"), Qt::LeftButton);
        MaintenanceView *view = window->findChild<MaintenanceView *>();
        QVERIFY(view->isVisible());
        QVERIFY(!button("StartProcessing")->isEnabled());

        // Jogging does nothing until a point was clicked.
        QPushButton *right = window->findChild<QPushButton *>(QStringLiteral("MoveRightButton"));
        QTest::mouseClick(right, Qt::LeftButton);
        QTest::qWait(200);
        QCOMPARE(firmware->received(), QByteArray());

        // The view takes clicks in its own pixels, hence the mapping. It rounds to whole pixels,
        // so the check below compares only the start of the move and not its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(100, 50)));
        QTRY_VERIFY_WITH_TIMEOUT(firmware->received().startsWith("S0\nG90\nS0\nG0X"), linkWait);
        firmware->clearReceived();
        QTest::mouseClick(right, Qt::LeftButton);
        // A jog is a relative step, here 3 in X. The closing G90 returns the firmware to absolute
        // mode, which the next positioned move needs.
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), QByteArray("S0\nG91\nS0\nG0X3Y0\nS0\nG90\n"), linkWait);

        // A coordinate too small for six significant digits without an
        // exponent still goes out in a form the firmware reads.
        firmware->clearReceived();
        // Written with six significant digits in the general format, 0.00001 would become 1e-05.
        // The second value, 2.5, shows that ordinary numbers stay short.
        QMetaObject::invokeMethod(view, "sendPos", Q_ARG(QPointF, QPointF(0.00001, 2.5)));
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), QByteArray("S0\nG90\nS0\nG0X0.00001Y2.5\nS0\n"), linkWait);

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("CloseButton")), Qt::LeftButton);
        QVERIFY(!view->isVisible());
        QVERIFY(button("StartProcessing")->isEnabled());
    }

    // Saved settings reach the machine at once: a larger model's driver power
    // and the seek speed, as maintenance text with the laser off.
    void savedSettingsGoToTheMachine()
    {
        // Prepared before the menu call, which opens the dialog modally. The handler works in it
        // as a user would, choosing a model and pressing Save.
        whenModalShown([](QWidget *widget) {
            if (widget->objectName() != QStringLiteral("MachineSettingDialog"))
                return false;
            widget->findChild<QComboBox *>(QStringLiteral("LaserType"))->setCurrentIndex(4);
            QTest::mouseClick(widget->findChild<QPushButton *>(QStringLiteral("SaveButton")), Qt::LeftButton);
            return true;
        });
        window->onClickSettingMenu();
        QCOMPARE(param->getDriverPower(), quint16(980));
        // The speed is read after saving, so it is the value the dialog has stored. The received
        // text is compared whole: these three lines and nothing else.
        const QByteArray lines = "S0\nM96X400Y980\nG0F" + QByteArray::number(param->getOffMachiningSpeed()) + "\n";
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), lines, linkWait);
    }

    void rangeTraceOutlinesTheProcessingRange()
    {
        importTwoDrawings();
        // Makes sure that there is a range to trace. Otherwise both texts would describe a single
        // point and the comparison would say little.
        QVERIFY(!DataManager::getInstance()->processRange().isNull());
        QTest::mouseClick(button("CheckProcessRange"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), rangeTraceText(), linkWait);
    }

    // Escape, the window's close and Start again during a job neither end
    // its progress window nor send the job a second time.
    void jobIsSentOnceWhateverIsPressedDuringIt()
    {
        importTwoDrawings();
        const QStringList job = expectedJob();
        firmware->setByteTimeMicroseconds(2000);
        startJob();
        QTRY_VERIFY_WITH_TIMEOUT(progress.last() > 0, linkWait);

        QTest::keyClick(progressDialog(), Qt::Key_Escape);
        // close() returns false when the widget refuses to close, which the dialog must do while
        // its job runs.
        QVERIFY(!progressDialog()->close());
        QVERIFY(progressDialog()->isVisible());
        QVERIFY(progressDialog()->isModal());
        {
            // The watch lasts for this block only. A question that came up here by mistake would
            // be answered and counted instead of blocking the test.
            const BoxWatch question(QMessageBox::Yes, 5000);
            // click() acts on the button directly and sends no mouse event, so it exercises the
            // window's own handling of a second start.
            button("StartProcessing")->click();
            QCOMPARE(*question.count, 0);
        }
        QVERIFY(progressDialog()->isVisible());

        firmware->setByteTimeMicroseconds(0);
        QTRY_VERIFY_WITH_TIMEOUT(!progressDialog()->isVisible(), linkWait);
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), wireText(job), linkWait);
        // The equal text above already rules out a second job; this count states it directly, as
        // these lines open a job once.
        QCOMPARE(firmware->received().count("G90\nM80\n"), 1);
        QCOMPARE(progress.last(), 100);
    }

    // The progress window belongs to the main window: a dialog transient for
    // it, whose title bar has no button that could hide it while the job
    // runs. With VANDRO_SCREENSHOT set, the screen is saved there meanwhile.
    void progressWindowStaysWithTheMainWindow()
    {
        importTwoDrawings();
        // Without grants the job can't run to its end, so the progress window stays open however
        // long the checks below take.
        firmware->setWithholdGrants(true);
        startJob();
        ProgressDialog *dialog = progressDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QString target = qEnvironmentVariable("VANDRO_SCREENSHOT");
        if (!target.isEmpty()) {
            QTest::qWait(1000); // the window manager's frames
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(target));
        }
        QCOMPARE(dialog->parentWidget(), window.get());
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (const Qt::WindowType button :
             {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            QVERIFY(!flags.testFlag(button));
        // The native window exists only once the dialog has been shown. The checks on it cover
        // what the window manager is told, beyond the widget's own flags.
        const QWindow *handle = dialog->windowHandle();
        QVERIFY(handle);
        QCOMPARE(handle->type(), Qt::Dialog);
        QCOMPARE(handle->transientParent(), window->windowHandle());
        QCOMPARE(handle->modality(), Qt::ApplicationModal);

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ResetButton")), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // Grants are given again before the stop is waited for, so the simulated firmware leaves
        // its held state.
        firmware->setWithholdGrants(false);
        QTRY_COMPARE_WITH_TIMEOUT(firmware->stopCount(), 1, linkWait);
    }

    // The trace's end reaches the window after the job was started: the
    // job's progress window stays until the job's own end.
    void rangeTraceEndingJustAfterStartKeepsTheJobsProgress()
    {
        importTwoDrawings();
        const QStringList job = expectedJob();
        // Both texts are built before anything is sent, so they can be compared later with one
        // unbroken stream.
        const QByteArray trace = rangeTraceText();
        QVERIFY(trace.size() > 64); // more than the firmware's first grant
        firmware->setWithholdGrants(true);
        QTest::mouseClick(button("CheckProcessRange"), Qt::LeftButton);

        // While the question is open the firmware takes the whole trace; the
        // window runs no events until the job has been handed over, so the
        // trace's end is reported to it only after that.
        QList<QPair<int, bool>> shown;
        QMetaObject::Connection shownConnection;
        bool answered = false;
        whenModalShown([&](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->button(QMessageBox::Yes))
                return false;
            firmware->setWithholdGrants(false);
            // Blocking instead of waiting with events is the point here: the firmware goes on
            // receiving, while the news of the trace's end stays undelivered to the window.
            answered = blockUntil([&] { return firmware->received() == trace; });
            firmware->setByteTimeMicroseconds(2000);
            // Connected only now, so that values from before this moment are not collected. Each
            // value is stored with whether the dialog was visible at that time.
            shownConnection =
                connect(progressDialog()->findChild<QProgressBar *>(), &QProgressBar::valueChanged, this,
                        [&shown, this](int value) { shown.append({value, progressDialog()->isVisible()}); });
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        QVERIFY(answered);
        QVERIFY(progressDialog()->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!progressDialog()->isVisible(), linkWait);
        // The lambda refers to the local list, so the connection is cut before the list is
        // evaluated and goes out of scope.
        disconnect(shownConnection);
        int duringTheJob = 0;
        for (const QPair<int, bool> &value : qAsConst(shown)) {
            // 0 and 100 are left out because the dialog may be hidden when they are set, at the
            // start and the end of a job.
            if (value.first > 0 && value.first < 100) {
                ++duringTheJob;
                QVERIFY2(value.second, qPrintable(QStringLiteral("%1 % shown hidden").arg(value.first)));
            }
        }
        // Without a value in between, the loop would have checked nothing and the test would pass
        // for no reason.
        QVERIFY(duringTheJob > 0);
        firmware->setByteTimeMicroseconds(0);
        // The trace and the job must follow each other without loss, repetition or anything in
        // between.
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), trace + wireText(job), linkWait);
    }

    void chillerOffDuringTheQuestionRefusesTheStart()
    {
        importTwoDrawings();
        QLabel *chillerOff = statusLabel(QStringLiteral("Chiller is off."));
        QVERIFY(chillerOff);
        AnsweredBox warning;
        bool seenOff = false;
        whenModalShown([&](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->button(QMessageBox::Yes))
                return false;
            firmware->setChillerOff(true);
            firmware->sendStatusLine();
            // Unlike blockUntil(), this wait runs events, because the window has to process the
            // status line while its question is still open. Only then is Yes pressed, on a state
            // that has changed since the question was asked.
            seenOff = QTest::qWaitFor([chillerOff] { return chillerOff->isVisible(); }, linkWait);
            answerBox(&warning, QMessageBox::Ok);
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        QVERIFY(seenOff);
        QCOMPARE(warning.title, QStringLiteral("Safety Warning"));
        QCOMPARE(warning.text, QStringLiteral("Please check the status bar"));
        QVERIFY(!progressDialog()->isVisible());

        // A move sent now is the first thing the firmware sees: no job went
        // out before it, and none is queued to drop it.
        window->onMoveDirectly(QPointF(1, 2));
        QTRY_COMPARE_WITH_TIMEOUT(firmware->received(), QByteArray("S0\nG90\nS0\nG0X1Y2\nS0\n"), linkWait);
    }

    void startWhileDisconnectedIsRefused()
    {
        importTwoDrawings();
        // The list is emptied before the line is cut, so that the window finds no port to connect
        // to again.
        ports->set({});
        firmware->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(), QStringLiteral("Disconnected."), linkWait);

        MessageRecorder recorder;
        AnsweredBox warning;
        answerBox(&warning, QMessageBox::Ok);
        QTest::mouseClick(button("StartProcessing"), Qt::LeftButton);
        QCOMPARE(warning.count, 1);
        QCOMPARE(warning.title, QStringLiteral("Warning"));
        QCOMPARE(warning.text, QStringLiteral("The machine is not connected.\nPlease connect the machine and try again."));
        QVERIFY(!progressDialog()->isVisible());
        QTest::qWait(200);
        // No progress value and neither message: the job was refused before any part of it began.
        QVERIFY(progress.isEmpty());
        QCOMPARE(recorder.count(QStringLiteral("Finish Sending Gcode.")), 0);
        QCOMPARE(recorder.count(QStringLiteral("VandroMachine::run()")), 0);
    }

    // "!" from the firmware cuts the job off: it is reported as stopped by
    // the machine with the share sent, never as finished.
    void firmwareStopDuringTheJobIsReported()
    {
        importTwoDrawings();
        firmware->setByteTimeMicroseconds(2000);
        startJob();
        QTRY_VERIFY_WITH_TIMEOUT(progress.last() > 0, linkWait);

        MessageRecorder recorder;
        AnsweredBox warning;
        answerBox(&warning, QMessageBox::Ok);
        // Sent from the firmware's side to the window, in the middle of the job.
        firmware->inject("!\n");
        QTRY_COMPARE_WITH_TIMEOUT(warning.count, 1, linkWait);
        QCOMPARE(warning.title, QStringLiteral("Warning"));
        const QRegularExpressionMatch share =
            QRegularExpression(QStringLiteral("^The machine stopped the job.\n(\\d+) % of the job had been sent.$"))
                .match(warning.text);
        QVERIFY2(share.hasMatch(), qPrintable(warning.text));
        QVERIFY(share.captured(1).toInt() < 100);
        // The bar must stop at the share the box names. If the text says 37 %, the last value
        // recorded has to be 37.
        QTRY_COMPARE_WITH_TIMEOUT(progress.last(), share.captured(1).toInt(), linkWait);
        QVERIFY(!progress.contains(100));
        QVERIFY(!progressDialog()->isVisible());
        QCOMPARE(recorder.count(QStringLiteral("Finish Sending Gcode.")), 0);
    }

    // Machine states keep arriving while positions are confirmed; Start stays
    // off until the jog pad is closed.
    void startStaysDisabledWhileConfirmingPositions()
    {
        QTest::mouseClick(button("ConfirmPosition"), Qt::LeftButton);
        QVERIFY(!button("StartProcessing")->isEnabled());
        // Fetched while still hidden, so that its appearance shows when the window has processed
        // the status line.
        QLabel *doorOpen = statusLabel(QStringLiteral("Door is open."));
        QVERIFY(doorOpen);
        firmware->setDoorOpen(true);
        firmware->sendStatusLine();
        QTRY_VERIFY_WITH_TIMEOUT(doorOpen->isVisible(), linkWait);
        // By now the new state has been handled, so this proves that it did not switch Start on
        // again behind the jog pad.
        QVERIFY(!button("StartProcessing")->isEnabled());

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("CloseButton")), Qt::LeftButton);
        // The door is still reported open at this point. Closing the jog pad alone enables the
        // button, whatever the door's state.
        QVERIFY(button("StartProcessing")->isEnabled());
        firmware->setDoorOpen(false);
        firmware->sendStatusLine();
        QTRY_VERIFY_WITH_TIMEOUT(!doorOpen->isVisible(), linkWait);
        QVERIFY(button("StartProcessing")->isEnabled());
    }
};

// Creates the QApplication that the windows need and runs the slots in the order of their
// declaration, each between init() and cleanup().
QTEST_MAIN(TstMainDialogJob)
#include "tst_mainDialogJob.moc"
