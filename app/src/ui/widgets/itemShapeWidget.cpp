#include "ui/widgets/itemShapeWidget.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "ui/graphicArea/mainScene.h"

#include "ui_itemShapeWidget.h"

#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFlexibleFrameType = GraphicsFlexibleFrame::Type;

// The smallest side a frame keeps, as the canvas drags keep it.
constexpr double kSmallestSide = 0.01;

// The factor that keeps the aspect ratio when one side goes from `from` to
// `to`; a side of zero has no ratio to keep.
double aspectFactor(double to, double from)
{
    return from == 0.0 ? 1.0 : to / from;
}

// The rotation box shows whole degrees, truncated toward zero. A project may
// hold any double, and converting one beyond int's range is undefined, so the
// angle is brought into the box's range first.
int shownRotation(double angle, const QSpinBox *box)
{
    if (std::isnan(angle))
        return 0;
    const double inRange = std::clamp(angle, double(box->minimum()), double(box->maximum()));
    return static_cast<int>(std::trunc(inRange));
}

// A range that also holds value, so that a box never changes a value it was
// only asked to show. The box is left alone when its range stays, since every
// new range also resizes the box and lays the bar out again.
void setRangeHolding(QDoubleSpinBox *box, double low, double high, double value)
{
    const auto shown = [box](double number) {
        return QString::number(number, 'f', box->decimals()).toDouble();
    };
    const double minimum = shown(std::min(low, value));
    const double maximum = shown(std::max(high, value));
    if (box->minimum() != minimum || box->maximum() != maximum)
        box->setRange(minimum, maximum);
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
    // Nothing bound can collapse, and the empty bar shows zeros.
    ui->widthEdit->setMinimum(0.0);
    ui->heightEdit->setMinimum(0.0);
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
    const double x = positionX();
    const double y = positionY();
    const double angle = rotation();
    recordPreviousGeometry();
    current->curRect.moveLeft(x);
    current->curRect.moveTop(y);
    current->angle = angle;
    emit shapeChanged(true);
    connectOn();
}

void ItemShapeWidget::updateShapeWidth()
{
    if (!current)
        return;
    connectOff();
    const double width = shapeWidth();
    const double factor = ui->aspectLockButton->isChecked() ? aspectFactor(width, current->curRect.width()) : 1.0;
    const double height = shapeHeight() * factor;
    recordPreviousGeometry();
    resizeCurrent(width, height);
    emit shapeChanged(true);
    connectOn();
}

void ItemShapeWidget::updateShapeHeight()
{
    if (!current)
        return;
    connectOff();
    const double height = shapeHeight();
    const double factor = ui->aspectLockButton->isChecked() ? aspectFactor(height, current->curRect.height()) : 1.0;
    const double width = shapeWidth() * factor;
    recordPreviousGeometry();
    resizeCurrent(width, height);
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

// The top-left corner stays. A size below the smallest side goes through the
// frame's own corner setter, which keeps that side as a canvas drag does: a
// locked edit down to the smallest width scales the other side with it
// instead of collapsing it. Any other size is written as it is, since the
// corner's coordinates would round the sides the user left alone; and sizes
// the user left alone altogether are no new size, so a frame that already has
// a side below the smallest (a project may hold one) keeps it.
void ItemShapeWidget::resizeCurrent(double width, double height)
{
    QRectF &rect = current->curRect;
    if (width == rect.width() && height == rect.height())
        return;
    if (width >= kSmallestSide && height >= kSmallestSide)
        rect.setSize(QSizeF(width, height));
    else
        current->setBottomRight(rect.topLeft() + QPointF(width, height));
}

void ItemShapeWidget::fillFromCurrent()
{
    fitRangesToWorkArea();
    ui->posXEdit->setValue(current->curRect.x());
    ui->posYEdit->setValue(current->curRect.y());
    ui->rotateEdit->setValue(shownRotation(current->angle, ui->rotateEdit));
    ui->widthEdit->setValue(current->curRect.width());
    ui->heightEdit->setValue(current->curRect.height());
    shown = Shown{ui->posXEdit->value(), ui->posYEdit->value(), ui->widthEdit->value(),
                  ui->heightEdit->value(), ui->rotateEdit->value()};
}

// The value an edit writes for each box: the box's own where the user changed
// what it showed, else the frame's exact value.
double ItemShapeWidget::positionX() const
{
    const double typed = ui->posXEdit->value();
    return typed == shown.x ? current->curRect.x() : typed;
}

double ItemShapeWidget::positionY() const
{
    const double typed = ui->posYEdit->value();
    return typed == shown.y ? current->curRect.y() : typed;
}

double ItemShapeWidget::shapeWidth() const
{
    const double typed = ui->widthEdit->value();
    return typed == shown.width ? current->curRect.width() : typed;
}

double ItemShapeWidget::shapeHeight() const
{
    const double typed = ui->heightEdit->value();
    return typed == shown.height ? current->curRect.height() : typed;
}

double ItemShapeWidget::rotation() const
{
    const int typed = ui->rotateEdit->value();
    return typed == shown.rotation ? current->angle : typed;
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

// The work area is the canvas's. The largest side an item can have there and
// still lie in it, turned, is the area's diagonal; positions reach from where
// an item of that size still touches the area to the area's far edges. A frame
// on no canvas, or on one whose area is not set yet, keeps the ranges the boxes
// have. Each box also holds the
// frame's present value, so that editing one box never moves or resizes the
// frame along another.
void ItemShapeWidget::fitRangesToWorkArea()
{
    QRectF reachable(QPointF(ui->posXEdit->minimum(), ui->posYEdit->minimum()),
                     QPointF(ui->posXEdit->maximum(), ui->posYEdit->maximum()));
    double largestSide = std::max(ui->widthEdit->maximum(), ui->heightEdit->maximum());
    auto *canvas = qobject_cast<MainScene *>(current->scene());
    const QRectF area = canvas ? canvas->workArea->rect() : QRectF();
    if (!area.isEmpty()) {
        largestSide = std::ceil(std::hypot(area.width(), area.height()));
        reachable = QRectF(QPointF(area.left() - largestSide, area.top() - largestSide), area.bottomRight());
    }
    const QRectF &rect = current->curRect;
    setRangeHolding(ui->posXEdit, reachable.left(), reachable.right(), rect.x());
    setRangeHolding(ui->posYEdit, reachable.top(), reachable.bottom(), rect.y());
    setRangeHolding(ui->widthEdit, kSmallestSide, largestSide, rect.width());
    setRangeHolding(ui->heightEdit, kSmallestSide, largestSide, rect.height());
}
