/*
 * Checks that the G-code built for a moved selection equals the G-code made from copies of the
 * parsers at the same place. For each data row, init puts two drawings and two pictures on a new
 * canvas and selects them. The test drags them with simulated mouse events, builds the job through
 * DataManager and compares it with freshJob. Two undos must then lead back through the earlier
 * jobs, so the builds have to run in the order written.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"
#include "ui/command/commandManager.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include "support/canvasFixture.h"
#include "support/connectWarningGuard.h"
#include "support/itemFixture.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Outlines with curves in two colours and a filled shape that is hatched.
const QByteArray DrawingText
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\">"
      "<circle cx=\"20\" cy=\"20\" r=\"15\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.5\"/>"
      "<path d=\"M35 5 C 50 0, 60 20, 45 35 Q 40 40, 35 30 Z\" fill=\"none\" stroke=\"#ff0000\" "
      "stroke-width=\"0.5\"/>"
      "<rect x=\"8\" y=\"25\" width=\"20\" height=\"10\" fill=\"#000000\"/>"
      "</svg>";

// Shading that dithers into burn rows, with bands of blank rows between
// them, rows longer than one data line and a blank last row.
QString shadedPicture(const QTemporaryDir &dir)
{
    // Rows 0 to 2, 23 to 29, 31 to 39 and 65 to 69 stay white; row 30 is a single black row.
    QImage image(131, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 131, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, QColor(230, 230, 230));
    painter.fillRect(QRect(0, 3, 131, 20), gradient);
    painter.fillRect(QRect(10, 30, 100, 1), Qt::black);
    painter.fillRect(QRect(40, 40, 60, 25), gradient);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("shaded.png"));
    return image.save(path) ? path : QString();
}

// The item's G-code as a parser that has never written any gives it.
QStringList freshGcode(const ItemInfo *item)
{
    // toGcode runs on a temporary copy, not on the item's own parser. What is not an ImgParser is
    // cast to SvgParser unchecked, so a third kind of parser would need its own branch.
    std::unique_ptr<ParserCore> fresh;
    if (auto *raster = dynamic_cast<ImgParser *>(item->parser))
        fresh = std::make_unique<ImgParser>(*raster);
    else
        fresh = std::make_unique<SvgParser>(*static_cast<SvgParser *>(item->parser));
    const GraphicsFlexibleFrame *frame = item->frame;
    return fresh->toGcode(frame->transformParam0(), frame->transformParam1(), frame->transformParam2(),
                          frame->transformParam3(), frame->transformParam4(), frame->transformParam5(),
                          item->params);
}

QList<QStringList> freshJob(const QList<ItemInfo *> &items)
{
    QList<QStringList> job;
    for (const ItemInfo *item : items)
        job.append(freshGcode(item));
    return job;
}

QList<QStringList> builtJob(const QList<ItemInfo *> &items)
{
    // createJobText leaves its result in the items' gcode. The lists returned are copies, so a job
    // kept from earlier does not change with the next build.
    DataManager::getInstance()->createJobText();
    QList<QStringList> job;
    for (const ItemInfo *item : items)
        job.append(item->gcode);
    return job;
}

} // namespace

// Moving the whole selection rewrites every item's G-code; what it writes is
// what a fresh build writes at the new place, piece for piece.
class TstWholeSelectionJob : public QObject
{
    Q_OBJECT

private:
    ConnectWarningGuard guard;
    QTemporaryDir dir;
    std::unique_ptr<Canvas> canvas;
    QList<ItemInfo *> items;

private slots:
    void init()
    {
        canvas = std::make_unique<Canvas>();
        const QString drawing = ItemFixture::text(dir, QStringLiteral("drawing.svg"), DrawingText);
        const QString picture = shadedPicture(dir);
        QVERIFY(!drawing.isEmpty() && !picture.isEmpty());
        // The same file twice gives two items from one source. Later lines count on the import
        // order: drawings at 0 and 1, pictures at 2 and 3.
        items = canvas->import({drawing, drawing, picture, picture});
        QCOMPARE(items.size(), 4);
        QVERIFY(!items.at(0)->isRaster() && items.at(2)->isRaster());
        CanvasFixture::place(items.at(0)->frame, QRectF(20, 20, 60, 40));
        CanvasFixture::place(items.at(1)->frame, QRectF(120, 20, 50, 50), 30.0);
        // Sized at 90 pixels to the inch: 131 pixels come to 36.97 mm, 70 to 19.76 mm.
        CanvasFixture::place(items.at(2)->frame, QRectF(20, 150, 131 * 25.4 / 90, 70 * 25.4 / 90));
        // Drawn smaller than its pixels: another pitch.
        CanvasFixture::place(items.at(3)->frame, QRectF(150, 150, 30, 16));
        canvas->scene->allSelect();
    }

    void cleanup()
    {
        // Works on the canvas, so it comes before the reset; the pointers to the items are dropped
        // last.
        canvas->clearProject();
        canvas.reset();
        items.clear();
    }

    void movedSelectionWritesWhatAFreshBuildWrites_data()
    {
        QTest::addColumn<int>("passes");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("one pass, right and down") << 1 << QPointF(37, 23);
        QTest::newRow("two passes, left and up") << 2 << QPointF(-13, -9);
        QTest::newRow("one pass, sideways only") << 1 << QPointF(41, 0);
    }

    void movedSelectionWritesWhatAFreshBuildWrites()
    {
        QFETCH(int, passes);
        QFETCH(QPointF, offset);
        for (ItemInfo *item : items) {
            for (ParamData *row : item->params)
                row->processTimes = passes;
        }
        const QList<QStringList> before = builtJob(items);
        // Agreement before the drag ties a later difference to the move.
        QCOMPARE(before, freshJob(items));

        // Pressed on the first picture, clear of every handle.
        const QPointF from = items.at(2)->frame->curRect.center();
        const QRectF placed = items.at(0)->frame->curRect;
        ViewMouse::drag(canvas->view, from, from + offset);
        QCOMPARE(canvas->scene->selectedFlexFrame().size(), items.size());
        QCOMPARE(items.at(0)->frame->curRect, placed.translated(offset));
        const QList<QStringList> moved = builtJob(items);
        QCOMPARE(moved, freshJob(items));
        // Equal jobs alone would not show that the move reached the G-code, so every item's must
        // differ from before.
        for (int i = 0; i < items.size(); ++i)
            QVERIFY2(moved.at(i) != before.at(i), qPrintable(items.at(i)->formalName()));

        // And again from there, then both taken back.
        ViewMouse::drag(canvas->view, from + offset, from + offset * 0.5 + QPointF(3, 2));
        QCOMPARE(builtJob(items), freshJob(items));
        // Each drag is one undo step: the first undo returns to the job after the first drag, the
        // second to the job at the start.
        canvas->manager->undo();
        QCOMPARE(builtJob(items), moved);
        canvas->manager->undo();
        QCOMPARE(builtJob(items), before);
    }
};

QTEST_MAIN(TstWholeSelectionJob)
#include "tst_wholeSelectionJob.moc"
