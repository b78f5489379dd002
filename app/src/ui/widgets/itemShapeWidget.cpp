#include "ui/widgets/itemShapeWidget.h"

#include "graphics/graphicsFlexibleFrame.h"

#include "ui_itemShapeWidget.h"

#include <QGraphicsScene>

namespace {

constexpr int kFlexibleFrameType = GraphicsFlexibleFrame::Type;

// The factor that keeps the aspect ratio when one side goes from `from` to
// `to`; a side of zero has no ratio to keep.
double aspectFactor(double to, double from)
{
    return from == 0.0 ? 1.0 : to / from;
}

} // namespace

ItemShapeWidget::ItemShapeWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ItemShapeWidget)
{
    ui->setupUi(this);
    ui->posXEdit->setValue(0.0);
    ui->posYEdit->setValue(0.0);
    ui->widthEdit->setValue(0.0);
    ui->heightEdit->setValue(0.0);
    ui->rotateEdit->setValue(0);
    connect(ui->actualFitButton, SIGNAL(clicked()), this, SLOT(actualSize()));
}

ItemShapeWidget::~ItemShapeWidget()
{
    delete ui;
}

void ItemShapeWidget::connectOn()
{
    // Unique, so that a second connectOn can never turn one edit into two records.
    connect(ui->posXEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()), Qt::UniqueConnection);
    connect(ui->posYEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()), Qt::UniqueConnection);
    connect(ui->rotateEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()), Qt::UniqueConnection);
    connect(ui->widthEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeWidth()), Qt::UniqueConnection);
    connect(ui->heightEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeHeight()), Qt::UniqueConnection);
}

void ItemShapeWidget::connectOff()
{
    disconnect(ui->posXEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->posYEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->rotateEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->widthEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeWidth()));
    disconnect(ui->heightEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeHeight()));
}

void ItemShapeWidget::selectChange(QGraphicsItem *newItem)
{
    if (newItem && newItem->type() == kFlexibleFrameType) {
        current = static_cast<GraphicsFlexibleFrame *>(newItem);
        connectOff();
        fillFromCurrent();
        connectOn();
        ui->rotateEdit->setEnabled(!current->rotateGripHidden);
        return;
    }
    current = nullptr;
    connectOff();
    ui->posXEdit->setValue(0.0);
    ui->posYEdit->setValue(0.0);
    ui->heightEdit->setValue(0.0);
    ui->widthEdit->setValue(0.0);
    ui->rotateEdit->setValue(0);
}

void ItemShapeWidget::updateEdit()
{
    if (!current)
        return;
    connectOff();
    fillFromCurrent();
    connectOn();
}

void ItemShapeWidget::updateShape()
{
    if (!current)
        return;
    connectOff();
    recordPreviousGeometry();
    current->curRect.moveLeft(ui->posXEdit->value());
    current->curRect.moveTop(ui->posYEdit->value());
    current->angle = ui->rotateEdit->value();
    emit shapeChanged(true);
    connectOn();
}

void ItemShapeWidget::updateShapeWidth()
{
    if (!current)
        return;
    connectOff();
    const double factor = ui->aspectLockButton->isChecked()
        ? aspectFactor(ui->widthEdit->value(), current->curRect.width())
        : 1.0;
    recordPreviousGeometry();
    current->curRect.setWidth(ui->widthEdit->value());
    current->curRect.setHeight(ui->heightEdit->value() * factor);
    emit shapeChanged(true);
    connectOn();
}

void ItemShapeWidget::updateShapeHeight()
{
    if (!current)
        return;
    connectOff();
    const double factor = ui->aspectLockButton->isChecked()
        ? aspectFactor(ui->heightEdit->value(), current->curRect.height())
        : 1.0;
    recordPreviousGeometry();
    current->curRect.setWidth(ui->widthEdit->value() * factor);
    current->curRect.setHeight(ui->heightEdit->value());
    emit shapeChanged(true);
    connectOn();
}

void ItemShapeWidget::actualSize()
{
    if (!current)
        return;
    recordPreviousGeometry();
    current->actualFit();
    emit shapeChanged(true);
}

void ItemShapeWidget::fillFromCurrent()
{
    ui->posXEdit->setValue(current->curRect.x());
    ui->posYEdit->setValue(current->curRect.y());
    ui->rotateEdit->setValue(static_cast<int>(current->angle));
    ui->widthEdit->setValue(current->curRect.width());
    ui->heightEdit->setValue(current->curRect.height());
}

// The undo record of an edit takes the old geometry of every selected frame
// from its previous-geometry slots. Those of the frames the edit leaves alone
// may still hold the state before an earlier nudge or undo, so all of them are
// brought up to date, not only the bound frame's.
void ItemShapeWidget::recordPreviousGeometry()
{
    QList<GraphicsFlexibleFrame *> frames{current};
    if (QGraphicsScene *scene = current->scene()) {
        for (QGraphicsItem *item : scene->selectedItems())
            if (item->type() == kFlexibleFrameType && item != current)
                frames << static_cast<GraphicsFlexibleFrame *>(item);
    }
    for (GraphicsFlexibleFrame *frame : frames) {
        frame->passCurAngle();
        frame->passCurRect();
    }
}
