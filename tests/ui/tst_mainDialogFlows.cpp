/*
 * Drives a real main window through saving, loading, dropping files, choosing presets and undoing,
 * then compares the item list, the panels, the window title and the files on disk with what each
 * step should leave. The project model and the settings are singletons that outlive a window, so
 * the set-up before each test puts their state back and builds a new window over them. Modal
 * dialogs block the call that opens them; their answers are therefore registered before that call.
 * Most projects are written by the window itself and then reopened, so a test depends on both
 * saving and loading.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "presets/materialListedData.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramWidget.h"

#include "support/modalDriver.h"
#include "support/simulatedPortList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Hands the path back so that a call can stand directly inside a list of files to drop. An empty
// string means the file could not be opened. The file is closed when the function returns, so the
// caller finds the content on disk.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// A 30 x 20 mm drawing: one outlined rectangle a stroke colour, nested.
QString writeDrawing(const QTemporaryDir &dir, const QString &name,
                     const QStringList &strokes = {QStringLiteral("#000000")})
{
    QByteArray shapes;
    // Each rectangle lies one unit further in than the one before: the first is 28 x 18 at (1, 1),
    // the second 26 x 16 at (2, 2). The view box of 30 x 20 over 30 x 20 mm makes a unit one
    // millimetre. The height reaches 0 at the tenth colour, so nine is the limit.
    for (int i = 0; i < strokes.size(); ++i)
        shapes += QStringLiteral("<rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%3\" fill=\"none\" stroke=\"%4\"/>")
                      .arg(1 + i).arg(28 - 2 * i).arg(18 - 2 * i).arg(strokes.at(i))
                      .toUtf8();
    return writeFile(dir.filePath(name),
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"20mm\" viewBox=\"0 0 30 20\">"
                     + shapes + "</svg>");
}

// Records the text of the next message box and presses the given button.
void answerNextBox(int button, QString *title = nullptr, QString *text = nullptr)
{
    // The pointers are captured by value, because this function returns before the box appears.
    // The strings they point to must still exist when the box is shown, so callers keep them as
    // locals of the test that opens it.
    whenModalShown([=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return false;
        if (title)
            *title = box->windowTitle();
        if (text)
            *text = box->text();
        // Clicked last, after the texts are read, since the click ends the box. The answer has to
        // be a button the box offers: for one it lacks, button() gives null.
        box->button(static_cast<QMessageBox::StandardButton>(button))->click();
        return true;
    });
}

// Names come in the order of the model's item list, so comparing them with an expected list checks
// the order of the items as well as their presence.
QStringList formalNames()
{
    QStringList names;
    for (ItemInfo *item : DataManager::getInstance()->ImageItem())
        names << item->formalName();
    return names;
}

} // namespace

// The main window's project, preset and panel flows.
class TstMainDialogFlows : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, as the preset libraries are copied into it once; the folder for
    // drawings and projects below is replaced for each test instead.
    QTemporaryDir exeDir;
    std::unique_ptr<QTemporaryDir> dir;
    SimulatedPortList ports;
    SysParam *param = nullptr;
    DataManager *data = nullptr;
    std::unique_ptr<MainDialog> window;

    // Looked up through the current window at each call, not stored, because the window and its
    // scene are replaced between tests.
    MainScene *scene() const { return qobject_cast<MainScene *>(window->findChild<MainView *>()->scene()); }

    QList<ParamWidget *> panels() const
    {
        QWidget *area = window->findChild<QWidget *>(QStringLiteral("ParamDisplayArea"));
        QList<ParamWidget *> found = area->findChildren<ParamWidget *>();
        // findChildren follows the order of the child objects, which need not be the order on the
        // screen. Sorting by height gives the panels from top to bottom. The pointers let a test
        // tell a panel refreshed in place from one built anew.
        std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return found;
    }

    // The image and the parameter library are dialogs of one class, so the title tells them apart.
    // Null when no title matches, which the callers check before using the result.
    SelectListDialog *picker(const QString &title) const
    {
        for (SelectListDialog *dialog : window->findChildren<SelectListDialog *>()) {
            if (dialog->windowTitle() == title)
                return dialog;
        }
        return nullptr;
    }

    // Chooses the picker's first entry and returns what the model holds for it.
    ListedDataCore *pickFirst(SelectListDialog *dialog)
    {
        QListView *list = dialog->findChild<QListView *>();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Role 256 is Qt::UserRole, where the model keeps the pointer behind the row. It is read
        // before the selection is confirmed, since confirming closes the dialog.
        ListedDataCore *entry = list->model()->data(list->currentIndex(), 256).value<ListedDataCore *>();
        // Called by name through the meta-object, and run at once as both sides are in one thread.
        // A question box raised by the choice therefore opens inside this call, and its answer
        // must be registered before pickFirst.
        QMetaObject::invokeMethod(dialog, "select");
        return entry;
    }

    // Imports files through the canvas's drop signal, as a drop does.
    void drop(const QStringList &paths) { emit scene()->dropFiles(paths); }

    // Gives the result code of the save as text, "0" for success. The file dialog's answer is
    // registered first, because onClickSaveAs does not return until that dialog is closed.
    QString saveAs(const QString &path)
    {
        answerNextFileDialog(path);
        return QString::number(window->onClickSaveAs());
    }

    // Expects an empty canvas, since items already there would be saved too, and leaves an empty
    // one. The name should end in .vnp: the path is returned as given, while saving appends the
    // extension to a name without it. The same stroke colours go into every drawing.
    QString writeNativeProject(const QString &name, const QStringList &drawings,
                               const QStringList &strokes = {QStringLiteral("#000000")})
    {
        // A project made by the program itself, through a second save.
        for (const QString &drawing : drawings)
            drop({writeDrawing(*dir, drawing, strokes)});
        const QString path = dir->filePath(name);
        saveAs(path);
        // The save has just marked the project as saved, so no question box opens here; none of
        // the answers registered above would fit one.
        window->onClickNewProject();
        return path;
    }

private slots:
    void initTestCase()
    {
        param = SysParam::getInstance();
        // Set before the first window is made, so that the windows of all tests find the folder in
        // place.
        param->setExecutableFolder(exeDir.path());
        // The preset libraries the program ships, beside a stand-in executable.
        const QString shipped = QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/";
        // QFile::copy does not create folders, so the target folder has to exist before the
        // libraries are copied.
        QVERIFY(QDir(exeDir.path()).mkpath("data"));
        for (const QString name : {"ImgPreset.vnpi", "PrmPreset.vnpp"})
            QVERIFY(QFile::copy(shipped + name, exeDir.filePath("data/" + name)));
        param->setLaserType(1);
        param->setNotifyUpgrade(false);
        // A static setting, made once ahead of the windows that the tests create, so that they
        // work with the simulated ports.
        MainDialog::setMachineLinkOptions(ports.options());
        data = DataManager::getInstance();
    }

    void init()
    {
        // Static state of the window class and the singletons' project path and saved flag carry
        // over from the test before. They are put back before the new window is built, so that it
        // starts as an untitled project with nothing to save.
        MainDialog::resetFinalized();
        param->setCurrentProject(QString());
        data->isSaved = true;
        // Fresh per test, so that no save dialog asks about replacing a file.
        dir = std::make_unique<QTemporaryDir>();
        window = std::make_unique<MainDialog>(nullptr);
        // The window is sized but not shown. Tests that click buttons, type into fields or check
        // visibility call show() themselves.
        window->resize(1200, 800);
    }

    void cleanup()
    {
        // Cleared of unsaved work before the window goes, whatever state the test ended in, so
        // that the teardown meets a saved project.
        data->isSaved = true;
        window.reset();
    }

    void saveAsThenLoadRoundTrip()
    {
        drop({writeDrawing(*dir, "star.svg"), writeDrawing(*dir, "moon.svg")});
        QCOMPARE(formalNames(), QStringList({"star.svg", "moon.svg"}));
        QVERIFY(!data->isSaved);

        // Given without an extension on purpose: the file must appear as round.vnp while the title
        // shows only the base name.
        const QString path = dir->filePath("round");
        QCOMPARE(saveAs(path), QStringLiteral("0"));
        QVERIFY(data->isSaved);
        QVERIFY(QFile::exists(path + ".vnp"));
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ round"));

        // No answer is registered, because a saved project is replaced without a question. The
        // empty canvas then proves that the names found after the load come from the file.
        window->onClickNewProject();
        QCOMPARE(formalNames(), QStringList());
        QCOMPARE(panels().size(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ Undefined"));

        answerNextFileDialog(path + ".vnp");
        window->onClickLoad();
        QCOMPARE(formalNames(), QStringList({"star.svg", "moon.svg"}));
        QVERIFY(data->isSaved);
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ round"));
        QCOMPARE(panels().size(), 2);
        // An item in the model is not enough; its frame must also have been put on this window's
        // canvas.
        for (ItemInfo *item : data->ImageItem())
            QCOMPARE(item->frame->scene(), scene());
    }

    // The work-area check lets an item be saved up to 5 mm beyond the left
    // and top edges: reopened, every item stands where it was saved and the
    // job is the same. The drawing is 28 x 18 mm; turned by 90 degrees it
    // covers 18 x 28 mm about the same centre, 5 mm further in on the left
    // and out on the top.
    void reopenedProjectKeepsEveryPlace_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("angle");
        QTest::newRow("3 mm beyond the left") << "posXEdit" << "-3.15" << "";
        QTest::newRow("3 mm beyond the top") << "posYEdit" << "-3.15" << "";
        // The position boxes take the place of the unturned rectangle. A turn about the centre
        // moves the left edge in by (28 - 18) / 2 = 5 mm and the top edge out by as much. So -8.15
        // + 5 and 1.85 - 5 both give -3.15, the same overhang as in the rows without a turn.
        QTest::newRow("turned, 3 mm beyond the left") << "posXEdit" << "-8.15" << "90";
        QTest::newRow("turned, 3 mm beyond the top") << "posYEdit" << "1.85" << "90";
    }

    void reopenedProjectKeepsEveryPlace()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, angle);
        // Typing into the editor bar needs focus in a window that is shown.
        window->show();
        drop({writeDrawing(*dir, "star.svg"), writeDrawing(*dir, "moon.svg", {"#ff0000", "#0000ff"})});
        QCOMPARE(data->ImageItem().size(), 2);
        ItemInfo *star = data->ImageItem().first();
        // The selection is narrowed to the first item, so that the values typed into the editor
        // bar change it alone and the second stays as a reference.
        scene()->clearSelection();
        star->frame->setSelected(true);
        // Typed into the editor bar as the user does.
        const auto enter = [this](const QString &name, const QString &text) {
            // Found as the base class, so the same helper serves each box whatever kind of spin
            // box it is. A failing check returns from the lambda only: the test is then marked as
            // failed but carries on after the call.
            auto *edit = window->findChild<QAbstractSpinBox *>(name);
            QVERIFY(edit);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        if (!angle.isEmpty())
            enter("rotateEdit", angle);
        // Entered after the turn, so that the typed position is the last edit of the place.
        enter(box, typed);
        const QRectF area = scene()->sceneRect();
        // Makes sure the case is the intended one: the shape as turned must really cross the edge,
        // or the reopened project would prove nothing about it.
        QVERIFY(!area.contains(star->frame->placedShape()));
        // Rectangles and angles are copied by value, because New Project removes these items
        // before the comparison.
        const QList<QPair<QRectF, double>> saved {{star->frame->curRect, star->frame->angle},
                                                  {data->ImageItem().at(1)->frame->curRect,
                                                   data->ImageItem().at(1)->frame->angle}};
        QCOMPARE(saved.first().second, angle.isEmpty() ? 0.0 : 90.0);
        data->createGcode();
        // The job is kept from before the save, to be compared line by line with the one generated
        // from the reopened items.
        const QStringList job = data->getGcode();

        const QString path = dir->filePath("edge");
        QCOMPARE(saveAs(path), QStringLiteral("0"));
        window->onClickNewProject();
        QVERIFY(data->ImageItem().isEmpty());
        answerNextFileDialog(path + ".vnp");
        window->onClickLoad();
        QCOMPARE(formalNames(), QStringList({"star.svg", "moon.svg"}));
        for (int i = 0; i < saved.size(); ++i) {
            const GraphicsFlexibleFrame *frame = data->ImageItem().at(i)->frame;
            QCOMPARE(frame->scene(), scene());
            QCOMPARE(frame->curRect, saved.at(i).first);
            QCOMPARE(frame->angle, saved.at(i).second);
        }
        data->createGcode();
        QCOMPARE(data->getGcode(), job);
        // Saved again as it stands, the project still passes the check.
        data->isSaved = false;
        // With the flag left set, onClickSave would return 0 without writing anything, and the
        // result would say nothing about the work-area check.
        QCOMPARE(window->onClickSave(), 0);
    }

    void saveWritesToTheOpenProject()
    {
        const QString path = writeNativeProject("kept.vnp", {"star.svg"});
        answerNextFileDialog(path);
        window->onClickLoad();

        // A saved project is not written again.
        QFile::remove(path);
        // Deleting the file makes a write visible: success is reported, yet a file found here
        // again would mean that the save had written it.
        QCOMPARE(window->onClickSave(), 0);
        QVERIFY(!QFile::exists(path));

        drop({writeDrawing(*dir, "moon.svg")});
        QVERIFY(!data->isSaved);
        // No file dialog is answered here, since the path of the loaded project is used. The load
        // that follows shows that the new item went into that file beside the old one.
        QCOMPARE(window->onClickSave(), 0);
        QVERIFY(data->isSaved);
        window->onClickNewProject();
        answerNextFileDialog(path);
        window->onClickLoad();
        QCOMPARE(formalNames(), QStringList({"star.svg", "moon.svg"}));
    }

    void saveAsNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "plain" << "plain.vnp";
        QTest::newRow("extension") << "named.vnp" << "named.vnp";
        // Only the lower-case extension counts as present when saving, so this name receives a
        // second one. Opening is more lenient, as nativeProjectInCapitalsIsLoadedNatively shows.
        QTest::newRow("capital extension") << "upper.VNP" << "upper.VNP.vnp";
    }

    void saveAsNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        drop({writeDrawing(*dir, "star.svg")});
        QCOMPARE(saveAs(dir->filePath(chosen)), QStringLiteral("0"));
        QVERIFY(QFile::exists(dir->filePath(written)));
    }

    void untitledSaveAsksForAName()
    {
        drop({writeDrawing(*dir, "star.svg")});
        // An empty answer stands for a cancelled file dialog. The save then returns 506 and the
        // project stays unsaved, so the next attempt asks for a name again.
        answerNextFileDialog(QString());
        QCOMPARE(window->onClickSave(), 506);
        QVERIFY(!data->isSaved);

        answerNextFileDialog(dir->filePath("asked"));
        QCOMPARE(window->onClickSave(), 0);
        QVERIFY(QFile::exists(dir->filePath("asked.vnp")));
    }

    void unsavedWorkQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no discards") << int(QMessageBox::No) << true;
        QTest::newRow("cancel keeps") << int(QMessageBox::Cancel) << false;
    }

    void unsavedWorkQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        drop({writeDrawing(*dir, "star.svg")});
        QString title;
        QString text;
        // Both strings are filled while onClickNewProject waits for the box, so they can be
        // compared as soon as it returns.
        answerNextBox(answer, &title, &text);
        window->onClickNewProject();
        QCOMPARE(title, QStringLiteral("confirmation"));
        QCOMPARE(text, QStringLiteral("This project is modified. \nDo you want to save changes?"));
        // One flag covers both outcomes: after No the items and their panels are gone, after
        // Cancel both are still there.
        QCOMPARE(formalNames().isEmpty(), replaced);
        QCOMPARE(panels().isEmpty(), replaced);
    }

    void unsavedWorkQuestionYesSaves()
    {
        drop({writeDrawing(*dir, "star.svg")});
        // Two dialogs follow each other within one call, first the question and then the file
        // name, so both answers have to be registered before it starts.
        answerNextBox(QMessageBox::Yes);
        answerNextFileDialog(dir->filePath("yes"));
        window->onClickNewProject();
        QVERIFY(QFile::exists(dir->filePath("yes.vnp")));
        QCOMPARE(formalNames(), QStringList());

        // Yes, then a cancelled name: nothing is replaced.
        drop({writeDrawing(*dir, "moon.svg")});
        answerNextBox(QMessageBox::Yes);
        answerNextFileDialog(QString());
        // The cancelled name counts as a cancelled New Project: going on after a save that did not
        // happen would lose the drawing.
        window->onClickNewProject();
        QCOMPARE(formalNames(), QStringList({"moon.svg"}));
    }

    void importErrorsListedInNameOrder()
    {
        // Passed with zebra ahead of apple, so that the sorted order expected below cannot come
        // from the order of the drop. The third file is valid and must be imported despite the two
        // failures.
        const QStringList broken {writeFile(dir->filePath("zebra.svg"), "<svg"),
                                  writeFile(dir->filePath("apple.png"), "not a picture"),
                                  writeDrawing(*dir, "fine.svg")};
        QStringList names;
        // Capturing by reference works because the drop does not return before the dialog is
        // accepted. Checking for a table as well as the title keeps the handler from accepting
        // some other dialog.
        whenModalShown([&names](QWidget *widget) {
            auto *table = widget->findChild<QTableWidget *>();
            if (!table || widget->windowTitle() != QStringLiteral("Notification"))
                return false;
            for (int row = 0; row < table->rowCount(); ++row)
                names << table->item(row, 0)->text();
            qobject_cast<QDialog *>(widget)->accept();
            return true;
        });
        drop(broken);
        QCOMPARE(names, QStringList({broken.at(1), broken.at(0)}));
        QCOMPARE(formalNames(), QStringList({"fine.svg"}));
        QCOMPARE(panels().size(), 1);
    }

    void droppedProjectOpensAloneAfterTheQuestion()
    {
        const QString project = writeNativeProject("dropped.vnp", {"star.svg"});
        drop({writeDrawing(*dir, "moon.svg")});
        const QString picture = writeDrawing(*dir, "sun.svg");

        answerNextBox(QMessageBox::Cancel);
        // The picture ahead of the project must not slip in: after Cancel neither file has changed
        // the canvas, and after No only the content of the project is on it.
        drop({picture, project});
        QCOMPARE(formalNames(), QStringList({"moon.svg"}));

        answerNextBox(QMessageBox::No);
        drop({picture, project});
        QCOMPARE(formalNames(), QStringList({"star.svg"}));
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ dropped"));
    }

    void nativeProjectInCapitalsIsLoadedNatively()
    {
        const QString saved = writeNativeProject("caps.vnp", {"star.svg"});
        const QString upper = dir->filePath("CAPS.VNP");
        QVERIFY(QFile::copy(saved, upper));
        drop({upper});
        QCOMPARE(formalNames(), QStringList({"star.svg"}));
        // Loaded as the program's own format, the project counts as saved and keeps its path as
        // given. A browser project is left unsaved instead, which tells the two ways of opening
        // apart.
        QVERIFY(data->isSaved);
        QCOMPARE(data->projPath, upper);
    }

    void browserProjectDropped_data()
    {
        QTest::addColumn<bool>("nativeExists");
        QTest::newRow("new name") << false;
        QTest::newRow("native file exists") << true;
    }

    void browserProjectDropped()
    {
        QFETCH(bool, nativeExists);
        QTemporaryDir own;
        // An empty object is enough for a browser project to open; it gives no items, but still
        // sets the title.
        const QString browser = writeFile(own.filePath("web.vnw"), "{}");
        const QString native = own.filePath("web.vnp");
        // The content is only a marker, not a project, so that any overwriting shows up in the
        // comparison below.
        if (nativeExists)
            writeFile(native, "precious");
        drop({browser});
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ web"));
        QVERIFY(!data->isSaved);

        if (nativeExists) {
            // The file beside it is not the user's to overwrite unasked.
            answerNextFileDialog(QString());
            // The result 506 shows that a name was asked for, since it comes from the cancelled
            // dialog. A direct save would have returned 0 and replaced the marker.
            QCOMPARE(window->onClickSave(), 506);
            QFile file(native);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("precious"));
        } else {
            // With no file of that name in the way, the save goes beside the browser project under
            // the same base name without a dialog.
            QCOMPARE(window->onClickSave(), 0);
            QVERIFY(QFile::exists(native));
        }
    }

    void panelsFollowItemsWithOneName()
    {
        const QString path = writeNativeProject("twins.vnp", {"star.svg", "moon.svg"});
        // Two items with one formal name, as a project file may hold them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        // Closed before writeFile opens the same path for writing. The name is then replaced
        // throughout the raw text by one of equal length.
        file.close();
        text.replace("moon", "star");
        writeFile(path, text);
        answerNextFileDialog(path);
        window->onClickLoad();
        QCOMPARE(formalNames(), QStringList({"star.svg", "star.svg"}));
        QCOMPARE(panels().size(), 2);

        const QList<ParamWidget *> before = panels();
        // The same pointers in the same order must come back: a refresh keeps each item's panel,
        // even where the formal names cannot tell the items apart.
        window->onUpdateParam();
        QCOMPARE(panels(), before);
    }

    void libraryDrawingAdded()
    {
        window->show();
        SelectListDialog *library = picker("Image Library");
        QVERIFY(library);
        QTest::mouseClick(window->findChild<QAbstractButton *>("LibraryButton"), Qt::LeftButton);
        QVERIFY(library->isVisible());
        QVERIFY(pickFirst(library));
        // Choosing an entry also closes the library, so the drawing is on the canvas without a
        // further click.
        QVERIFY(!library->isVisible());
        QCOMPARE(data->ImageItem().size(), 1);
        QCOMPARE(data->ImageItem().first()->frame->scene(), scene());
        QCOMPARE(panels().size(), 1);
        // No undo record, but the close question protects it.
        QVERIFY(!data->isSaved);
    }

    void materialAppliedToEveryRow_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes applies") << int(QMessageBox::Yes);
        QTest::newRow("no keeps") << int(QMessageBox::No);
    }

    void materialAppliedToEveryRow()
    {
        QFETCH(int, answer);
        drop({writeDrawing(*dir, "star.svg"), writeDrawing(*dir, "moon.svg")});
        const QList<ParamWidget *> before = panels();
        // Read before the choice, as the rows may be changed in place and the old value would then
        // be lost.
        const short oldSpeed = data->ImageItem().first()->params.first()->speed;
        SelectListDialog *materials = picker("Parameter Library");
        QVERIFY(materials);
        QString title;
        // The question is raised while pickFirst confirms the entry, so the answer has to be
        // registered ahead of it.
        answerNextBox(answer, &title);
        auto *material = dynamic_cast<MaterialListedData *>(pickFirst(materials));
        QVERIFY(material);
        QCOMPARE(title, QStringLiteral("Confirmation"));
        // After No the expected value is the old speed, so the same loops below check that nothing
        // was changed.
        const short speed = answer == QMessageBox::Yes ? material->engraveParam.speed : oldSpeed;
        for (ItemInfo *item : data->ImageItem()) {
            for (ParamData *row : item->params)
                QCOMPARE(row->speed, speed);
        }
        // Refreshed in place, showing the new values.
        QCOMPARE(panels(), before);
        for (ParamWidget *panel : panels()) {
            QList<int> shown;
            // Looks for the speed among all spin boxes of the panel's table, so the check does not
            // depend on the column that shows it.
            for (QSpinBox *box : panel->table()->findChildren<QSpinBox *>())
                shown << box->value();
            QVERIFY2(shown.contains(speed), qPrintable(QString::number(speed)));
        }
        // The general engraving parameters follow the answer too: they take the material's speed
        // after Yes and keep the old one after No.
        QCOMPARE(data->engraveParam.speed, speed);
    }

    void panelsFollowUndo()
    {
        window->show();
        drop({writeDrawing(*dir, "star.svg")});
        // Dropped separately to make two steps in the history, so that one Undo takes back only
        // the second drawing.
        drop({writeDrawing(*dir, "moon.svg")});
        QCOMPARE(panels().size(), 2);
        QTest::mouseClick(window->findChild<QAbstractButton *>("UndoButton"), Qt::LeftButton);
        QCOMPARE(panels().size(), 1);
        QTest::mouseClick(window->findChild<QAbstractButton *>("RedoButton"), Qt::LeftButton);
        QCOMPARE(panels().size(), 2);
    }

    void unrecordedEditsAskOnClose_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("arrow nudge") << "nudge";
        QTest::newRow("panel reorder") << "order";
        QTest::newRow("row reorder") << "row";
    }

    void unrecordedEditsAskOnClose()
    {
        QFETCH(QString, edit);
        // Two stroke colours give each item two parameter rows, which the row case needs, and two
        // drawings serve the panel case. Loading the file gives a saved state from which each edit
        // starts.
        const QString path = writeNativeProject("edits.vnp", {"star.svg", "moon.svg"}, {"#ff0000", "#0000ff"});
        answerNextFileDialog(path);
        window->onClickLoad();
        QVERIFY(data->isSaved);

        if (edit == "nudge") {
            window->show();
            GraphicsFlexibleFrame *frame = data->ImageItem().first()->frame;
            scene()->clearSelection();
            frame->setSelected(true);
            const QPointF before = frame->curRect.topLeft();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            // Sent straight to the scene, so the nudge does not depend on which widget has the
            // focus.
            QCoreApplication::sendEvent(scene(), &key);
            QVERIFY(frame->curRect.topLeft() != before);
        } else if (edit == "order") {
            window->onChangeOrder(0, 1);
            QCOMPARE(formalNames(), QStringList({"moon.svg", "star.svg"}));
        } else {
            // What a swatch dropped on another row of its panel reports.
            ItemInfo *item = data->ImageItem().first();
            QCOMPARE(item->params.first()->color, QColor("#ff0000"));
            // Emits the table's own signal in place of a real drag: row 0 goes to place 1, so blue
            // moves up to the front.
            emit panels().first()->table()->moveRow(0, 1);
            QCOMPARE(item->params.first()->color, QColor("#0000ff"));
        }
        QVERIFY(!data->isSaved);
    }

    // Undo or redo after a save leaves the saved state: closing, opening and
    // a new project ask about it; going back to where it was saved does not.
    void historyMoveAfterSaveAsks_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("then");
        QTest::newRow("undo, close") << "UndoButton" << "close";
        QTest::newRow("undo, new project") << "UndoButton" << "new project";
        QTest::newRow("undo, load") << "UndoButton" << "load";
        QTest::newRow("redo, close") << "RedoButton" << "close";
    }

    void historyMoveAfterSaveAsks()
    {
        QFETCH(QString, move);
        QFETCH(QString, then);
        window->show();
        drop({writeDrawing(*dir, "star.svg")});
        drop({writeDrawing(*dir, "moon.svg")});
        auto click = [this](const QString &button) {
            QTest::mouseClick(window->findChild<QAbstractButton *>(button), Qt::LeftButton);
        };
        // The opposite button, used at the end to return to the saved state.
        const QString back = move == "UndoButton" ? "RedoButton" : "UndoButton";
        // A redo needs something undone. In this case the project is saved with star alone, the
        // redo brings moon back and makes it unsaved, and the final undo returns to star.
        if (move == "RedoButton")
            click("UndoButton");
        const QStringList saved = formalNames();
        QCOMPARE(saveAs(dir->filePath("saved")), QStringLiteral("0"));
        QVERIFY(data->isSaved);

        click(move);
        QVERIFY(formalNames() != saved);
        QVERIFY(!data->isSaved);
        const QStringList shown = formalNames();
        QString title;
        answerNextBox(QMessageBox::Cancel, &title);
        if (then == "close") {
            // close() returns false when the window refuses to close, which is what Cancel must
            // bring about.
            QVERIFY(!window->close());
            QCOMPARE(title, QStringLiteral("close process"));
            QVERIFY(window->isVisible());
        } else if (then == "new project") {
            window->onClickNewProject();
            QCOMPARE(title, QStringLiteral("confirmation"));
        } else {
            window->onClickLoad();
            QCOMPARE(title, QStringLiteral("confirmation"));
        }
        QCOMPARE(formalNames(), shown);

        click(back);
        QCOMPARE(formalNames(), saved);
        // Saved again without a write: the flag follows the position in the history, so returning
        // to the point of the save is enough.
        QVERIFY(data->isSaved);
    }

    // A load or import that fails leaves an untitled project: Save asks for a
    // name and never writes the project open before, nor the failed file.
    void failedLoadLeavesTheOpenProjectAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("kept");
        const QString invalid = QStringLiteral("Existing invalid data.");
        // A native project is read item by item, so sun.svg, which stands before the unreadable
        // item, stays on the canvas. The browser project and the missing file leave nothing.
        QTest::newRow("native dropped") << "broken.vnp" << true << invalid << QStringList{"sun.svg"};
        QTest::newRow("native loaded") << "broken.vnp" << false << invalid << QStringList{"sun.svg"};
        // Numbers no item can use are invalid data too, and never reach the canvas or the editor bar.
        QTest::newRow("rotation 1e300 loaded") << "rotation.vnp" << false << invalid << QStringList{"sun.svg"};
        QTest::newRow("drawing resolution 0 dropped") << "resolution.vnp" << true << invalid
                                                      << QStringList{"sun.svg"};
        QTest::newRow("browser dropped") << "broken.vnw" << true << invalid << QStringList();
        QTest::newRow("browser imported") << "broken.vnw" << false << invalid << QStringList();
        QTest::newRow("missing native dropped") << "missing.vnp" << true
                                                << QStringLiteral("Failed to open project.") << QStringList();
    }

    void failedLoadLeavesTheOpenProjectAlone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dropped);
        QFETCH(QString, message);
        QFETCH(QStringList, kept);
        // The text "(none)" stands for a file that cannot be opened. A missing file thus compares
        // equal before and after, unless something has created it meanwhile.
        auto bytesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        QString failing = dir->filePath(kind);
        if (kind.endsWith(".vnp") && kind != "missing.vnp") {
            // A project of the program's own whose second item cannot be read.
            const QString path = writeNativeProject(kind, {"sun.svg", "moon.svg"});
            QJsonObject project = QJsonDocument::fromJson(bytesOf(path)).object();
            QJsonArray images = project.value("Image").toArray();
            // QJson values are copies, so a change to the item has no effect on the project until
            // it is put back into the array, and the array into the object.
            QJsonObject second = images.at(1).toObject();
            if (kind == "rotation.vnp") {
                second.insert("Rotation", 1e300);
            } else if (kind == "resolution.vnp") {
                // This local object hides the member of the same name within the block.
                QJsonObject data = second.value("ImageData").toObject();
                data.insert("Dpi", 0);
                second.insert("ImageData", data);
            } else {
                second.insert("ImageType", 9);
            }
            images.replace(1, second);
            project.insert("Image", images);
            writeFile(path, QJsonDocument(project).toJson());
        } else if (kind == "broken.vnw") {
            writeFile(failing, R"({"params": [{"fileName": "a.png"}], "vndCanvas": {"objects": []}})");
        }
        // Taken before anything tries to open the file, like the bytes of the open project further
        // down, so that the last two checks can show that neither was written.
        const QByteArray failingBytes = bytesOf(failing);
        const QString open = writeNativeProject("open.vnp", {"star.svg"});
        answerNextFileDialog(open);
        window->onClickLoad();
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ open"));
        const QByteArray openBytes = bytesOf(open);

        QString text;
        answerNextBox(QMessageBox::Ok, nullptr, &text);
        if (dropped) {
            drop({failing});
        } else {
            answerNextFileDialog(failing);
            // The two formats have separate commands, while a drop takes both and tells them apart
            // itself.
            if (kind.endsWith(".vnp"))
                window->onClickLoad();
            else
                window->onClickImportProject();
        }
        QCOMPARE(text, message);
        QCOMPARE(formalNames(), kept);
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ Undefined"));
        QVERIFY(data->projPath.isEmpty());
        // What the failed file gave is unsaved; an empty canvas has nothing to lose.
        QCOMPARE(data->isSaved, kept.isEmpty());

        // Gives every case something unsaved, also those that ended with an empty canvas, since a
        // saved project would return 0 without asking for a name.
        drop({writeDrawing(*dir, "new.svg")});
        answerNextFileDialog(QString());
        // The result 506 proves that the file dialog came up. Had the path of either earlier
        // project been kept, the save would have gone there without asking.
        QCOMPARE(window->onClickSave(), 506);
        answerNextFileDialog(dir->filePath("named"));
        QCOMPARE(window->onClickSave(), 0);
        QVERIFY(QFile::exists(dir->filePath("named.vnp")));
        QCOMPARE(bytesOf(open), openBytes);
        QCOMPARE(bytesOf(failing), failingBytes);
    }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests. The generated file is included after it because the class is declared in a source file,
// not a header.
QTEST_MAIN(TstMainDialogFlows)
#include "tst_mainDialogFlows.moc"
