#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/pictureCache.h"
#include "graphics/sizeGrip.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "support/pixelDifference.h"
#include "support/simulatedPortList.h"

#include <QAbstractButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

// The canvas as the main window shows it: what the window has drawn on the
// screen, read back from the window's own pixels.
class TstMainDialogCanvas : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exeDir;
    QTemporaryDir dir;
    SimulatedPortList ports;
    std::unique_ptr<MainDialog> window;

    MainView *view() const { return window->findChild<MainView *>(); }
    MainScene *scene() const { return qobject_cast<MainScene *>(view()->scene()); }

    // The viewport as the window last put it on the screen, not painted anew.
    QImage shownViewport() const
    {
        QWidget *viewport = view()->viewport();
        const QPoint inWindow = viewport->mapTo(window.get(), QPoint(0, 0));
        return window->windowHandle()->screen()
            ->grabWindow(window->winId(), inWindow.x(), inWindow.y(), viewport->width(), viewport->height())
            .toImage();
    }

    // Pixels of the viewport on the screen that a fresh paint of it would not
    // show: what a repaint left behind.
    int staleSpots() const
    {
        return differingPixels(shownViewport(), view()->viewport()->grab().toImage());
    }

    // Pixels outside the work area that are not the view's background, in
    // the band the selection's handles reach.
    int marksAroundTheWorkArea() const
    {
        const QImage shot = shownViewport();
        const QColor background = view()->backgroundBrush().color();
        const QRect area = view()->mapFromScene(scene()->workArea->rect()).boundingRect();
        const QRect band = area.adjusted(-30, -30, 30, 30) & shot.rect();
        int marks = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                if (area.adjusted(-1, -1, 1, 1).contains(x, y))
                    continue;
                if (shot.pixelColor(x, y) != background)
                    ++marks;
            }
        }
        return marks;
    }

    // count drawings dropped on the canvas and laid out overlapping with
    // nothing selected, as a project opens.
    QList<ItemInfo *> dropOverlapping(const QString &name, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << ItemFixture::drawing(dir, name.arg(i), 30, 20);
        emit scene()->dropFiles(paths);
        const QList<ItemInfo *> items = DataManager::getInstance()->ImageItem();
        scene()->unselect();
        for (int i = 0; i < items.size(); ++i)
            CanvasFixture::place(items.at(i)->frame, QRectF(QPointF(20 + i % 8 * 12.5, 20 + i / 8 * 9.5), QSizeF(30, 20)));
        return items;
    }

