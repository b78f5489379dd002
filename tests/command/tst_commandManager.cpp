/*
 * Drives the editing commands of a canvas, by calls to their manager and by mouse and key events,
 * and checks what undo and redo leave behind. Each test gets a new Canvas from init() and loses it
 * in cleanup(), while the DataManager singleton and the temporary folder are shared by the tests.
 * The helpers build a project with addDrawing(), change it with edit(), nudge() and step(), and
 * read it back as a Snapshot or by comparing stored geometry with what the scene draws. Many tests
 * also count history records, since an action has to leave one record, or none when it changes
 * nothing.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "ui/command/commandManager.h"
#include "ui/command/deleteCommand.h"
#include "ui/command/pasteCommand.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include "support/canvasFixture.h"
#include "support/connectWarningGuard.h"
#include "support/itemFixture.h"
#include "support/modalDriver.h"

#include <QFileDialog>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// What a test can see of the project: every item's formal name with its place,
// whether it is on the canvas, and the current group's members.
struct Snapshot
{
    // Sorted by formal name, so the order of the project list plays no part in a comparison. Two
    // items with the same name would fall into one entry; sharedName() is the check for that.
    QMap<QString, QString> items;
    // The members' names in the group's own order, then one last entry with the geometry of the
    // group frame. Empty when no group is current.
    QStringList group;

    bool operator==(const Snapshot &other) const
    {
        return items == other.items && group == other.group;
    }
};

// Rounds to a thousandth, so that floating-point noise from an undo does not count as a change:
// 110.00004 becomes 110. A frame at 100,100 of 20 by 10 reads "100 100 20x10 0deg", with " off
// canvas" behind it when it is in no scene.
QString shapeText(const GraphicsFlexibleFrame *frame)
{
    const QRectF r = frame->curRect;
    auto n = [](double v) { return QString::number(qRound(v * 1000) / 1000.0); };
    return QStringLiteral("%1 %2 %3x%4 %5deg%6")
        .arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()), n(frame->angle))
        .arg(frame->scene() ? QString() : QStringLiteral(" off canvas"));
}

// Takes the items from the DataManager but the group from the scene, so a command that updates
// only one of the two shows up as a difference. Each item needs a frame, as shapeText() reads
// through the pointer.
Snapshot snapshot(MainScene *scene)
{
    Snapshot s;
    for (ItemInfo *item : DataManager::getInstance()->ImageItem())
        s.items.insert(item->formalName(), shapeText(item->frame));
    if (scene->currentGroup) {
        for (GraphicsFlexibleFrame *member : scene->currentGroup->members)
            s.group.append(member->itemInfo->formalName());
        // Without this entry a moved group frame would go unnoticed wherever the member names stay
        // the same.
        s.group.append(QStringLiteral("frame ") + shapeText(scene->currentGroup->groupFrame));
    }
    return s;
}

// How far, in millimetres, a frame is drawn from where its stored geometry
// puts it: the native rectangle scaled onto curRect, then turned by angle
// about the centre of curRect. The same placement goes into the job and the
// project file.
double strayFromGeometry(const GraphicsFlexibleFrame *frame)
{
    const QRectF native = frame->baseRect;
    const QRectF r = frame->curRect;
    const QPointF c = r.center();
    // In a product Qt applies the left factor first, but in a chain of calls the last call first.
    // A point is therefore scaled onto curRect, shifted so that the centre lies at the origin,
    // turned, and shifted back. With a native size of 40 by 20 and curRect at 100,100 of 20 by 10,
    // the corner 40,20 lands on 120,110 before the turn. The native width and height are divisors
    // and must not be zero.
    const QTransform stored
        = QTransform(r.width() / native.width(), 0, 0, r.height() / native.height(), r.x(), r.y())
          * QTransform().translate(c.x(), c.y()).rotate(frame->angle).translate(-c.x(), -c.y());
    const QTransform drawn = frame->sceneTransform();
    // Both placements are affine, so the distance between them is largest at a corner; the four
    // corners are enough to bound the whole frame.
    double worst = 0;
    for (const QPointF &corner : {native.topLeft(), native.topRight(), native.bottomLeft(), native.bottomRight()})
        worst = qMax(worst, QLineF(stored.map(corner), drawn.map(corner)).length());
    return worst;
}

// The first frame on the canvas drawn away from its stored geometry, as a
// text, or an empty text.
QString strayFrame(MainScene *scene)
{
    // The list without a region also holds hidden frames, which are checked like the others. The
    // type test has to come before the static_cast, since the scene may hold items of other
    // classes.
    for (QGraphicsItem *item : scene->items()) {
        if (item->type() != GraphicsFlexibleFrame::Type)
            continue;
        const auto *frame = static_cast<const GraphicsFlexibleFrame *>(item);
        const double stray = strayFromGeometry(frame);
        // The margin only absorbs rounding in the matrix products. A real slip is far larger: a
        // frame turned by 30 degrees about a point 1 mm off its centre is drawn about 0.52 mm
        // away.
        if (stray > 1e-6) {
            return QStringLiteral("%1 drawn %2 mm from %3")
                .arg(frame->itemInfo ? frame->itemInfo->formalName() : QStringLiteral("group frame"))
                .arg(stray)
                .arg(shapeText(frame));
        }
    }
    return QString();
}

QString describe(const Snapshot &s)
{
    QStringList lines;
    for (auto it = s.items.constBegin(); it != s.items.constEnd(); ++it)
        lines.append(it.key() + ": " + it.value());
    if (!s.group.isEmpty())
        lines.append("group: " + s.group.join(", "));
    return lines.join("; ");
}

} // namespace

// A macro and not a function, because a failing QVERIFY2 returns from the function it stands in:
// here that ends the test itself. The arguments are expanded more than once, so a snapshot() call
// passed in runs again for the message and must not change anything.
#define COMPARE_SNAPSHOT(actual, expected, step)                                              \
    QVERIFY2((actual) == (expected), qPrintable(QString(step) + "\n  actual:   "            \
                                                + describe(actual) + "\n  expected: "        \
                                                + describe(expected)))

// The undo history: every kind of record, undone and redone step by step.
class TstCommandManager : public QObject
{
    Q_OBJECT

private:
    // A member, so that it is there before init() builds the first canvas and still there after
    // the last one is gone. cleanup() reads the warnings after each test.
    ConnectWarningGuard guard;
    // Shared by all tests of the run, so the same drawing name in two tests means the same path.
    QTemporaryDir dir;
    // Owned here and replaced for each test; frame and item pointers taken from it must not be
    // kept beyond the test.
    Canvas *canvas = nullptr;
    // The singleton, not owned. It outlives each canvas, and the tests count its items from zero,
    // so one canvas has to leave it empty for the next.
    DataManager *store = nullptr;

    QString drawing(const QString &name, double width = 20, double height = 10)
    {
        return ItemFixture::drawing(dir, name, width, height);
    }

    // The import makes one history record and the placing adds none: the row "nothing left to
    // undo" of savedOnlyAtTheSavedPosition() depends on that. Returns null unless exactly one item
    // came in.
    GraphicsFlexibleFrame *addDrawing(const QString &name, const QRectF &rect)
    {
        const QList<ItemInfo *> items = canvas->import({drawing(name, rect.width(), rect.height())});
        if (items.size() != 1)
            return nullptr;
        CanvasFixture::place(items.first()->frame, rect);
        return items.first()->frame;
    }

    // An edit as the editor bar makes it: the frame's geometry written
    // directly, then a head record.
    void edit(GraphicsFlexibleFrame *frame, const QRectF &rect, double angle = 0.0,
              bool selectOnly = true)
    {
        // With selectOnly false the selection stays as it is, so the record can cover frames that
        // were not edited; untouchedFramesStayPut() uses this.
        if (selectOnly)
            canvas->select({frame});
        // Both calls have to come before the writes, while curRect and angle still hold the
        // geometry that an undo must return to.
        frame->passCurAngle();
        frame->passCurRect();
        frame->curRect = rect;
        frame->angle = angle;
        // Called with true, consecutive edits of the same frame do not merge:
        // historyKeepsTwentyRecords() makes 21 in a row and can undo them one at a time.
        canvas->manager->shapeChangeCommand(true);
    }

    // The frames a user can click: every visible frame, the group's included,
    // bottom first. (Without an index, the scene's list of all its items is in
    // address order, which differs from run to run.)
    QList<GraphicsFlexibleFrame *> clickableFrames() const
    {
        // The order matters beyond stacking: the random walk picks frames by their index in this
        // list, so a seed repeats the same walk only if the list comes out the same in each run.
        QList<GraphicsFlexibleFrame *> frames;
        const QRectF everywhere(-1e6, -1e6, 2e6, 2e6);
        for (QGraphicsItem *item : canvas->scene->items(everywhere, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
            if (item->type() == GraphicsFlexibleFrame::Type && item->isVisible())
                frames.append(static_cast<GraphicsFlexibleFrame *>(item));
        }
        return frames;
    }

    // The frame of the item with this formal name, or the current group's
    // frame for "group"; null when there is none.
    GraphicsFlexibleFrame *frameNamed(const QString &name) const
    {
        // "group" is a reserved word here; it cannot clash with an item of these tests, whose
        // names end in a file suffix.
        if (name != "group")
            return canvas->frame(name);
        return canvas->scene->currentGroup ? canvas->scene->currentGroup->groupFrame : nullptr;
    }

    // A press and release on the frame without a move, where the user sees it.
    void click(GraphicsFlexibleFrame *frame)
    {
        // The centre of curRect is also the centre of the turn, so the point lies on the frame at
        // any angle.
        const QPointF at = frame->curRect.center();
        ViewMouse::press(canvas->view, at);
        ViewMouse::release(canvas->view, at);
    }

    // Goes through the view's own key handling, where edit() writes the geometry itself. It leaves
    // the history alone: in redoTurnsAboutTheStoredCentre() the undone record can still be redone
    // after a nudge.
    void nudge(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        canvas->view->setFocus();
        QTest::keyClick(canvas->view, key, modifiers);
    }

    // One user step: "import NAME", "select NAME ..." (formal names, "group"
    // for the current group's frame), "copy", "paste", "paste at", "delete",
    // "group", "ungroup", "undo", "redo".
    bool step(const QString &text)
    {
        // An unknown verb or an unknown frame name gives false, which the callers turn into a
        // failed test. "import" needs a name behind it, and importing the same name again adds a
        // further item with a numbered name.
        const QStringList words = text.split(' ');
        const QString verb = words.first();
        if (verb == "import") {
            canvas->manager->importCommnad(QStringList{drawing(words.at(1))});
        } else if (verb == "select") {
            QList<GraphicsFlexibleFrame *> frames;
            // The frames are gathered before anything is selected, so a name that is not found
            // leaves the selection as it was.
            for (const QString &name : words.mid(1)) {
                GraphicsFlexibleFrame *frame = frameNamed(name);
                if (!frame)
                    return false;
                frames.append(frame);
            }
            canvas->select(frames);
        } else if (verb == "copy") {
            canvas->scene->copyFlexFrame();
        } else if (text == "paste at") {
            // This branch compares the whole text and must stand before the plain "paste" branch:
            // both share the same first word, and the other order would paste without the point.
            canvas->manager->pasteCommnad(QPointF(200, 150));
        } else if (verb == "paste") {
            canvas->manager->pasteCommnad();
        } else if (verb == "delete") {
            canvas->manager->deleteCommand();
        } else if (verb == "group") {
            canvas->manager->groupCommand();
        } else if (verb == "ungroup") {
            canvas->manager->ungroupCommand();
        } else if (verb == "undo") {
            canvas->manager->undo();
        } else if (verb == "redo") {
            canvas->manager->redo();
        } else {
            return false;
        }
        return true;
    }

    // The formal names of the frames on the canvas, bottom first.
    QStringList stackedNames() const
    {
        QStringList names;
        // A frame without an item behind it is taken for the group's frame, as in strayFrame().
        for (GraphicsFlexibleFrame *frame : clickableFrames())
            names << (frame->itemInfo ? frame->itemInfo->formalName() : QStringLiteral("group"));
        return names;
    }

    // Whether the scene's kept selection holds the frames Qt has selected.
    bool selectionAgrees() const
    {
        // Compared as sets, because the order of the two selections has no meaning here.
        QSet<GraphicsFlexibleFrame *> kept;
        for (GraphicsFlexibleFrame *frame : canvas->scene->selectedFlexFrame())
            kept.insert(frame);
        QSet<GraphicsFlexibleFrame *> selected;
        for (QGraphicsItem *item : canvas->scene->selectedItems()) {
            if (item->type() == GraphicsFlexibleFrame::Type)
                selected.insert(static_cast<GraphicsFlexibleFrame *>(item));
        }
        return kept == selected;
    }

    // Two items of the project sharing a formal name, or an empty text.
    static QString sharedName()
    {
        // Looks only at items now in the project. A deleted item that is kept for undo still holds
        // its name but is not in this list.
        QSet<QString> seen;
        for (const QString &name : DataManager::getInstance()->imageNameList()) {
            if (seen.contains(name))
                return name;
            seen.insert(name);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        store = DataManager::getInstance();
        // The spies on loadErr keep its argument in a QVariant, and Qt finds the type by name. The
        // name is registered without a space because that is the form SIGNAL() normalises to.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    }

    void init()
    {
        canvas = new Canvas;
        // The tests send mouse and key events to the view, so it has to be on screen before they
        // start.
        QVERIFY(QTest::qWaitForWindowExposed(canvas->view));
    }

    void cleanup()
    {
        // The canvas goes first, so that warnings raised while it is torn down are still caught by
        // the check below.
        delete canvas;
        canvas = nullptr;
        QVERIFY2(ConnectWarningGuard::warnings().isEmpty(),
                 qPrintable(ConnectWarningGuard::warnings().join('\n')));
    }

    // Takes eight steps, noting a snapshot after each, then walks the history down to empty and up
    // again. Each undo and redo must meet the snapshot noted on the way in.
    void scriptedEditsUndoAndRedo()
    {
        QSignalSpy updates(canvas->manager, SIGNAL(update()));
        // The two lists run in parallel: states[i] is the project after steps[i], and index 0 is
        // the empty project. An undo of steps[i] must therefore give states[i - 1].
        QList<Snapshot> states{snapshot(canvas->scene)};
        QStringList steps{"empty"};
        auto step = [&](const QString &name, const std::function<void()> &action) {
            const int records = canvas->records();
            // Set anew before each action, so that every step has to mark the project as changed
            // by itself and cannot lean on the one before.
            store->isSaved = true;
            action();
            QCOMPARE(canvas->records(), records + 1);
            QVERIFY2(!store->isSaved, qPrintable(name));
            states.append(snapshot(canvas->scene));
            steps.append(name);
        };

        // Two files in one import still make a single record.
        step("import", [&] { canvas->import({drawing("a.svg"), drawing("b.svg", 10, 10)}); });
        GraphicsFlexibleFrame *a = canvas->frame("a.svg");
        GraphicsFlexibleFrame *b = canvas->frame("b.svg");
        QVERIFY(a && b);
        step("move a", [&] { edit(a, QRectF(100, 100, 20, 10)); });
        step("turn and size b", [&] { edit(b, QRectF(200, 50, 30, 30), 45); });
        // Selecting and copying add nothing to the history; the one record of this step is the
        // paste.
        step("paste a", [&] {
            canvas->select({a});
            canvas->scene->copyFlexFrame();
            canvas->manager->pasteCommnad();
        });
        QVERIFY(canvas->frame("a_1.svg"));
        step("group a and b", [&] {
            canvas->select({a, b});
            canvas->manager->groupCommand();
        });
        step("move the group", [&] {
            GraphicsFlexibleFrame *frame = canvas->scene->currentGroup->groupFrame;
            edit(frame, frame->curRect.translated(10, 20));
        });
        step("ungroup", [&] { canvas->manager->ungroupCommand(); });
        // a stood at 100,100 and the group frame was moved by 10,20. Once the group is dissolved,
        // the member's own rectangle has to carry that move.
        QCOMPARE(a->curRect, QRectF(110, 120, 20, 10));
        step("delete b", [&] {
            canvas->select({b});
            canvas->manager->deleteCommand();
        });
        // Left over are a and its copy a_1.svg.
        QCOMPARE(store->ImageItem().size(), 2);

        // Undo leaves the saved position, and the last redo comes back to it.
        store->isSaved = true;
        const int before = updates.count();
        for (int i = states.size() - 1; i > 0; --i) {
            canvas->manager->undo();
            COMPARE_SNAPSHOT(snapshot(canvas->scene), states[i - 1], "undo of " + steps[i]);
        }
        QVERIFY(!canvas->manager->undoStack->canUndo());
        QVERIFY(!store->isSaved);
        for (int i = 1; i < states.size(); ++i) {
            canvas->manager->redo();
            COMPARE_SNAPSHOT(snapshot(canvas->scene), states[i], "redo of " + steps[i]);
        }
        // The saved mark was set at the top of the history, and the eighth redo has come back to
        // exactly that position.
        QVERIFY(store->isSaved);
        // One update per undo and one per redo: 2 * 8 = 16 for the eight steps.
        QCOMPARE(updates.count() - before, 2 * (states.size() - 1));
        // Every frame's previous geometry is in step after the last redo.
        for (ItemInfo *item : store->ImageItem()) {
            // The next record takes its starting point from the previous geometry, so a stale
            // value here would make a later undo jump.
            QCOMPARE(item->frame->prevRect, item->frame->curRect);
            QCOMPARE(item->frame->prevAngle, item->frame->angle);
        }
    }

    void historyKeepsTwentyRecords()
    {
        GraphicsFlexibleFrame *frame = addDrawing("a.svg", QRectF(0, 0, 20, 10));
        // Drops the import record, so that only the edits below count toward the limit.
        canvas->manager->clearHistory();
        for (int i = 1; i <= 21; ++i)
            edit(frame, QRectF(i, 0, 20, 10));
        // The 21st edit pushes the first one out. The 20 undos that follow therefore end where the
        // first edit left the frame, at x = 1, and not at its starting place at x = 0.
        QCOMPARE(canvas->records(), 20);
        for (int i = 0; i < 20; ++i)
            canvas->manager->undo();
        QVERIFY(!canvas->manager->undoStack->canUndo());
        QCOMPARE(frame->curRect, QRectF(1, 0, 20, 10));
    }

    void newProjectEmptiesHistoryAndCopyList()
    {
        GraphicsFlexibleFrame *frame = addDrawing("a.svg", QRectF(10, 10, 20, 10));
        canvas->select({frame});
        canvas->scene->copyFlexFrame();
        QVERIFY(canvas->records() > 0);

        // The copy list names frames of the project, so it has to be emptied together with the
        // history and the items.
        canvas->clearProject();
        QCOMPARE(canvas->records(), 0);
        QVERIFY(canvas->scene->copyList().isEmpty());

        // A paste after the clear finds nothing to copy and records nothing.
        canvas->manager->pasteCommnad();
        canvas->manager->pasteCommnad(QPointF(50, 50));
        QCOMPARE(canvas->records(), 0);
        QVERIFY(store->ImageItem().isEmpty());
    }

    // The window may empty the history itself; a paste then still never
    // reaches the items that the clear freed.
    void pasteAfterAnyClearReachesNoFreedItem()
    {
        GraphicsFlexibleFrame *kept = addDrawing("kept.svg", QRectF(10, 10, 20, 10));
        GraphicsFlexibleFrame *cut = addDrawing("cut.svg", QRectF(50, 10, 20, 10));
        canvas->select({kept, cut});
        canvas->scene->copyFlexFrame();
        // Copy, then delete: the deleted item lives on in the history and
        // still pastes.
        canvas->select({cut});
        canvas->manager->deleteCommand();
        canvas->manager->pasteCommnad();
        QStringList names = store->imageNameList();
        names.sort();
        // The deleted item is kept for undo, so its copy takes a name of its own.
        QCOMPARE(names, (QStringList{"cut_1.svg", "kept.svg", "kept_1.svg"}));

        // Fills the copy list with an item that is still alive; the steps below then free that
        // item without going through clearProject().
        canvas->select({kept});
        canvas->scene->copyFlexFrame();
        canvas->scene->unselect();
        for (ItemInfo *item : store->ImageItem())
            item->removeItemFromScene(canvas->scene);
        // The order matters: the items have left the scene, then leave the project list, then the
        // history lets go of its records, and only then are they freed. Freeing earlier would
        // leave pointers to them behind.
        store->dataClear();
        canvas->manager->undoStack->clear();
        store->freeClearedItems();

        canvas->manager->pasteCommnad();
        canvas->manager->pasteCommnad(QPointF(100, 100));
        QCOMPARE(canvas->records(), 0);
        QVERIFY(store->ImageItem().isEmpty());
        QVERIFY(canvas->scene->copyList().isEmpty());
    }

    void importReportsTheFilesThatFail()
    {
        QSignalSpy errors(canvas->manager, SIGNAL(loadErr(QMap<QString,QString>)));
        QSignalSpy updates(canvas->manager, SIGNAL(update()));
        const QString unsupported = dir.filePath("notes.txt");
        // The file is created empty; its suffix alone is enough to be refused as unsupported. A
        // file of a known kind with bad content gets the other message, "load failed", in the next
        // test.
        QFile(unsupported).open(QIODevice::WriteOnly);

        const QList<ItemInfo *> items
            = canvas->import({drawing("one.svg"), unsupported, drawing("two.svg")});

        QCOMPARE(errors.count(), 1);
        const auto reported = errors.first().first().value<QMap<QString, QString>>();
        QCOMPARE(reported, (QMap<QString, QString>{{unsupported, "unsupported file"}}));
        QCOMPARE(items.size(), 2);
        // The refused file does not stop the other two, which share one record and one update and
        // are both left selected.
        QCOMPARE(canvas->records(), 1);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(canvas->scene->selectedFlexFrame().size(), 2);
        canvas->manager->undo();
        QVERIFY(store->ImageItem().isEmpty());
        // The undone items are still alive, kept by the history for a redo, so the pointer may be
        // used; only their frames have left the scene.
        QVERIFY(!items.first()->frame->scene());
    }

    void importOfOnlyUnreadableFilesRecordsNothing()
    {
        QSignalSpy errors(canvas->manager, SIGNAL(loadErr(QMap<QString,QString>)));
        QSignalSpy updates(canvas->manager, SIGNAL(update()));
        const QString broken = dir.filePath("broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        store->isSaved = true;

        canvas->manager->importCommnad(QStringList{broken});
        // An empty list is no failure: the error counted below comes from the broken picture
        // alone.
        canvas->manager->importCommnad(QStringList{});

        QCOMPARE(errors.count(), 1);
        const auto reported = errors.first().first().value<QMap<QString, QString>>();
        QCOMPARE(reported.value(broken), QStringLiteral("load failed"));
        QCOMPARE(canvas->records(), 0);
        QCOMPARE(updates.count(), 0);
        QVERIFY(store->isSaved);
    }

    void importDialogRemembersTheFolder()
    {
        const QString path = drawing("chosen.svg");
        QStringList openedIn;
        auto answer = [&](bool choose) {
            // Has to be set up before the import call, which does not return until its dialog is
            // closed. An empty path stands for a dialog that is cancelled.
            answerNextFileDialog(choose ? path : QString(), [&](QFileDialog *dialog) {
                openedIn.append(dialog->directory().absolutePath());
            });
        };
        answer(true);
        canvas->manager->importCommnad();
        QCOMPARE(canvas->records(), 1);
        QVERIFY(canvas->frame("chosen.svg"));
        answer(false);
        canvas->manager->importCommnad();
        QCOMPARE(canvas->records(), 1);
        // The first dialog opens at the root, the second in the folder of the file chosen in the
        // first.
        QCOMPARE(openedIn, (QStringList{"/", QDir(dir.path()).absolutePath()}));
    }

    void deletedItemsComeBackAtTheEnd()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(10, 10, 20, 10));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(50, 10, 20, 10));
        addDrawing("third.svg", QRectF(90, 10, 20, 10));
        canvas->select({first, second});
        canvas->manager->deleteCommand();
        QCOMPARE(store->imageNameList(), QStringList{"third.svg"});
        canvas->manager->undo();
        // third.svg was last before the delete and is first now, because the other two were
        // appended behind it. Only its place is checked, not the order of the two that came back.
        QCOMPARE(store->imageNameList().first(), QStringLiteral("third.svg"));
        QCOMPARE(store->imageNameList().size(), 3);
        QCOMPARE(first->curRect, QRectF(10, 10, 20, 10));

        // Nothing selected, or nothing in the project: nothing recorded.
        const int records = canvas->records();
        canvas->scene->unselect();
        canvas->manager->deleteCommand();
        QCOMPARE(canvas->records(), records);
        canvas->manager->deleteAllCommand();
        QVERIFY(store->ImageItem().isEmpty());
        QSignalSpy updates(canvas->manager, SIGNAL(update()));
        canvas->manager->deleteAllCommand();
        // Of the three calls only the first deleteAllCommand() records. records() counts up to the
        // current position: the undone delete is not in it, otherwise replacing that record would
        // leave the number unchanged.
        QCOMPARE(canvas->records(), records + 1);
        QCOMPARE(updates.count(), 0);
    }

    void deletingTheGroupFrameTakesItsMembers()
    {
        QList<GraphicsFlexibleFrame *> frames{addDrawing("a.svg", QRectF(10, 10, 20, 10)),
                                              addDrawing("b.svg", QRectF(50, 10, 20, 10)),
                                              addDrawing("c.svg", QRectF(90, 10, 20, 10))};
        canvas->select(frames);
        canvas->manager->groupCommand();
        // Kept to compare with after the undo, which must bring back this same group object and
        // not a new one with equal members.
        GroupInfo *group = canvas->scene->currentGroup;
        QVERIFY(group);
        // Grouping leaves the group frame as the selection, so the delete acts on that frame and
        // has to reach the three members through it.
        canvas->manager->deleteCommand();
        QVERIFY(store->ImageItem().isEmpty());
        QVERIFY(!canvas->scene->hasGroup());
        // The action follows the state of the scene: enabled without a group, and disabled again
        // once the undo has restored it.
        QVERIFY(canvas->scene->groupAction->isEnabled());

        canvas->manager->undo();
        QCOMPARE(store->ImageItem().size(), 3);
        QCOMPARE(canvas->scene->currentGroup, group);
        QCOMPARE(canvas->scene->selectedFlexFrame(),
                 (QList<GraphicsFlexibleFrame *>{group->groupFrame}));
        QVERIFY(!canvas->scene->groupAction->isEnabled());
    }

    void deleteAllTakesTheGroupToo()
    {
        QList<GraphicsFlexibleFrame *> frames{addDrawing("a.svg", QRectF(10, 10, 20, 10)),
                                              addDrawing("b.svg", QRectF(50, 10, 20, 10))};
        addDrawing("c.svg", QRectF(90, 10, 20, 10));
        canvas->select(frames);
        canvas->manager->groupCommand();
        // With nothing selected, the delete below cannot get at the group through the selection.
        canvas->scene->unselect();
        canvas->manager->deleteAllCommand();
        QVERIFY(store->ImageItem().isEmpty());
        QVERIFY(!canvas->scene->hasGroup());
    }

    void rasterPicturesAreNotGrouped()
    {
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(10, 10, 20, 10));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(50, 10, 20, 10));
        const QList<ItemInfo *> pictures
            = canvas->import({ItemFixture::picture(dir, "photo.png", 8, 4)});
        QCOMPARE(pictures.size(), 1);
        GraphicsFlexibleFrame *photo = pictures.first()->frame;
        QVERIFY(photo->rotateGripHidden);
        canvas->select({a, b, photo});
        // The picture is selected with the two drawings but left out: the group takes a and b
        // only, and the picture loses its selection.
        canvas->manager->groupCommand();
        QVERIFY(canvas->scene->hasGroup());
        const QList<GraphicsFlexibleFrame *> members = canvas->scene->currentGroup->members;
        QCOMPARE(members.size(), 2);
        QVERIFY(members.contains(a) && members.contains(b));
        QVERIFY(!photo->isSelected());

        // A group already current, or only pictures selected: no record.
        const int records = canvas->records();
        // Only the ungroup in this block records. Grouping is refused while a group is current and
        // again when just a picture is selected, and the last ungroup finds no group.
        canvas->manager->groupCommand();
        canvas->manager->ungroupCommand();
        canvas->select({photo});
        canvas->manager->groupCommand();
        QCOMPARE(canvas->records(), records + 1);
        QVERIFY(!canvas->scene->hasGroup());
        canvas->manager->ungroupCommand();
        QCOMPARE(canvas->records(), records + 1);
    }

    void pasteAtAPointKeepsTheArrangement()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(10, 20, 30, 30));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(50, 5, 10, 10));
        canvas->select({first, second});
        canvas->scene->copyFlexFrame();
        // The top left corner of the two frames together, at 10,5, goes to the given point. That
        // is a shift of 90,45, which takes the first from 10,20 to 100,65 and the second from 50,5
        // to 140,50.
        canvas->manager->pasteCommnad(QPointF(100, 50));
        QCOMPARE(canvas->frame("first_1.svg")->curRect, QRectF(100, 65, 30, 30));
        QCOMPARE(canvas->frame("second_1.svg")->curRect, QRectF(140, 50, 10, 10));

        // Redo after undo brings back the same copies.
        ItemInfo *copy = store->getImageWithFormalName("first_1.svg");
        canvas->manager->undo();
        QVERIFY(!store->getImageWithFormalName("first_1.svg"));
        canvas->manager->redo();
        // Compares pointers: a redo has to put back the same item and not build another one, or
        // later records would refer to the wrong object.
        QCOMPARE(store->getImageWithFormalName("first_1.svg"), copy);
    }

    void pasteOfTheGroupFrame()
    {
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(100, 100, 20, 10));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(190, 140, 10, 10));
        canvas->select({a, b});
        canvas->manager->groupCommand();
        canvas->scene->copyFlexFrame();
        // Pasting the group frame copies its members. Each paste without a point lies 10 mm
        // further right and down than the one before: a goes from 100,100 to 110,110 in the first,
        // b from 190,140 to 210,160 in the second.
        canvas->manager->pasteCommnad();
        canvas->manager->pasteCommnad();
        QCOMPARE(canvas->frame("a_1.svg")->curRect, QRectF(110, 110, 20, 10));
        QCOMPARE(canvas->frame("b_2.svg")->curRect, QRectF(210, 160, 10, 10));
        QCOMPARE(canvas->scene->currentGroup->pasteCount, 2);

        // Without its group, the copied group frame gives no copy and no record.
        canvas->manager->ungroupCommand();
        const int records = canvas->records();
        store->isSaved = true;
        QSignalSpy updates(canvas->manager, SIGNAL(update()));
        canvas->manager->pasteCommnad();
        canvas->manager->pasteCommnad(QPointF(10, 10));
        // A paste that yields no item must not leave an empty record, mark the project as changed
        // or announce an update.
        QCOMPARE(canvas->records(), records);
        QVERIFY(store->isSaved);
        QCOMPARE(updates.count(), 0);
    }

    void newEditDiscardsTheRedo()
    {
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(10, 10, 20, 10));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(50, 10, 20, 10));
        edit(a, QRectF(100, 100, 20, 10));
        canvas->manager->undo();
        QVERIFY(canvas->manager->undoStack->canRedo());
        edit(b, QRectF(200, 100, 20, 10));
        // The edit of b takes the place of the undone edit of a, so a stays where the undo put it
        // and can no longer be moved to 100,100 by a redo.
        QVERIFY(!canvas->manager->undoStack->canRedo());
        QCOMPARE(a->curRect, QRectF(10, 10, 20, 10));
    }

    void clickAfterImportIsItsOwnRecord()
    {
        // Large enough that its centre lies clear of the handles.
        const QList<ItemInfo *> items = canvas->import({drawing("a.svg", 60, 40)});
        GraphicsFlexibleFrame *frame = items.first()->frame;
        const QRectF placed = frame->curRect;
        const QPointF at = placed.center();
        ViewMouse::press(canvas->view, at);
        ViewMouse::release(canvas->view, at);
        // One record for the import and one for the click, although the click moved nothing. Were
        // the click merged into the import, the first undo below would take the drawing away.
        QCOMPARE(canvas->records(), 2);
        canvas->manager->undo();
        QCOMPARE(frame->curRect, placed);
        QCOMPARE(store->ImageItem().size(), 1);
        canvas->manager->undo();
        QVERIFY(store->ImageItem().isEmpty());
    }

    // A click on a turned frame makes a record of its own when the record
    // below is no shape change. Undone, then the frame nudged, its redo puts
    // the frame back whole: turned about the centre of the rectangle it
    // stores, as the job and the project file have it.
    void redoTurnsAboutTheStoredCentre_data()
    {
        // "turned" chooses the frame that is clicked, "below" the record that lies under the
        // click, and "key" the arrow that moves the frame between the undo and the redo.
        QTest::addColumn<QString>("turned");
        QTest::addColumn<QString>("below");
        QTest::addColumn<int>("key");
        QTest::newRow("drawing, after an import") << "drawing" << "import" << int(Qt::Key_Up);
        QTest::newRow("drawing, after a paste") << "drawing" << "paste" << int(Qt::Key_Right);
        QTest::newRow("drawing, after an undone delete") << "drawing" << "undone delete" << int(Qt::Key_Down);
        QTest::newRow("group frame, after an import") << "group" << "import" << int(Qt::Key_Left);
        QTest::newRow("group frame, after a paste") << "group" << "paste" << int(Qt::Key_Up);
    }

    void redoTurnsAboutTheStoredCentre()
    {
        QFETCH(QString, turned);
        QFETCH(QString, below);
        QFETCH(int, key);
        GraphicsFlexibleFrame *frame = addDrawing("a.svg", QRectF(100, 100, 60, 40));
        if (turned == "group") {
            addDrawing("b.svg", QRectF(200, 120, 40, 40));
            QVERIFY(step("select a.svg b.svg") && step("group"));
            frame = frameNamed("group");
        }
        edit(frame, frame->curRect, 30);
        // The import leaves c selected, so a copy or a delete after it acts on c and not on the
        // turned frame. In each row the record under the click is then something other than a
        // shape change.
        addDrawing("c.svg", QRectF(400, 300, 20, 10));
        if (below == "paste")
            QVERIFY(step("copy") && step("paste"));
        else if (below == "undone delete")
            QVERIFY(step("delete") && step("undo"));
        const QRectF rect = frame->curRect;
        const int records = canvas->records();

        click(frame);
        QCOMPARE(canvas->records(), records + 1);
        canvas->manager->undo();
        QCOMPARE(strayFrame(canvas->scene), QString());
        nudge(Qt::Key(key));
        // Makes sure that the nudge had an effect; otherwise the redo would have nothing to put
        // right and the checks below would prove little.
        QVERIFY(frame->curRect != rect);
        canvas->manager->redo();
        QCOMPARE(frame->curRect, rect);
        QCOMPARE(frame->angle, 30.0);
        QCOMPARE(strayFrame(canvas->scene), QString());
    }

    // The other frames of a selection are recorded from their previous
    // geometry; after an undo or a nudge that is where they stand.
    void untouchedFramesStayPut_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("after an undo") << "undo";
        QTest::newRow("after a nudge") << "nudge";
        QTest::newRow("after a redo") << "redo";
    }

    void untouchedFramesStayPut()
    {
        QFETCH(QString, before);
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(10, 10, 20, 10));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(50, 10, 20, 10));
        canvas->scene->unselect();
        // The press hits the centre of a, and the way is 90 mm in both directions, which takes its
        // corner from 10,10 to 100,100.
        ViewMouse::drag(canvas->view, QPointF(20, 15), QPointF(110, 105));
        QCOMPARE(a->curRect, QRectF(100, 100, 20, 10));
        if (before == "undo" || before == "redo")
            canvas->manager->undo();
        if (before == "redo")
            canvas->manager->redo();
        if (before == "nudge") {
            canvas->select({a});
            canvas->view->setFocus();
            QTest::keyClick(canvas->view, Qt::Key_Right);
        }
        // Where a stands depends on the row: back at its start, at the place it was dragged to, or
        // one arrow step to the right of that.
        const QRectF aStands = a->curRect;

        canvas->select({a, b});
        // Both frames are selected but only b is handed a new previous geometry by edit(). The
        // record takes a's from whatever the last action left there, so the undo shows whether
        // that action kept it in step.
        edit(b, QRectF(300, 300, 20, 10), 0, false);
        QCOMPARE(a->curRect, aStands);
        canvas->manager->undo();
        QCOMPARE(a->curRect, aStands);
        QCOMPARE(b->curRect, QRectF(50, 10, 20, 10));
    }

    void clickOnAnotherFrameKeepsTheDrag()
    {
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(10, 10, 20, 20));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(200, 200, 20, 20));
        canvas->scene->unselect();
        const int records = canvas->records();
        // The drag covers 50,20 and takes a from 10,10 to 60,30.
        ViewMouse::drag(canvas->view, QPointF(20, 20), QPointF(70, 40));
        ViewMouse::press(canvas->view, QPointF(210, 210));
        ViewMouse::release(canvas->view, QPointF(210, 210));
        // Drag and click leave one record between them. That record must still hold the move of a,
        // though the click went to b.
        QCOMPARE(canvas->records(), records + 1);

        canvas->manager->undo();
        QCOMPARE(a->curRect, QRectF(10, 10, 20, 20));
        canvas->manager->redo();
        QCOMPARE(a->curRect, QRectF(60, 30, 20, 20));
        QCOMPARE(b->curRect, QRectF(200, 200, 20, 20));
    }

    // The project is saved exactly at the history position it was saved at.
    // Each step: what it does, then whether the project counts as saved.
    void savedOnlyAtTheSavedPosition_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::newRow("undo after a save")
            << QStringList{"import", "save", "undo unsaved", "redo saved"};
        QTest::newRow("two steps away and back")
            << QStringList{"import", "edit", "save", "undo unsaved", "undo unsaved", "redo unsaved",
                           "redo saved"};
        QTest::newRow("redo after a save")
            << QStringList{"import", "edit", "undo", "save", "redo unsaved", "undo saved"};
        // store->modified() stands for a change that no record holds. Coming back to the saved
        // position by redo then no longer makes the project saved.
        QTest::newRow("a change beside the history")
            << QStringList{"import", "save", "undo unsaved", "beside unsaved", "redo unsaved", "undo unsaved"};
        QTest::newRow("a change before the undo")
            << QStringList{"import", "save", "beside unsaved", "undo unsaved", "redo unsaved"};
        // The first drawing, the import and the edit make three records, so the save is at
        // position 3. The new edit after the undo is also at position 3 but is a different record,
        // so coming back to it must not count as saved.
        QTest::newRow("saved position discarded")
            << QStringList{"import", "edit", "save", "undo unsaved", "edit unsaved", "undo unsaved",
                           "redo unsaved"};
        QTest::newRow("nothing to redo") << QStringList{"save", "redo saved"};
        // The first undo takes back the import made by addDrawing(). The save is then at the empty
        // start, where a further undo changes nothing.
        QTest::newRow("nothing left to undo")
            << QStringList{"undo", "save", "undo saved", "redo unsaved"};
        QTest::newRow("saved again after the undo")
            << QStringList{"import", "edit", "save", "undo unsaved", "save", "redo unsaved", "undo saved"};
    }

    void savedOnlyAtTheSavedPosition()
    {
        QFETCH(QStringList, script);
        GraphicsFlexibleFrame *frame = addDrawing("a.svg", QRectF(10, 10, 20, 10));
        // Counts up so that each edit goes to a place of its own: x = 110, then 120.
        int edits = 0;
        for (const QString &line : script) {
            const QStringList words = line.split(' ');
            const QString step = words.first();
            if (step == "import")
                canvas->import({drawing("b.svg")});
            else if (step == "edit")
                edit(frame, QRectF(100 + 10 * ++edits, 10, 20, 10));
            else if (step == "save")
                store->isSaved = true;
            else if (step == "beside")
                store->modified();
            else if (step == "undo")
                canvas->manager->undo();
            else if (step == "redo")
                canvas->manager->redo();
            // A step without a second word, such as "save" or a plain "edit", is carried out but
            // not checked.
            if (words.size() > 1)
                QVERIFY2(store->isSaved == (words.at(1) == "saved"), qPrintable(line));
        }
    }

    // Undo of a delete puts the frame back exactly where it was taken from,
    // also where it sticks out of the work area; the record below still
    // agrees with it.
    void deleteUndoneExactly_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("dragged");
        // From 500,300 the drag of 80,75 leads to 580,375. The right edge is then at 620 and the
        // bottom at 405, beyond a work area of 600 by 400.
        QTest::newRow("dragged partly outside") << QRectF(580, 375, 40, 30) << 0.0 << true;
        QTest::newRow("wider than the area") << QRectF(-50, 100, 700, 50) << 0.0 << false;
        QTest::newRow("taller and turned") << QRectF(250, -20, 30, 450) << 30.0 << false;
    }

    void deleteUndoneExactly()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(bool, dragged);
        const QRectF start(500, 300, 40, 30);
        GraphicsFlexibleFrame *frame = addDrawing("a.svg", start);
        if (dragged) {
            canvas->scene->unselect();
            ViewMouse::drag(canvas->view, start.center(), start.center() + QPointF(80, 75));
        } else {
            edit(frame, rect, angle);
        }
        QCOMPARE(frame->curRect, rect);
        QCOMPARE(frame->angle, angle);
        // The bounding rectangle in the scene includes the turn, so it also tells whether the
        // frame is drawn as before and not just stored as before.
        const QRectF shown = frame->sceneBoundingRect();

        canvas->select({frame});
        canvas->manager->deleteCommand();
        QVERIFY(!frame->scene());
        // Two rounds, so that the delete is undone once after it was first carried out and once
        // after a redo. The loop ends with the frame back on the canvas.
        for (int round = 0; round < 2; ++round) {
            canvas->manager->undo();
            QCOMPARE(frame->scene(), canvas->scene);
            QCOMPARE(frame->curRect, rect);
            QCOMPARE(frame->angle, angle);
            QCOMPARE(frame->sceneBoundingRect(), shown);
            if (round == 0) {
                canvas->manager->redo();
                QVERIFY(!frame->scene());
            }
        }
        // This undo belongs to the move below the delete. It finds the frame only if the undone
        // delete has put back exactly the geometry that record ended with.
        canvas->manager->undo();
        QCOMPARE(frame->curRect, start);
        canvas->manager->redo();
        QCOMPARE(frame->curRect, rect);
        QCOMPARE(frame->angle, angle);
    }

    // A redo of an import or a paste brings the frames back where their first
    // placement put them, even when the work area changed in between.
    void redoneImportAndPasteExactly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("import") << "import";
        QTest::newRow("paste") << "paste";
        QTest::newRow("paste at a point") << "paste at a point";
    }

    void redoneImportAndPasteExactly()
    {
        QFETCH(QString, action);
        GraphicsFlexibleFrame *source = addDrawing("a.svg", QRectF(400, 300, 40, 30));
        const QList<ItemInfo *> before = store->ImageItem();
        if (action == "import") {
            canvas->manager->importCommnad(QStringList{drawing("big.svg", 300, 200)});
        } else {
            canvas->select({source});
            canvas->scene->copyFlexFrame();
            if (action == "paste")
                canvas->manager->pasteCommnad();
            else
                canvas->manager->pasteCommnad(QPointF(450, 320));
        }
        // The new item is found as the difference between the lists before and after, since its
        // name depends on the action.
        QList<ItemInfo *> added = store->ImageItem();
        for (ItemInfo *item : before)
            added.removeOne(item);
        QCOMPARE(added.size(), 1);
        GraphicsFlexibleFrame *frame = added.first()->frame;
        const QRectF placed = frame->curRect;
        // The frame has to reach beyond the smaller area set below; if it fitted, a redo that
        // pushes frames back inside would go unnoticed.
        QVERIFY(placed.right() > 100);

        canvas->manager->undo();
        QVERIFY(!frame->scene());
        // Shrinks the area between undo and redo. Placing the frame anew would now give another
        // position than the first time.
        canvas->scene->setMovableRange(QSize(100, 80));
        canvas->manager->redo();
        QCOMPARE(frame->scene(), canvas->scene);
        QCOMPARE(frame->curRect, placed);
        QCOMPARE(canvas->scene->selectedFlexFrame(), QList<GraphicsFlexibleFrame *>{frame});
    }

    // No two items of the project ever share a formal name: the name check
    // counts the items kept for undo and paste and the copies made before in
    // the same paste. Every item outside the work area gets a row of its own.
    void namesStayUnique_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("names");
        // The deleted p.svg and p_1.svg keep their names for the undo. The result starts at
        // p_3.svg and p_1_2.svg, so the numbers used by the undone paste are not handed out again
        // either.
        QTest::newRow("paste after an undone paste")
            << QStringList{"import p.svg", "import p.svg", "select p.svg p_1.svg", "copy", "delete", "paste",
                           "undo", "import p.svg", "paste"}
            << QStringList{"p_1_2.svg", "p_3.svg", "p_4.svg"};
        // The copied group frame stands for the members of the group that is current at the paste,
        // and c.svg has joined it by then. It is copied as a member and as a loose frame, so one
        // paste has to find two names, c_1.svg and c_2.svg.
        QTest::newRow("group frame and loose frame, grouped again")
            << QStringList{"import a.svg", "import b.svg", "import c.svg", "select a.svg b.svg", "group",
                           "select group c.svg", "copy", "undo", "select a.svg b.svg c.svg", "group", "paste"}
            << QStringList{"a.svg", "a_1.svg", "b.svg", "b_1.svg", "c.svg", "c_1.svg", "c_2.svg"};
        // p_2.svg keeps its name through undo and redo and through the undone delete, while
        // p_1.svg, from the first undone paste, is not used again.
        QTest::newRow("redo keeps the names it had")
            << QStringList{"import p.svg", "select p.svg", "copy", "paste", "undo", "paste at", "undo", "redo",
                           "delete", "undo", "import p.svg"}
            << QStringList{"p.svg", "p_2.svg", "p_3.svg"};
    }

    void namesStayUnique()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, names);
        for (const QString &text : steps) {
            QVERIFY2(step(text), qPrintable(text));
            QVERIFY2(sharedName().isEmpty(), qPrintable(text + ": " + sharedName()));
        }
        QStringList actual = store->imageNameList();
        actual.sort();
        QCOMPARE(actual, names);
        // The second row ends with a group; it is dissolved so that the items below are placed as
        // single frames.
        canvas->manager->ungroupCommand();
        for (ItemInfo *item : store->ImageItem())
            CanvasFixture::place(item->frame, QRectF(500, 300, 150, 150));
        // At 500,300 with 150 by 150 the frames reach to 650,450, outside the 600 by 400 passed
        // here. Each item must therefore show up in the result, and two with one name could not
        // hide behind a single row.
        QCOMPARE(store->dataCheck(QRectF(0, 0, 600, 400)).size(), store->ImageItem().size());
    }

    // A seeded random walk through the editing commands, clicks, arrow keys
    // and turns: after every step the project's formal names are unique, the
    // canvas shows exactly the project's items, and every frame is drawn
    // where its stored geometry puts it.
    void randomEditsKeepNamesUnique()
    {
        // A fixed seed, so that a failing step number can be reached again by running the test
        // once more.
        QRandomGenerator random(20261216);
        // A turned frame drawn off its geometry takes a click, an undo, a
        // nudge and a redo in a row; this many steps meet that on every seed
        // tried.
        const int steps = 30000;
        // Written once: the walk imports them thousands of times.
        const QStringList files{drawing("p.svg"), drawing("q.svg"), drawing("p_1.svg")};
        // Repeats in the list are weights: of the 26 entries undo, redo and nudge have four each,
        // click three, import and turn two, and the rest one.
        const QStringList actions{"import", "import", "copy", "paste", "paste at", "delete", "group",
                                  "ungroup", "select", "turn", "turn", "click", "click", "click",
                                  "undo", "undo", "undo", "undo", "redo", "redo", "redo", "redo",
                                  "nudge", "nudge", "nudge", "nudge"};
        const QList<Qt::Key> arrows{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
        QStringList done;
        for (int i = 0; i < steps; ++i) {
            // Pastes of pastes double the project; a new project keeps it small.
            const QString action = store->ImageItem().size() > 40 ? QStringLiteral("new")
                                                                   : actions.at(random.bounded(actions.size()));
            const QList<GraphicsFlexibleFrame *> shown = clickableFrames();
            if (action == "new") {
                canvas->clearProject();
            } else if (action == "import") {
                canvas->manager->importCommnad(QStringList{files.at(random.bounded(files.size()))});
            } else if (action == "select" || action == "copy" || action == "delete" || action == "group") {
                QList<GraphicsFlexibleFrame *> frames;
                // Each frame is taken with a chance of one in three, so the selection is sometimes
                // empty and the commands also meet that case.
                for (GraphicsFlexibleFrame *frame : shown) {
                    if (random.bounded(3) == 0)
                        frames.append(frame);
                }
                canvas->select(frames);
                if (action != "select")
                    QVERIFY(step(action));
            } else if (action == "click" || action == "turn") {
                if (!shown.isEmpty()) {
                    // A turn keeps the rectangle and sets a whole angle from -180 to 179 degrees.
                    GraphicsFlexibleFrame *frame = shown.at(random.bounded(shown.size()));
                    if (action == "click")
                        click(frame);
                    else
                        edit(frame, frame->curRect, random.bounded(360) - 180);
                }
            } else if (action == "nudge") {
                nudge(arrows.at(random.bounded(arrows.size())),
                      random.bounded(2) ? Qt::ControlModifier : Qt::NoModifier);
            } else {
                QVERIFY(step(action));
            }
            done.append(action);
            // The last eight actions go into the failure message, as a broken state usually comes
            // from a short run of steps and not from the last one alone.
            const QString recent = done.mid(qMax(0, done.size() - 8)).join(", ");
            const QString shared = sharedName();
            QVERIFY2(shared.isEmpty(),
                     qPrintable(QString("step %1 (after %2): %3 twice").arg(i).arg(recent, shared)));
            // An item whose frame is missing from this scene lowers the count, so the comparison
            // fails if a command updates the project list but not the canvas.
            int onCanvas = 0;
            for (ItemInfo *item : store->ImageItem()) {
                QVERIFY(item->frame);
                onCanvas += item->frame->scene() == canvas->scene ? 1 : 0;
            }
            QCOMPARE(onCanvas, store->ImageItem().size());
            const QString stray = strayFrame(canvas->scene);
            QVERIFY2(stray.isEmpty(), qPrintable(QString("step %1 (after %2): %3").arg(i).arg(recent, stray)));
            QVERIFY2(selectionAgrees(), qPrintable(QString("step %1 (after %2): the selection is not Qt's").arg(i).arg(recent)));
        }
    }

    // Pasted copies and the items an undone delete brings back are stacked
    // as the selection was, and an undone delete puts the project list back.
    void selectionKeepsItsStacking()
    {
        QStringList names;
        // Neighbouring frames overlap, as each lies only 3 mm right and 2 mm below the last. With
        // twelve of them, a list in address or hash order would hardly match the stacking by
        // chance.
        for (int i = 0; i < 12; ++i) {
            const QString name = QString("s%1.svg").arg(i, 2, 10, QChar('0'));
            QVERIFY(addDrawing(name, QRectF(100 + 3 * i, 100 + 2 * i, 20, 10)));
            names << name;
        }
        QCOMPARE(stackedNames(), names);
        canvas->select(clickableFrames());
        canvas->scene->copyFlexFrame();
        canvas->manager->pasteCommnad();
        QStringList copies;
        for (const QString &name : names)
            copies << QString(name).replace(".svg", "_1.svg");
        // The copies lie above all the originals and keep the same order among themselves.
        QCOMPARE(stackedNames(), names + copies);

        canvas->manager->undo();
        canvas->select(clickableFrames());
        canvas->manager->deleteCommand();
        QVERIFY(stackedNames().isEmpty());
        canvas->manager->undo();
        QCOMPARE(stackedNames(), names);
        // The whole project was deleted here, so items appended in their old order give the old
        // list again. Where some items stayed, as in deletedItemsComeBackAtTheEnd(), the returned
        // ones follow behind them.
        QCOMPARE(store->imageNameList(), names);
    }

    // Copied items live until the project is cleared; their copies paste
    // even when the record that took them out has left the history.
    void pasteOutlivesTheHistory_data()
    {
        QTest::addColumn<QString>("copied");
        QTest::newRow("deleted item") << "deleted item";
        QTest::newRow("group frame grouped again") << "group frame";
    }

    void pasteOutlivesTheHistory()
    {
        QFETCH(QString, copied);
        GraphicsFlexibleFrame *a = addDrawing("a.svg", QRectF(100, 100, 20, 10));
        GraphicsFlexibleFrame *b = addDrawing("b.svg", QRectF(200, 100, 20, 10));
        GraphicsFlexibleFrame *other = addDrawing("other.svg", QRectF(10, 300, 20, 10));
        QStringList expected;
        if (copied == "deleted item") {
            canvas->select({a});
            canvas->scene->copyFlexFrame();
            canvas->manager->deleteCommand();
            // Twenty edits fill the history to its limit and push out the delete record, which the
            // loop below confirms. From then on that record can no longer be what keeps the copied
            // item alive.
            for (int i = 1; i <= 20; ++i)
                edit(other, QRectF(10 + i, 300, 20, 10));
            for (int i = 0; i < canvas->manager->undoStack->count(); ++i)
                QVERIFY(!dynamic_cast<const DeleteCommand *>(canvas->manager->undoStack->command(i)));
            expected = QStringList{"b.svg", "other.svg"};
        } else {
            canvas->select({a, b});
            canvas->manager->groupCommand();
            canvas->scene->copyFlexFrame();
            // Undoes the grouping whose frame was copied. The second grouping below makes a group
            // of the same two drawings, and the earlier copy has to paste through it.
            canvas->manager->undo();
            QVERIFY(!canvas->scene->hasGroup());
            canvas->select({a, b});
            canvas->manager->groupCommand();
            QVERIFY(canvas->scene->hasGroup());
            expected = QStringList{"a.svg", "b.svg", "other.svg"};
        }
        // Each paste is a record of its own, also on top of a full history.
        const QUndoStack *history = canvas->manager->undoStack;
        // Counts pastes by their type and only up to the current position. The number of records
        // would not do: in a full history it stays at 20 when a paste pushes out the oldest
        // record.
        auto pastes = [history] {
            int count = 0;
            for (int i = 0; i < history->index(); ++i)
                count += dynamic_cast<const PasteCommand *>(history->command(i)) ? 1 : 0;
            return count;
        };
        canvas->manager->pasteCommnad();
        QCOMPARE(pastes(), 1);
        canvas->manager->pasteCommnad(QPointF(300, 200));
        QCOMPARE(pastes(), 2);
        QStringList names = store->imageNameList();
        names.sort();
        // The deleted source is still kept, so its name stays taken.
        if (copied == "deleted item")
            expected << "a_1.svg" << "a_2.svg";
        else
            expected << "a_1.svg" << "a_2.svg" << "b_1.svg" << "b_2.svg";
        expected.sort();
        QCOMPARE(names, expected);
        if (copied == "deleted item") {
            // The paste without a point shifts the copy by 10,10 from its source at 100,100; the
            // paste with a point puts its corner on that point.
            QCOMPARE(canvas->frame("a_1.svg")->curRect, QRectF(110, 110, 20, 10));
            QCOMPARE(canvas->frame("a_2.svg")->curRect, QRectF(300, 200, 20, 10));
        } else {
            QCOMPARE(canvas->frame("a_1.svg")->curRect, QRectF(110, 110, 20, 10));
        }
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and in no header.
QTEST_MAIN(TstCommandManager)
#include "tst_commandManager.moc"
