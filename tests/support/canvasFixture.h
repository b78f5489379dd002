#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QList>
#include <QSize>
#include <QStringList>

class CommandManager;
class QImage;
class GraphicsFlexibleFrame;
class ItemInfo;
class MainScene;
class MainView;
class QTemporaryDir;
class QWidget;

namespace CanvasFixture {

// Writes a frame's geometry the way the canvas does and brings it up to date,
// previous geometry included.
void place(GraphicsFlexibleFrame *frame, const QRectF &rect, double angle = 0.0);
// The handle items under the frame, however deep they hang.
int handleCount(const GraphicsFlexibleFrame *frame);

} // namespace CanvasFixture

// Mouse events delivered to a view's viewport at scene points, buttons held
// during moves as a real drag has them (QTest moves a widget's mouse only by
// moving the cursor).
namespace ViewMouse {

void press(QWidget *view, QPointF scenePos, int button = 1, int modifiers = 0);
void move(QWidget *view, QPointF scenePos, int buttons = 1);
void release(QWidget *view, QPointF scenePos, int button = 1, int modifiers = 0);
void doubleClick(QWidget *view, QPointF scenePos, int button = 1);
// Press at from, moves in steps to to, release at to.
void drag(QWidget *view, QPointF from, QPointF to, int steps = 4);

} // namespace ViewMouse

// A 600 by 400 mm canvas shown 1:1 in an editing view, with a command manager
// wired to the scene as the main window wires them.
class Canvas
{
public:
    explicit Canvas(const QSize &workArea = QSize(600, 400));
    ~Canvas();

    // Imports the files as the window does with dropped files; returns the
    // items the import added, in order.
    QList<ItemInfo *> import(const QStringList &paths);
    // Clears the project as the window's new-project flow does.
    void clearProject();
    // The frame whose item has this formal name, or null.
    GraphicsFlexibleFrame *frame(const QString &formalName) const;
    void select(const QList<GraphicsFlexibleFrame *> &frames);
    // Records that undo can take back.
    int records() const;

    // The view painted anew once the renders under way have landed, as the
    // screen would show it.
    QImage shown() const;
    // The same canvas painted by a view of its own that has drawn nothing
    // yet (no plan of covered pictures, no layers of a drag). It is a child
    // of the canvas's view, not a window that would take the mouse from a
    // drag under way.
    QImage paintedByFreshView() const;

    MainScene *scene = nullptr;
    MainView *view = nullptr;
    CommandManager *manager = nullptr;
};
