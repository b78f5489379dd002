#pragma once

#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include "graphics/itemShape.h"
#include "ui/graphicArea/selectionDrag.h"

#include <functional>

class GraphicsFlexibleFrame;
class GroupInfo;
class QAction;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSceneMouseEvent;

// The canvas: one scene in millimetres of the work area (origin top-left, y
// down) with the work-area frame, a 50 mm grid, the items' frames and the
// current group. Drags leave as shape-change signals for the undo history,
// context-menu choices as signals; the scene itself never changes the project.
class MainScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MainScene(QObject *parent = nullptr);
    ~MainScene() override;

    void setMovableRange(QSize size);
    void createGrid();
    void destructGrid();
    void showGrid();
    void hideGrid();

    QList<GraphicsFlexibleFrame *> selectedFlexFrame() const;
    void copyFlexFrame();
    QList<GraphicsFlexibleFrame *> copyList() const;
    // Forgets the copied frames; the project clear calls it before it deletes
    // the items those frames belong to.
    void clearCopyList();
    void allSelect();
    void unselect();

    // From this many selected frames on, their handles are lifted out of
    // Qt's walk (GraphicsFlexibleFrame::liftHandles) and a drag of them
    // repaints the views whole.
    static constexpr int ManyFrames = 32;

    // Tells the scene that all of it changed, which stops the per-item
    // bookkeeping until the views have painted, and repaints every view
    // whole: the handles of a frame at the edge reach beyond the scene.
    void repaintWhole();

    void setGroup(GroupInfo *group);
    void unsetGroup();
    bool hasGroup() const;
    void toggleActionGroup(bool);

    QGraphicsRectItem *workArea = nullptr;
    QList<QGraphicsLineItem *> gridLines;
    GroupInfo *currentGroup = nullptr;
    QList<GraphicsFlexibleFrame *> copiedFrames;
    QPointF copyOrigin;
    QMenu contextMenu;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *groupAction = nullptr;
    QAction *ungroupAction = nullptr;
    QPointF pastePos;
    bool dragHeadSent = false;

signals:
    void modify(bool isHead);
    void copied();
    void pastedOnMenu(QPointF pos);
    void deleted();
    void grouped();
    void ungrouped();
    void selectionChanged(QGraphicsItem *item);
    void dropFiles(QStringList paths);

public slots:
    void emitPasteOnMenu();
    void sendChanged();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QList<GraphicsFlexibleFrame *> allFlexFrames() const;
    void showContextMenu(QGraphicsSceneMouseEvent *event);
    void moveSelected(QGraphicsSceneMouseEvent *event);
    void moveRepainted(QGraphicsSceneMouseEvent *event);
    void deliverMove(QGraphicsSceneMouseEvent *event, QGraphicsItem *grabber);
    void keepSelection() const;
    QList<QGraphicsItem *> selectionInStackingOrder() const;
    void pressWithHandlesOnTop(QGraphicsSceneMouseEvent *event, const std::function<void()> &deliver);

    // Geometry of the frames selected when the last drag began, so that a
    // handle drag, which reshapes its frame before the scene sees the first
    // move, is still undone to where it started.
    QMap<GraphicsFlexibleFrame *, ItemShape> pressShapes;

    // The selection until it changes (see selectedFlexFrame).
    mutable QList<GraphicsFlexibleFrame *> keptSelection;
    mutable QList<QGraphicsItem *> keptSelectedItems;
    mutable bool selectionKept = false;
    SelectionDrag drag;
};