private slots:
    void initTestCase()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        param->setLaserType(1);
        param->setNotifyUpgrade(false);
        MainDialog::setMachineLinkOptions(ports.options());
    }

    void init()
    {
        MainDialog::resetFinalized();
        SysParam::getInstance()->setCurrentProject(QString());
        DataManager::getInstance()->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QResizeEvent resize(window->size(), window->size());
        QCoreApplication::sendEvent(window.get(), &resize);
    }

    void cleanup()
    {
        DataManager::getInstance()->isSaved = true;
        window.reset();
    }

    // New Project leaves nothing of the old selection on the screen, also
    // where the handles of frames at the work area's corners reach beyond it,
    // and neither does a delete.
    void newProjectLeavesNoHandlesDrawn_data()
    {
        QTest::addColumn<QList<QRectF>>("frames");
        QTest::addColumn<QString>("how");
        const QRectF area(QPointF(0, 0), SysParam::getInstance()->getWorkArea());
        const QRectF corner(area.right() - 40, area.bottom() - 30, 40, 30);
        const QRectF origin(0, 0, 40, 30);
        QTest::newRow("frame in the far corner, Ctrl+N") << QList<QRectF>{corner} << "keys";
        QTest::newRow("frame at the origin, Ctrl+N") << QList<QRectF>{origin} << "keys";
        QTest::newRow("frames in both corners, menu") << QList<QRectF>{origin, corner} << "menu";
        // Any frame taken off the canvas, not only by a new project.
        QTest::newRow("frame in the far corner, Delete") << QList<QRectF>{corner} << "delete";
        QTest::newRow("frame partly off the work area, Delete")
            << QList<QRectF>{corner.translated(20, 15)} << "delete";
    }
    void newProjectLeavesNoHandlesDrawn()
    {
        QFETCH(QList<QRectF>, frames);
        QFETCH(QString, how);

        QStringList paths;
        for (int i = 0; i < frames.size(); ++i)
            paths << ItemFixture::drawing(dir, QStringLiteral("part%1.svg").arg(i), 40, 30);
        emit scene()->dropFiles(paths);
        const QList<ItemInfo *> items = DataManager::getInstance()->ImageItem();
        QCOMPARE(items.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            CanvasFixture::place(items.at(i)->frame, frames.at(i));
            QVERIFY(items.at(i)->frame->isSelected());
        }
        // The handles are on the screen beyond the work area's edges.
        QTRY_VERIFY(marksAroundTheWorkArea() > 0);

        DataManager::getInstance()->isSaved = true;
        if (how == QLatin1String("keys")) {
            view()->setFocus();
            QTest::keyClick(view()->viewport(), Qt::Key_N, Qt::ControlModifier);
        } else if (how == QLatin1String("delete")) {
            view()->setFocus();
            QTest::keyClick(view()->viewport(), Qt::Key_Delete);
        } else {
            window->onClickNewProject();
        }
        QVERIFY(DataManager::getInstance()->ImageItem().isEmpty());
        QTRY_COMPARE(marksAroundTheWorkArea(), 0);
    }

    // Undo of an import or a paste takes the frames off the canvas together
    // with their handles, also where they reach beyond the work area. Each
    // step, an arrow key or a button of the window, is shown before the next.
    void undoLeavesNoHandlesDrawn_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("import, Undo") << QStringList{"UndoButton"};
        QTest::newRow("import, Up twice, Undo") << QStringList{"Up", "Up", "UndoButton"};
        QTest::newRow("import, Up three times, Copy, Paste, Undo")
            << QStringList{"Up", "Up", "Up", "CopyButton", "PasteButton", "UndoButton"};
    }
    void undoLeavesNoHandlesDrawn()
    {
        QFETCH(QStringList, steps);
        // A window taller than the work area's shape, so that the view's
        // grey lies above the area, where the handles reach.
        window->resize(800, 900);
        QResizeEvent resize(window->size(), window->size());
        QCoreApplication::sendEvent(window.get(), &resize);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        view()->setFocus();
        QTest::keyClick(view()->viewport(), Qt::Key_N, Qt::ControlModifier);
        // At (2, 2): the rotate handle stands above the work area.
        emit scene()->dropFiles({ItemFixture::drawing(dir, QStringLiteral("p.svg"), 20, 10, {Qt::black}, 2, 2)});
        QCOMPARE(DataManager::getInstance()->ImageItem().size(), 1);
        QCOMPARE(DataManager::getInstance()->ImageItem().first()->frame->curRect, QRectF(2, 2, 20, 10));
        for (const QString &step : steps) {
            QTRY_VERIFY(marksAroundTheWorkArea() > 0);
            if (step == QLatin1String("Up")) {
                view()->setFocus();
                QTest::keyClick(view()->viewport(), Qt::Key_Up);
            } else {
                auto *button = window->findChild<QAbstractButton *>(step);
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        QTRY_COMPARE(staleSpots(), 0);
    }

    // Dragging everything selected, a few frames or so many that the views
    // repaint whole, leaves on the screen what a fresh paint shows after
    // every move and after the release.
    void wholeSelectionDragLeavesAFreshPicture_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1 frame") << 1;
        QTest::newRow("3 frames") << 3;
        QTest::newRow("40 frames") << 40;
    }
    void wholeSelectionDragLeavesAFreshPicture()
    {
        QFETCH(int, count);
        const QList<ItemInfo *> items = dropOverlapping(QStringLiteral("part%1.svg"), count);
        QCOMPARE(items.size(), count);
        view()->setFocus();
        QTest::keyClick(view()->viewport(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(scene()->selectedFlexFrame().size(), count);
        QTRY_COMPARE(staleSpots(), 0);

        const QPointF from = items.last()->frame->curRect.topLeft() + QPointF(4, 4);
        ViewMouse::press(view(), from);
        const QList<QPointF> steps{{3, 2}, {9, 5}, {-4, -3}, {-12, -8}, {6.5, 1.5}};
        for (const QPointF &step : steps) {
            ViewMouse::move(view(), from + step);
            QTRY_COMPARE(staleSpots(), 0);
        }
        ViewMouse::release(view(), from + steps.last());
        QTRY_COMPARE(staleSpots(), 0);
        // Moved by the last step, to within a pixel of the view.
        const QPointF moved = items.last()->frame->curRect.topLeft() - (from - QPointF(4, 4));
        QVERIFY2(qAbs(moved.x() - steps.last().x()) < 1 && qAbs(moved.y() - steps.last().y()) < 1,
                 qPrintable(QStringLiteral("moved by (%1, %2)").arg(moved.x()).arg(moved.y())));
        QCOMPARE(scene()->selectedFlexFrame().size(), count);
    }

    // A drag of many frames whose release never came (the mouse taken away
    // meanwhile) leaves nothing of their handles behind at the next nudge.
    void handlesOfALostDragFollowTheNextNudge()
    {
        const QList<ItemInfo *> items = dropOverlapping(QStringLiteral("lost%1.svg"), 40);
        QCOMPARE(items.size(), 40);
        view()->setFocus();
        QTest::keyClick(view()->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(staleSpots(), 0);

        const QPointF from = items.last()->frame->curRect.topLeft() + QPointF(4, 4);
        ViewMouse::press(view(), from);
        ViewMouse::move(view(), from + QPointF(3, 2));
        QTRY_COMPARE(staleSpots(), 0);
        QVERIFY(items.first()->frame->handlesAreLifted());
        QVERIFY(scene()->mouseGrabberItem());
        scene()->mouseGrabberItem()->ungrabMouse();

        QTest::keyClick(view()->viewport(), Qt::Key_Up);
        QTRY_COMPARE(staleSpots(), 0);
        ViewMouse::release(view(), from + QPointF(3, 2));
        QTRY_COMPARE(staleSpots(), 0);
    }

    // Every edit that moves, reshapes, deselects or removes selected
    // frames leaves on the screen what a fresh paint shows: with a few
    // frames selected, whose handles Qt keeps account of, and with many,
    // whose handles stay out of Qt's walk between gestures too.
    void editsOfManySelectedFramesLeaveAFreshPicture_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("edit");
        for (const int count : {3, 40}) {
            for (const char *edit : {"nudge", "resize", "rotate", "undo drag", "click beside", "ctrl-click",
                                     "delete", "new project"})
                QTest::newRow(qPrintable(QStringLiteral("%1 frames, %2").arg(count).arg(QLatin1String(edit))))
                    << count << QString::fromLatin1(edit);
        }
    }
    void editsOfManySelectedFramesLeaveAFreshPicture()
    {
        QFETCH(int, count);
        QFETCH(QString, edit);
        const QList<ItemInfo *> items = dropOverlapping(QStringLiteral("many%1.svg"), count);
        QCOMPARE(items.size(), count);
        view()->setFocus();
        QTest::keyClick(view()->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(staleSpots(), 0);
        GraphicsFlexibleFrame *last = items.last()->frame;
        QCOMPARE(last->handlesAreLifted(), count >= MainScene::ManyFrames);

        // A handle of the topmost frame, in scene millimetres.
        const auto handleAt = [last](int code) {
            for (const GraphicsFlexibleFrame::HandlePlace &place : last->handlePlaces()) {
                if (place.code == code)
                    return last->mapToScene(place.at);
            }
            return QPointF();
        };
        const QPointF placed = last->curRect.topLeft();
        const QPointF onFrame = placed + QPointF(4, 4);
        if (edit == QLatin1String("nudge")) {
            QTest::keyClick(view()->viewport(), Qt::Key_Up);
            QTest::keyClick(view()->viewport(), Qt::Key_Right, Qt::ControlModifier);
        } else if (edit == QLatin1String("resize")) {
            const QPointF corner = handleAt(SizeGrip::BottomRight);
            ViewMouse::drag(view(), corner, corner + QPointF(9, 6));
            QVERIFY(last->curRect.width() > 30.5);
        } else if (edit == QLatin1String("rotate")) {
            const QPointF top = handleAt(SizeGrip::Rotate);
            ViewMouse::drag(view(), top, top + QPointF(12, 3));
            QVERIFY(last->angle != 0.0);
        } else if (edit == QLatin1String("undo drag")) {
            ViewMouse::drag(view(), onFrame, onFrame + QPointF(7, 5));
            QTRY_COMPARE(staleSpots(), 0);
            auto *undo = window->findChild<QAbstractButton *>(QStringLiteral("UndoButton"));
            QVERIFY(undo);
            QTest::mouseClick(undo, Qt::LeftButton);
            QCOMPARE(last->curRect.topLeft(), placed);
        } else if (edit == QLatin1String("click beside")) {
            const QPointF beside = scene()->workArea->rect().bottomRight() - QPointF(10, 10);
            ViewMouse::press(view(), beside);
            ViewMouse::release(view(), beside);
            QVERIFY(scene()->selectedFlexFrame().isEmpty());
        } else if (edit == QLatin1String("ctrl-click")) {
            ViewMouse::press(view(), onFrame, 1, Qt::ControlModifier);
            ViewMouse::release(view(), onFrame, 1, Qt::ControlModifier);
            QVERIFY(!last->isSelected());
        } else if (edit == QLatin1String("delete")) {
            QTest::keyClick(view()->viewport(), Qt::Key_Delete);
            QCOMPARE(DataManager::getInstance()->ImageItem().size(), 0);
        } else {
            DataManager::getInstance()->isSaved = true;
            QTest::keyClick(view()->viewport(), Qt::Key_N, Qt::ControlModifier);
            QVERIFY(DataManager::getInstance()->ImageItem().isEmpty());
        }
        QTRY_COMPARE(staleSpots(), 0);
    }

    // Zoomed in, with everything selected or nothing, and scrolled after the
    // zoom, the canvas on the screen is what a fresh paint shows, once the
    // pictures are sharp at the new scale. The work area's dotted outline
    // then reaches beyond the view along its left and top edges.
    void zoomedSelectionIsShownWhole_data()
    {
        QTest::addColumn<int>("zooms");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("scrolls");
        QTest::newRow("zoom in once") << 1 << true << QStringList();
        QTest::newRow("zoom in 4 times") << 4 << true << QStringList();
        QTest::newRow("zoom in once, scroll down") << 1 << true << QStringList{"down"};
        QTest::newRow("zoom in 4 times, scroll down twice and right")
            << 4 << true << QStringList{"down", "down", "right"};
        QTest::newRow("nothing selected, zoom in 4 times") << 4 << false << QStringList();
        QTest::newRow("nothing selected, zoom in 4 times, scroll down") << 4 << false << QStringList{"down"};
    }
    void zoomedSelectionIsShownWhole()
    {
        QFETCH(int, zooms);
        QFETCH(bool, selected);
        QFETCH(QStringList, scrolls);
        const int count = 24;
        QCOMPARE(dropOverlapping(QStringLiteral("zoom%1.svg"), count).size(), count);
        view()->setFocus();
        if (selected)
            QTest::keyClick(view()->viewport(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(scene()->selectedFlexFrame().size(), selected ? count : 0);
        QTRY_COMPARE(PictureCache::sharpeningsUnderWay(), 0);
        QTRY_COMPARE(staleSpots(), 0);

        for (int i = 0; i < zooms; ++i)
            view()->zoomIn();
        QTRY_COMPARE(PictureCache::sharpeningsUnderWay(), 0);
        QTRY_COMPARE(staleSpots(), 0);
        // A click on a scroll bar's arrow moves the pixels shown by a step
        // and paints only the strip that comes into view.
        for (const QString &scroll : scrolls) {
            QScrollBar *bar = scroll == QLatin1String("down") ? view()->verticalScrollBar()
                                                              : view()->horizontalScrollBar();
            QVERIFY(bar->isVisible());
            const int before = bar->value();
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                             QStyle::SC_ScrollBarAddLine, bar);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
            QCOMPARE(bar->value(), before + bar->singleStep());
            QTRY_COMPARE(PictureCache::sharpeningsUnderWay(), 0);
            QTRY_COMPARE(staleSpots(), 0);
        }
    }

    // A project opened over another, of a few frames or of many, is shown as
    // a fresh paint shows it: the handles reaching beyond the work area's
    // corners included, and nothing left of the project before.
    void openedProjectIsShownWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("3 frames") << 3;
        QTest::newRow("40 frames") << 40;
    }
    void openedProjectIsShownWhole()
    {
        QFETCH(int, count);
        const QRectF area(QPointF(0, 0), SysParam::getInstance()->getWorkArea());
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << ItemFixture::drawing(dir, QStringLiteral("open%1.svg").arg(i), 30, 20);
        emit scene()->dropFiles(paths);
        const QList<ItemInfo *> items = DataManager::getInstance()->ImageItem();
        QCOMPARE(items.size(), count);
        for (int i = 0; i < count; ++i) {
            const QPointF place = i == 0 ? QPointF(0, 0)
                                  : i == 1 ? QPointF(area.right() - 30, area.bottom() - 20)
                                           : QPointF(40 + i % 8 * 12.5, 40 + i / 8 * 9.5);
            CanvasFixture::place(items.at(i)->frame, QRectF(place, QSizeF(30, 20)));
        }
        const QString project = dir.filePath(QStringLiteral("opened%1.vnp").arg(count));
        QCOMPARE(DataManager::getInstance()->saveProject(project), 0);

        // Another project on the canvas, its frames selected, in other places.
        DataManager::getInstance()->isSaved = true;
        window->onClickNewProject();
        emit scene()->dropFiles({ItemFixture::drawing(dir, QStringLiteral("before.svg"), 50, 40, {Qt::black},
                                                      area.right() - 50, 0)});
        QCOMPARE(DataManager::getInstance()->ImageItem().size(), 1);
        QTRY_COMPARE(staleSpots(), 0);

        DataManager::getInstance()->isSaved = true;
        emit scene()->dropFiles({project});
        QCOMPARE(DataManager::getInstance()->ImageItem().size(), count);
        QCOMPARE(scene()->selectedFlexFrame().size(), count);
        QTRY_COMPARE(staleSpots(), 0);
        QVERIFY(marksAroundTheWorkArea() > 0);
    }
};

QTEST_MAIN(TstMainDialogCanvas)
#include "tst_mainDialogCanvas.moc"
