#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/vectorImageItem.h"
#include "ui/graphicArea/handleMarks.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "support/pixelDifference.h"

#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

struct Handle
{
    QRectF placed;
    QPen pen;
    QBrush brush;
};

// A background with something on it, so that what a handle leaves
// uncovered shows.
QImage background(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::blue);
    return image;
}

// The handles as the painter draws rectangles, one by one, in an image
// with room around it, so that none of them is cut at an edge.
QImage drawnAsRectangles(const QList<Handle> &handles, const QSize &size, bool antialiased)
{
    constexpr int Room = 40;
    QImage image = background(size + QSize(2 * Room, 2 * Room));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.fillRect(image.rect(), Qt::white);
        painter.drawImage(Room, Room, background(size));
        painter.translate(Room, Room);
        for (const Handle &handle : handles) {
            painter.setPen(handle.pen);
            painter.setBrush(handle.brush);
            painter.drawRect(handle.placed);
        }
    }
    return image.copy(QRect(QPoint(Room, Room), size));
}

QImage drawnAsMarks(const QList<Handle> &handles, const QSize &size, bool antialiased)
{
    QImage image = background(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    HandleMarks marks(&painter);
    for (const Handle &handle : handles)
        marks.add(handle.placed, handle.pen, handle.brush);
    return image;
}

// Handles centred anywhere in area.
QList<Handle> scattered(int count, quint32 seed, const QRectF &area)
{
    QRandomGenerator random(seed);
    QList<Handle> handles;
    for (int i = 0; i < count; ++i) {
        const QPointF at(area.left() + random.bounded(area.width()), area.top() + random.bounded(area.height()));
        const bool filled = i % 9 == 8;
        handles.append({QRectF(at - QPointF(5, 5), QSizeF(10, 10)), QPen(),
                        filled ? QBrush(Qt::yellow) : QBrush()});
    }
    return handles;
}

// A widget that paints handles over its ground, as marks or as the
// painter's rectangles, within a clip of its own.
class HandlesWidget : public QWidget
{
public:
    HandlesWidget(const QList<Handle> &handles, bool asMarks, const QRegion &clip)
        : handles(handles)
        , asMarks(asMarks)
        , clip(clip)
    {
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, background(size()));
        if (!clip.isEmpty())
            painter.setClipRegion(clip);
        if (asMarks) {
            HandleMarks marks(&painter);
            for (const Handle &handle : handles)
                marks.add(handle.placed, handle.pen, handle.brush);
            return;
        }
        for (const Handle &handle : handles) {
            painter.setPen(handle.pen);
            painter.setBrush(handle.brush);
            painter.drawRect(handle.placed);
        }
    }

private:
    QList<Handle> handles;
    bool asMarks;
    QRegion clip;
};

} // namespace

Q_DECLARE_METATYPE(QList<Handle>)

// Handles of selected frames as the editing view draws them over the canvas:
// the same pixels as the painter's rectangles with the handles' pens and
// brushes, in the order given.
class TstHandleMarks : public QObject
{
    Q_OBJECT

private slots:
    void sameAsRectangles_data()
    {
        QTest::addColumn<QList<Handle>>("handles");
        QTest::addColumn<bool>("antialiased");
        const QPen red(Qt::red);
        const QBrush yellow(Qt::yellow);
        QTest::newRow("outline at whole pixels")
            << QList<Handle>{{QRectF(20, 30, 10, 10), QPen(), QBrush()}} << false;
        QTest::newRow("outline at fractions of a pixel")
            << QList<Handle>{{QRectF(20.5, 30.25, 10, 10), QPen(), QBrush()},
                             {QRectF(40.999, 30.001, 10, 10), QPen(), QBrush()},
                             {QRectF(60.0001, 29.9999, 10, 10), QPen(), QBrush()}}
            << false;
        QTest::newRow("filled over the outline before it, under the one after")
            << QList<Handle>{{QRectF(20.3, 20.6, 10, 10), QPen(), QBrush()},
                             {QRectF(24.7, 24.2, 10, 10), QPen(), yellow},
                             {QRectF(28.1, 27.9, 10, 10), QPen(), QBrush()}}
            << false;
        QTest::newRow("pens of another colour")
            << QList<Handle>{{QRectF(20.3, 20.6, 10, 10), red, QBrush()},
                             {QRectF(24.7, 24.2, 10, 10), QPen(), QBrush()},
                             {QRectF(28.1, 27.9, 10, 10), red, yellow}}
            << false;
        QTest::newRow("other sizes")
            << QList<Handle>{{QRectF(20.3, 20.6, 1.5, 3), QPen(), yellow},
                             {QRectF(40.7, 24.2, 2, 2), QPen(), yellow},
                             {QRectF(60.1, 27.9, 13.4, 6.2), QPen(), yellow}}
            << false;
        // Left to the painter.
        QTest::newRow("wide pen")
            << QList<Handle>{{QRectF(20.3, 20.6, 10, 10), QPen(Qt::black, 3), QBrush()},
                             {QRectF(24.7, 24.2, 10, 10), QPen(), yellow}}
            << false;
        QTest::newRow("dashed pen, patterned brush")
            << QList<Handle>{{QRectF(20.3, 20.6, 10, 10), QPen(Qt::DashLine), QBrush()},
                             {QRectF(24.7, 24.2, 10, 10), QPen(), QBrush(Qt::yellow, Qt::Dense4Pattern)}}
            << false;
        QTest::newRow("antialiased") << scattered(60, 7, QRectF(10, 10, 100, 60)) << true;
        // Where the painter's stroke is cut at the edge of what it paints
        // on, it leaves out a corner of the outline.
        QTest::newRow("a canvas of them, reaching past the edges")
            << scattered(900, 1, QRectF(-8, -8, 138, 98)) << false;
    }
    void sameAsRectangles()
    {
        QFETCH(QList<Handle>, handles);
        QFETCH(bool, antialiased);
        const QSize size(120, 80);
        QCOMPARE(differingPixels(drawnAsMarks(handles, size, antialiased),
                                 drawnAsRectangles(handles, size, antialiased)),
                 0);
    }

