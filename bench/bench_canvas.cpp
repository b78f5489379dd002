// The canvas with a thousand items, drawings and pictures mixed, shown in the
// editing view at the size the window gives it: one mouse move of a drag, a
// full repaint, a zoom step and a pan step, each timed with the paint it
// causes.
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/widgets/itemShapeWidget.h"

#include "support/canvasFixture.h"
#include "support/itemFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A thousand items of 30 by 24 mm on a 15 mm pitch: each overlaps its
// neighbours, as parts nested for one sheet do; every fifth drawing is
// turned (pictures cannot be).
constexpr int ItemCount = 1000;
constexpr int Columns = 40;
constexpr double Pitch = 15.0;
constexpr double ItemSide = 30.0;
constexpr double TurnedAngle = 30.0;

// A drawing as a user imports one: a few hundred segments in two colours.
QByteArray rosette(int seed)
{
    QString paths;
    const QStringList colours = {QStringLiteral("#000000"), QStringLiteral("#ff0000")};
    for (int c = 0; c < colours.size(); ++c) {
        QString d;
        const int petals = 3 + (seed + c) % 5;
        for (int i = 0; i <= 240; ++i) {
            const double t = i * 2 * M_PI / 240;
            const double r = 40 + 35 * std::cos(petals * t) - 8 * c;
            d += QStringLiteral("%1%2 %3 ")
                     .arg(i == 0 ? QStringLiteral("M") : QStringLiteral("L"))
                     .arg(50 + r * std::cos(t), 0, 'f', 2)
                     .arg(50 + r * std::sin(t), 0, 'f', 2);
        }
        paths += QStringLiteral("<path d=\"%1Z\" fill=\"none\" stroke=\"%2\" stroke-width=\"0.5\"/>")
                     .arg(d, colours.at(c));
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                          "height=\"100mm\" viewBox=\"0 0 100 100\">%1</svg>")
        .arg(paths)
        .toUtf8();
}

// A picture with shading, so that it is drawn through the picture path.
QImage shading(int seed)
{
    QImage image(240, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 180);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromHsv(seed * 37 % 360, 120, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QRect(30, 20, 180, 140));
    return image;
}

// The canvas the window shows: the real scene and editing view, the shape
// editor wired to the scene as the window wires it, a thousand imported
// items laid out over the work area, drawn once so that every cache is warm.
class BusyCanvas
{
public:
    BusyCanvas()
    {
        QStringList paths;
        for (int i = 0; i < ItemCount; ++i) {
            const QString name = QStringLiteral("item%1").arg(i);
            if (i % 2 == 0)
                paths << ItemFixture::text(dir, name + ".svg", rosette(i));
            else if (shading(i).save(dir.filePath(name + ".png")))
                paths << dir.filePath(name + ".png");
        }
        canvas.view->resize(1600, 1000);
        QObject::connect(canvas.scene, SIGNAL(selectionChanged(QGraphicsItem *)), &editor,
                         SLOT(selectChange(QGraphicsItem *)));
        QObject::connect(canvas.scene, SIGNAL(changed(QList<QRectF>)), &editor, SLOT(updateEdit()));

        items = canvas.import(paths);
        QRandomGenerator random(11);
        for (int i = 0; i < items.size(); ++i) {
            const QPointF at(5 + (i % Columns) * Pitch + random.bounded(3.0),
                             5 + (i / Columns) * Pitch + random.bounded(3.0));
            CanvasFixture::place(items.at(i)->frame, QRectF(at, QSizeF(ItemSide, ItemSide * 0.8)),
                                 i % 10 == 4 ? TurnedAngle : 0.0);
        }
        canvas.scene->unselect();
        canvas.view->actualSize();
        settle();
    }

    // Lets the scene hand its changes to the view and the view paint them.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Viewport paints since the last call.
    int takePaints()
    {
        const int painted = paints.count;
        paints.count = 0;
        return painted;
    }

