/*
 * Runs the real main window for tests: it supplies drawings and generated pictures, lays them out
 * on the canvas, sends mouse events and waits for the results. open() has to succeed first, since
 * it sets the window, view and scene that the other steps use; addItems then fills the canvas and
 * the mouse calls act on it. Waiting is done by handling events on the calling thread, with the
 * estimate label, a paint counter or an idle event loop as the sign to stop. The destructor clears
 * the shared DataManager, so one test's items don't reach the next.
 */
#include "support/shownWindow.h"

#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "support/canvasFixture.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// The names below are appended directly, so the closing slash is needed.
const QString ClipartFolder = QStringLiteral("/usr/share/openclipart/svg/");

// Keeps the order of names and drops those not installed, so the result may be shorter than asked
// for, or empty.
QStringList existing(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        if (QFile::exists(ClipartFolder + name))
            paths << ClipartFolder + name;
    }
    return paths;
}

// Items of 80 by 60 mm on a 25 mm pitch, overlapping as parts nested for
// one sheet do.
constexpr double Pitch = 25.0;
constexpr double ItemWidth = 80.0;
constexpr double ItemHeight = 60.0;

} // namespace

// Counts the paint events of the widget it is installed on, through a pointer to the owner's
// counter, which must outlive it.
class ShownWindow::PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *count) : count(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*count;
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    int *count;
};

ShownWindow::ShownWindow() = default;

// The order matters: the project is marked saved before the window closes, so the close finds no
// unsaved changes, and the window is gone before the items it shows are freed. The counter has no
// parent and is deleted by hand. Without a window there is nothing to undo.
ShownWindow::~ShownWindow()
{
    if (!window)
        return;
    DataManager *data = DataManager::getInstance();
    data->isSaved = true;
    window->close();
    window.reset();
    data->dataClear();
    data->freeClearedItems();
    delete counter;
}

QStringList ShownWindow::plainDrawings()
{
    return existing({QStringLiteral("electronics/antenna.svg"),
                     QStringLiteral("electronics/bulb/lightbulb_jon_phillips_05.svg"),
                     QStringLiteral("recreation/music/piano_keys_jonathan_diet_01.svg"),
                     QStringLiteral("recreation/music/mountain_dulcimer_terry_.svg")});
}

QStringList ShownWindow::filledDrawings()
{
    return existing({QStringLiteral("food/fruit/watermelon_james_kilfige_01.svg"),
                     QStringLiteral("recreation/holiday/fireworks__ganson.svg"),
                     QStringLiteral("shapes/shield_matt_todd_01.svg"),
                     QStringLiteral("recreation/holiday/thanksgiving/thanksgiving_spread_01.svg")});
}

QStringList ShownWindow::slowestFilledDrawings()
{
    return existing({QStringLiteral("people/martin_luther_king_jr._h_01.svg"),
                     QStringLiteral("food/fruit/fruitcollection_leif_lod_07.svg"),
                     QStringLiteral("food/food_leif_lodahl_01.svg"),
                     QStringLiteral("unsorted/mr_lakshman_poonyth_.svg"),
                     QStringLiteral("people/clothing/hats/jacob_leisler_mo_01.svg")});
}

namespace {

// A scene of sky, ground and a few lit round shapes, with sensor grain: the
// dithering meets soft gradients, hard edges and noise, as in a photograph.
QImage photograph(int seed)
{
    QImage image(1632, 1224, QImage::Format_RGB32);
    // The generator is seeded from the argument alone, so the same number gives the same scene on
    // each run: 0 seeds it with 3, 1 with 7922.
    QRandomGenerator random(quint32(seed) * 7919 + 3);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor::fromHsv(200 + seed % 30, 90, 250));
    sky.setColorAt(0.55, QColor::fromHsv(40, 40, 200));
    sky.setColorAt(1, QColor::fromHsv(30 + seed % 40, 160, 70));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        const QPointF centre(random.bounded(image.width()), random.bounded(image.height()));
        const double radius = 60 + random.bounded(260);
        QRadialGradient light(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
        light.setColorAt(0, QColor::fromHsv(random.bounded(360), 80, 245));
        light.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 40));
        painter.setBrush(light);
        // The height is 0.6 to just under 1.4 times the width, so the shapes range from flat to
        // tall.
        painter.drawEllipse(centre, radius, radius * (0.6 + random.bounded(0.8)));
    }
    // Painting has to end before the loop below writes to the pixels directly.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(25) yields 0 to 24, so the grain runs from -12 to 12. One value goes to all
            // three channels, which shifts brightness rather than colour, and qBound stops
            // overflow: 250 + 12 becomes 255.
            const int grain = int(random.bounded(25)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                           qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image;
}

} // namespace

