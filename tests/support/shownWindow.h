#pragma once

#include "support/simulatedPortList.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ItemInfo;
class MainDialog;
class MainScene;
class MainView;
class QWidget;

// The program's main window as a user has it: built with its estimator and
// machine link, shown, its canvas holding real drawings and pictures laid out
// over the work area, the estimate of that job on show. The machine link
// discovers the ports of `ports` (none unless the caller sets some before
// the window is built).
class ShownWindow
{
public:
    ShownWindow();
    ~ShownWindow();
    ShownWindow(const ShownWindow &) = delete;
    ShownWindow &operator=(const ShownWindow &) = delete;

    // Drawings of the openclipart collection: ones drawn in outlines, whose
    // toolpath is quick, and filled ones, which are hatched (the first one
    // the slowest).
    static QStringList plainDrawings();
    static QStringList filledDrawings();
    // The five filled drawings of the collection whose toolpath takes
    // longest at 30 to 100 mm, the slowest first.
    static QStringList slowestFilledDrawings();
    // Pictures with shading, written into the window's temporary folder.
    QStringList pictures(int count);
    // Photographs of 2 megapixels (1632 x 1224 JPEG files): shading, edges and
    // grain, each one different, written into the window's temporary folder.
    QStringList photos(int count);
    // count paths of drawings: plain ones, every fourth a filled one when
    // withFilled is set.
    static QStringList drawings(int count, bool withFilled = true);
    // count paths: plain drawings and pictures in turn, every fourth drawing
    // a filled one when withFilled is set.
    QStringList mixedItems(int count, bool withFilled = true);

    // Builds and shows the window; false when it did not come up.
    bool open();
    // Drops the files on the canvas, lays every item out on a grid over the
    // work area and waits for the estimate of the resulting job.
    bool addItems(const QStringList &paths, int estimateTimeoutMsecs = 10 * 60 * 1000);
    // Waits until the label shows a result.
    bool waitForEstimate(int timeoutMsecs) const;
    QString estimateText() const;
    bool showsEstimate() const;

    // Mouse events as the platform delivers them to the editing view's
    // viewport, at scene points.
    void press(QPointF scenePos);
    void move(QPointF scenePos);
    void release(QPointF scenePos);
    // Handles events until the viewport has painted (or timeoutMsecs passed)
    // and nothing posted is left; false on time-out.
    bool untilPainted(int timeoutMsecs = 10000);
    int paints() const { return paintCount; }
    // Handles events until done() holds and a pass of the event loop finds
    // nothing left to do: the GUI thread is free again. False on time-out.
    bool untilFree(const std::function<bool()> &done, int timeoutMsecs = 60000);

    // A point on the item's frame, clear of the handles.
    static QPointF grip(const ItemInfo *item);

    QTemporaryDir dir;
    SimulatedPortList ports;
    std::unique_ptr<MainDialog> window;
    MainScene *scene = nullptr;
    MainView *view = nullptr;
    QList<ItemInfo *> items;

private:
    class PaintCounter;
    PaintCounter *counter = nullptr;
    int paintCount = 0;
};