    // A widget painted into a window's pixels, as the view paints: moved
    // into them, within the part repainted and the painter's own clip.
    void withinWhatTheWidgetPaints_data()
    {
        QTest::addColumn<QRegion>("repainted");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<int>("format");
        const QRegion whole(0, 0, 120, 80);
        const QRegion twoParts = QRegion(5, 3, 50, 40) + QRegion(70, 35, 45, 40);
        QTest::newRow("whole") << whole << QRegion() << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("two parts repainted") << twoParts << QRegion() << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("clipped") << whole << QRegion(20, 10, 60, 50) << int(QImage::Format_RGB32);
        QTest::newRow("both") << twoParts << QRegion(20, 10, 60, 50) << int(QImage::Format_RGB32);
    }
    void withinWhatTheWidgetPaints()
    {
        QFETCH(QRegion, repainted);
        QFETCH(QRegion, clip);
        QFETCH(int, format);
        const QList<Handle> handles = scattered(400, 3, QRectF(-8, -8, 138, 98));
        const QPoint at(13, 7);
        const auto painted = [&](bool asMarks, const QRegion &part) {
            QImage window(160, 110, QImage::Format(format));
            window.fill(Qt::darkGreen);
            HandlesWidget widget(handles, asMarks, clip);
            widget.render(&window, at, part, QWidget::RenderFlags());
            return window;
        };
        // Where the painter's stroke is cut at the edge of the part
        // repainted, it may leave out a corner of the outline that a paint
        // of the whole has: the marks are those of the whole.
        const QImage whole = painted(false, QRegion(0, 0, 120, 80));
        // The part's corner is rendered at the point given.
        const QPoint origin = at - repainted.boundingRect().topLeft();
        QImage expected(whole.size(), whole.format());
        expected.fill(Qt::darkGreen);
        {
            QPainter painter(&expected);
            painter.setClipRegion(repainted.translated(origin));
            painter.drawImage(origin - at, whole);
        }
        QCOMPARE(differingPixels(painted(true, repainted), expected), 0);
    }

    // In the editing view, with a selected frame and an unselected one, at
    // several zooms and turns: the same picture as a plain view of the same
    // scene draws, whose handles paint themselves as rectangles.
    void editingViewDrawsWhatThePlainViewDraws_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("angle");
        QTest::newRow("1:1") << 1.0 << 0.0;
        QTest::newRow("zoomed in") << 2.37 << 0.0;
        QTest::newRow("zoomed out, turned") << 0.61 << 30.0;
        QTest::newRow("zoomed in, turned back") << 3.3 << -90.0;
        QTest::newRow("turned a little") << 1.43 << 12.5;
    }
    void editingViewDrawsWhatThePlainViewDraws()
    {
        QFETCH(double, zoom);
        QFETCH(double, angle);
        QTemporaryDir dir;
        Canvas canvas;
        const QList<ItemInfo *> items = canvas.import(
            {ItemFixture::drawing(dir, "selected.svg", 30, 20), ItemFixture::drawing(dir, "other.svg", 20, 20)});
        QCOMPARE(items.size(), 2);
        CanvasFixture::place(items.at(0)->frame, QRectF(20.3, 30.6, 45, 17.5), angle);
        CanvasFixture::place(items.at(1)->frame, QRectF(110, 20, 20, 20));
        canvas.select({items.at(0)->frame});
        QVERIFY(!items.at(1)->frame->isSelected());

        // Pictures drawn at the paint in both views, as the plain view draws
        // them: what is compared here is the handles and outlines.
        canvas.view->viewport()->setProperty(VectorImageItem::SharpensLaterProperty, false);
        QGraphicsView plain(canvas.scene);
        plain.setBackgroundBrush(canvas.view->backgroundBrush());
        const QList<QGraphicsView *> views{canvas.view, &plain};
        // Scroll bars that come and go would give the views viewports of
        // different sizes.
        for (QGraphicsView *view : views) {
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            view->resize(500, 380);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        QTRY_COMPARE(plain.viewport()->size(), canvas.view->viewport()->size());
        for (QGraphicsView *view : views) {
            view->setTransform(QTransform::fromScale(zoom, zoom));
            view->centerOn(QPointF(45, 40));
        }
        // The editing view paints first: its first paint at this scale and
        // turn strokes the outline, the paints after it fill the pixels that
        // stroke covered.
        const auto editing = [&] {
            return canvas.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto shown = [&] { return plain.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const QImage stroked = editing();
        QCOMPARE(differingPixels(stroked, shown()), 0);
        QCOMPARE(differingPixels(editing(), shown()), 0);
    }
};

QTEST_MAIN(TstHandleMarks)
#include "tst_handleMarks.moc"