QStringList ShownWindow::photos(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        // A photograph already in the folder is reused, since its number fixes its content; one
        // that can't be saved is left out of the list.
        if (QFile::exists(path) || photograph(i).save(path, "JPEG", 90))
            paths << path;
    }
    return paths;
}

QStringList ShownWindow::pictures(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // As a photograph brought in for engraving: as wide as an import
        // keeps it.
        QImage image(1000, 700, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1000, 700);
        gradient.setColorAt(0, Qt::white);
        // Steps of 37 degrees set neighbouring pictures well apart in hue: 0, 37, 74, and for the
        // eleventh 370 % 360 = 10.
        gradient.setColorAt(1, QColor::fromHsv(i * 37 % 360, 120, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::black, 24));
        painter.drawEllipse(QRect(120, 80, 760, 540));
        painter.end();
        const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(i));
        if (image.save(path))
            paths << path;
    }
    return paths;
}

QStringList ShownWindow::drawings(int count, bool withFilled)
{
    const QStringList plain = plainDrawings();
    const QStringList filled = filledDrawings();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Indexes 3, 7, 11 take filled drawings 0, 1, 2, starting over at the end of that list.
        // With no filled drawings installed their places go to plain ones; with no plain ones the
        // other places are dropped and the list is shorter.
        if (withFilled && !filled.isEmpty() && i % 4 == 3)
            paths << filled.at(i / 4 % filled.size());
        else if (!plain.isEmpty())
            paths << plain.at(i % plain.size());
    }
    return paths;
}

QStringList ShownWindow::mixedItems(int count, bool withFilled)
{
    // At most 16 pictures are written, and longer lists repeat them: with a count of 40, index 33
    // asks for picture 16 and gets 16 % 16 = 0.
    const QStringList shots = pictures(qMin(count / 2 + 1, 16));
    const QStringList drawn = drawings(count, withFilled);
    QStringList paths;
    int drawing = 0;
    for (int i = 0; i < count; ++i) {
        // Odd places take pictures and even ones the next drawing. The separate drawing index
        // keeps the order of drawings(), so its filled ones still come every fourth drawing.
        if (i % 2 == 1 && !shots.isEmpty())
            paths << shots.at(i / 2 % shots.size());
        else if (drawing < drawn.size())
            paths << drawn.at(drawing++);
    }
    return paths;
}

bool ShownWindow::open()
{
    // The settings and the link options are put in place before the window is constructed, so that
    // its construction already finds them.
    SysParam *param = SysParam::getInstance();
    param->setExecutableFolder(dir.path());
    param->setNotifyUpgrade(false);
    param->setCurrentProject(QString());
    param->setLaserType(3);
    param->setEffectiveFill(true);
    MainDialog::setMachineLinkOptions(ports.options());
    MainDialog::resetFinalized();
    window = std::make_unique<MainDialog>(nullptr);
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    view = window->findChild<MainView *>();
    scene = view ? qobject_cast<MainScene *>(view->scene()) : nullptr;
    if (!scene)
        return false;
    counter = new PaintCounter(&paintCount);
    // A graphics view paints on its viewport, so the filter goes there and not on the view itself.
    view->viewport()->installEventFilter(counter);
    return waitForEstimate(60000);
}