    QTemporaryDir dir;
    Canvas canvas;
    ItemShapeWidget editor;
    QList<ItemInfo *> items;

    struct PaintCounter : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
        int count = 0;
    } paints;
};

// Built by the first benchmark that needs it, destroyed before the
// application.
std::unique_ptr<BusyCanvas> sharedCanvas;

BusyCanvas &busyCanvas()
{
    if (!sharedCanvas) {
        sharedCanvas = std::make_unique<BusyCanvas>();
        sharedCanvas->canvas.view->viewport()->installEventFilter(&sharedCanvas->paints);
    }
    return *sharedCanvas;
}

void reportPaints(benchmark::State &state, BusyCanvas &canvas)
{
    state.counters["paints"] = benchmark::Counter(canvas.takePaints(), benchmark::Counter::kAvgIterations);
    if (!state.error_occurred() && state.counters["paints"] < 1.0)
        state.SkipWithError("the view did not paint");
}

// One drawing in the middle of the canvas, upright (0) or turned (1), is
// pressed and dragged to and fro; each iteration is one mouse move and the
// paint it brings.
void BM_CanvasDragMove(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    const int index = ItemCount / 2 + Columns / 2 + (state.range(0) ? 4 : 0);
    GraphicsFlexibleFrame *frame = canvas.items.at(index)->frame;
    canvas.canvas.select({frame});
    canvas.settle();
    // Near its top-left corner, where no later item lies over it.
    const QPointF grip = frame->mapToScene(QPointF(frame->baseRect.width() * 0.2,
                                                   frame->baseRect.height() * 0.25));
    ViewMouse::press(view, grip);
    canvas.settle();
    if (canvas.canvas.scene->selectedFlexFrame() != QList<GraphicsFlexibleFrame *>{frame}) {
        state.SkipWithError("the press did not take the drawing");
        ViewMouse::release(view, grip);
        return;
    }
    canvas.takePaints();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 4.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
        ViewMouse::move(view, grip + QPointF(dx, dx / 2));
        canvas.settle();
    }
    reportPaints(state, canvas);
    // Back where it was, for the next run of this benchmark.
    ViewMouse::move(view, grip);
    ViewMouse::release(view, grip);
    canvas.canvas.scene->unselect();
    canvas.settle();
}
BENCHMARK(BM_CanvasDragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole view painted again with nothing changed (an expose).
void BM_CanvasRepaint(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    canvas.canvas.view->actualSize();
    canvas.settle();
    canvas.takePaints();
    for (auto _ : state)
        canvas.canvas.view->viewport()->repaint();
    reportPaints(state, canvas);
}
BENCHMARK(BM_CanvasRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One zoom button step, in and out in turn, with the paint at the new scale.
void BM_CanvasZoomStep(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    canvas.settle();
    canvas.takePaints();
    bool in = true;
    for (auto _ : state) {
        if (in)
            view->zoomIn();
        else
            view->zoomOut();
        in = !in;
        canvas.settle();
    }
    reportPaints(state, canvas);
    view->actualSize();
    canvas.settle();
}
BENCHMARK(BM_CanvasZoomStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zoomed in two steps, the view scrolled to and fro by a tenth of its width.
void BM_CanvasPanStep(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    view->zoomIn();
    view->zoomIn();
    canvas.settle();
    QScrollBar *bar = view->horizontalScrollBar();
    const int stride = qMax(1, view->viewport()->width() / 10);
    if (bar->maximum() < 4 * stride) {
        state.SkipWithError("the zoomed view does not scroll");
        return;
    }
    canvas.takePaints();
    int step = 0;
    for (auto _ : state) {
        ++step;
        bar->setValue(stride * ((step % 8) < 4 ? step % 4 : 4 - step % 4));
        canvas.settle();
    }
    reportPaints(state, canvas);
    view->actualSize();
    canvas.settle();
}
BENCHMARK(BM_CanvasPanStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sharedCanvas.reset();
    return 0;
}