bool ShownWindow::addItems(const QStringList &paths, int estimateTimeoutMsecs)
{
    DataManager *data = DataManager::getInstance();
    const int before = data->ImageItem().size();
    emit scene->dropFiles(paths);
    items = data->ImageItem();
    // A file that added no item makes the count fall short, and the layout is not attempted.
    if (items.size() != before + paths.size())
        return false;
    const QRectF area = scene->sceneRect();
    // Only whole steps that leave room for a full item count: a work area 400 wide gives (400 -
    // 80) / 25 = 12.8, so 12 columns. At least one column is kept, as the divisions below need it.
    const int columns = qMax(1, int((area.width() - ItemWidth) / Pitch));
    for (int i = 0; i < items.size(); ++i) {
        const int row = i / columns;
        // Rows beyond the work area's height start over, shifted by half a
        // pitch, so that every item stays inside.
        const int rows = qMax(1, int((area.height() - ItemHeight) / Pitch));
        // With 13 rows, row 13 is back at the top with a shift of 12.5 both ways, and row 26 is
        // back there with none. The grid covers all items in the store, so a second call also
        // moves the earlier ones.
        const double shift = (row / rows) % 2 * Pitch / 2;
        const QPointF at(2 + (i % columns) * Pitch + shift, 2 + (row % rows) * Pitch + shift);
        CanvasFixture::place(items.at(i)->frame, QRectF(at, QSizeF(ItemWidth, ItemHeight)));
    }
    scene->unselect();
    // The layout above is not an edit: the window is asked for the estimate
    // of the job it makes.
    window->wrapperEstimationTime();
    return waitForEstimate(estimateTimeoutMsecs);
}

QString ShownWindow::estimateText() const
{
    return window->findChild<QLabel *>(QStringLiteral("NeedTime"))->text();
}

bool ShownWindow::showsEstimate() const
{
    // The prefix must match the label's text exactly, both trailing spaces included; any other
    // text counts as no result yet.
    return estimateText().startsWith(QStringLiteral("Required Times :  "));
}

bool ShownWindow::waitForEstimate(int timeoutMsecs) const
{
    QElapsedTimer clock;
    clock.start();
    // The label is looked at before any event is handled, so a result already on show ends the
    // wait at once.
    while (!showsEstimate() && clock.elapsed() < timeoutMsecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return showsEstimate();
}

namespace {

// Delivers the event synchronously: the view's handlers have run when this returns. The scene
// point is rounded to a whole viewport pixel, so its position depends on the current zoom and
// scroll.
void sendMouse(MainView *view, QEvent::Type type, QPointF scenePos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QWidget *viewport = view->viewport();
    const QPoint pos = view->mapFromScene(scenePos);
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

void ShownWindow::press(QPointF scenePos)
{
    sendMouse(view, QEvent::MouseButtonPress, scenePos, Qt::LeftButton, Qt::LeftButton);
}

void ShownWindow::move(QPointF scenePos)
{
    // A move changes no button, hence NoButton, while the held left button marks it as a drag.
    sendMouse(view, QEvent::MouseMove, scenePos, Qt::NoButton, Qt::LeftButton);
}

void ShownWindow::release(QPointF scenePos)
{
    // The held buttons are those after the event, so the left one is already missing here.
    sendMouse(view, QEvent::MouseButtonRelease, scenePos, Qt::LeftButton, Qt::NoButton);
}

// Only paints after this call count, so it belongs after the input whose effect is awaited.
bool ShownWindow::untilPainted(int timeoutMsecs)
{
    const int before = paintCount;
    QElapsedTimer clock;
    clock.start();
    while (paintCount == before && clock.elapsed() < timeoutMsecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // What the event queued for later runs before the next input is read.
    QCoreApplication::processEvents();
    // A second pass picks up events that the first one posted.
    QCoreApplication::processEvents();
    return paintCount != before;
}

bool ShownWindow::untilFree(const std::function<bool()> &done, int timeoutMsecs)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Wakes the wait below when nothing else would.
    QTimer wake;
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMsecs) {
        // True means something was handled, so the loop goes round again; done() is asked only
        // after a pass that found nothing. A loop that never falls idle therefore ends in a
        // time-out even when done() would hold.
        if (dispatcher->processEvents(QEventLoop::AllEvents))
            continue;
        if (done())
            return true;
        // Sleeps until an event arrives, at the latest the timer's, so done() and the time limit
        // are checked again even in a quiet program.
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return false;
}

// For a frame starting at (2, 2) this is (10, 8), short of 27, where the next column and row
// begin, and of 14.5, where the shifted rows do.
QPointF ShownWindow::grip(const ItemInfo *item)
{
    // Near the top-left corner, which the items laid out after it leave
    // free, inside the corner handle.
    return item->frame->curRect.topLeft() + QPointF(8, 6);
}
