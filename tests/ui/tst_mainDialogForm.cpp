// The form is compiled here from the window's own form file.
#include "../../app/src/ui/ui_mainDialog.h"

#include "ui/widgets/customPushButton.h"
#include "ui/widgets/itemShapeWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QDir>
#include <QMainWindow>
#include <QtTest>

namespace {

// Both sides of an icon comparison pass through here: the same 24 x 24 size, normal mode and
// ARGB32 format, so that QImage's equality compares pixels and not storage formats. An icon with
// no picture gives a null image.
QImage iconImage(const QIcon &icon, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Goes through QIcon and iconImage() as the button's own icon does, so any scaling is the same on
// both sides. A file that can't be read comes back as a null image, which callers have to check
// for.
QImage resourceImage(const QString &file)
{
    return iconImage(QIcon(QStringLiteral(":/uiIcon/src/ui/resource/icon/") + file));
}

} // namespace

// The main window's widget tree as the form builds it, without the window's code.
class TstMainDialogForm : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase() and then shared by the test functions, so a test that changed
    // a widget would affect those declared after it.
    QMainWindow window;
    Ui_MainDialog ui;

    // Searches the whole tree below the window, not just its direct children. The result is
    // nullptr when the name is missing or the widget is not a T, so check it before use where a
    // clear failure is wanted instead of a crash.
    template <typename T>
    T *child(const QString &name)
    {
        return window.findChild<T *>(name);
    }

private slots:
    // Runs once before the other slots; until then the pointers in ui are not set.
    void initTestCase() { ui.setupUi(&window); }

    // The trailing underscore is needed: a class can't have a data member and a function that are
    // both called window.
    void window_()
    {
        QCOMPARE(window.objectName(), QStringLiteral("MainDialog"));
        QCOMPARE(window.windowTitle(), QStringLiteral("QMain"));
        QCOMPARE(window.size(), QSize(1500, 869));
        // QFont::family() returns the family that was asked for, not the one found on the system,
        // so this holds on machines without the font.
        QCOMPARE(window.font().family(), QStringLiteral("Meiryo UI"));
        QCOMPARE(window.font().pointSize(), 12);
        QCOMPARE(window.centralWidget(), ui.centralWidget);
        QCOMPARE(window.menuBar(), ui.menuBar);
        QCOMPARE(window.statusBar(), ui.statusBar);
        QCOMPARE(ui.statusBar->minimumSize(), QSize(40, 30));
        QCOMPARE(ui.statusBar->styleSheet(), QStringLiteral("background-color:rgb(0, 0, 0);"));
    }

    void namedWidgetsAndTheirClasses()
    {
        // The lookup by QWidget would succeed for any widget of that name; the cast proves that
        // the form creates the custom class. A missing widget gives nullptr here as well and fails
        // before the next line uses it.
        QVERIFY(qobject_cast<ItemShapeWidget *>(child<QWidget>("shapeControlWidget")));
        QCOMPARE(child<QWidget>("shapeControlWidget")->minimumWidth(), 300);
        QVERIFY(qobject_cast<VerticalOrderedWidget *>(ui.ParamDisplayArea->widget()));
        QCOMPARE(ui.ParamDisplayArea->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));
        QCOMPARE(ui.ParamAndMaintenance->count(), 1);
        QCOMPARE(ui.ParamAndMaintenance->currentWidget()->objectName(), QStringLiteral("ParamWidget"));
        QCOMPARE(ui.ParamAndMaintenance->minimumSize(), QSize(400, 400));
        QVERIFY(child<QWidget>("GraphicsViewArea"));
        QVERIFY(!child<QWidget>("GraphicsViewArea")->layout());
        // Without a layout the children keep the positions written in the form, which
        // jobButtonsInARow() relies on.
        QVERIFY(!child<QWidget>("ControlFrame")->layout());
        QCOMPARE(child<QWidget>("ControlFrame")->minimumSize(), QSize(450, 100));
        QCOMPARE(ui.NeedTime->text(), QStringLiteral("Required Time"));
        QCOMPARE(ui.NeedTime->font().family(), QStringLiteral("Yu Gothic"));
        QVERIFY(ui.NeedTime->font().bold());
        QCOMPARE(ui.ParamDisplayArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(ui.ParamDisplayArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(ui.ParamDisplayArea->widgetResizable());
    }

    // Both widths belong to the form, although the maximum lies below the minimum.
    void controlColumnWidths()
    {
        QCOMPARE(ui.ControlAndInfoArea->minimumWidth(), 450);
        QCOMPARE(ui.ControlAndInfoArea->maximumWidth(), 400);
    }

    // Feeds buttons() one row per button. The values in a row must follow the order of the
    // columns, and buttons() fetches them by these column names.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("shortcut");
        // The button's name doubles as the row's tag, so a failure report names the button. The
        // shortcut may be left out.
        const auto row = [](const char *name, const char *container, const char *icon, const char *tip,
                            const char *shortcut = "") {
            QTest::newRow(name) << name << container << icon << tip << shortcut;
        };
        row("ProjectLoadButton", "frame_6", "ic_insert_drive_file_black_24dp.png", "Load Project");
        row("ProjectSaveButton", "frame_6", "ic_save_black_24dp.png", "Save Project");
        row("MaterialButton", "frame_6", "ic_style_black_24dp.png", "Parameter Library");
        row("ManualButton", "frame_5", "ic_import_contacts_black_24dp.png", "Manual");
        row("ForumButton", "frame_5", "forum.png", "Forum");
        row("OptionButton", "frame_5", "ic_subject_black_24dp.png", "Option");
        row("LoadImageButton", "GraphControlFrame", "Import.png", "Image Load", "Ctrl+I");
        row("LibraryButton", "GraphControlFrame", "ic_photo_library_black_24dp.png", "Image Library");
        row("CopyButton", "GraphControlFrame", "ic_content_copy_black_24dp.png", "Copy", "Ctrl+C");
        row("PasteButton", "GraphControlFrame", "ic_content_paste_black_24dp.png", "Paste", "Ctrl+V");
        row("DeleteButton", "GraphControlFrame", "ic_delete_black_24dp.png", "Delete");
        row("UndoButton", "GraphControlFrame", "ic_undo_black_24dp.png", "Undo", "Ctrl+Z");
        row("RedoButton", "GraphControlFrame", "ic_redo_black_24dp.png", "Redo", "Ctrl+Y");
        row("ZoomInButton", "ViewControlFrame", "ic_zoom_in_black_24dp.png", "Zoom In");
        row("ZoomOutButton", "ViewControlFrame", "ic_zoom_out_black_24dp.png", "Zoom Out");
        row("ActualSizeButton", "ViewControlFrame", "ic_zoom_out_map_black_24dp.png", "View Fitting");
        // The blank at the end of the tool tip counts, since the text is compared exactly.
        row("ShowGridButton", "ViewControlFrame", "ic_border_clear_black_24dp.png", "Switch Grid ");
        row("ReturnToOrigin", "ControlFrame", "ReturnToOrigin.png", "Return To Origin");
        row("ConfirmPosition", "ControlFrame", "ic_place_white_24dp.png", "Confirm Position");
        row("CheckProcessRange", "ControlFrame", "ic_settings_overscan_white_24dp.png", "Process Range");
        row("StartProcessing", "ControlFrame", "ic_play_arrow_white_24dp.png", "Process Start");
        row("ResetProcessing", "ControlFrame", "ic_stop_white_24dp.png", "Process Reset");
        row("CalcNeedTime", "frame", "ic_access_time_24px.png", "Required Time Estimation");
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QString, icon);
        QFETCH(QString, toolTip);
        QFETCH(QString, shortcut);

        // Looked up as QPushButton, the type that plain and custom buttons share, so one function
        // can test both.
        auto *button = child<QPushButton>(name);
        QVERIFY(button);
        // parentWidget() is the direct parent. A layout between the two does not count, but a
        // frame added in between would change the result.
        QCOMPARE(button->parentWidget()->objectName(), container);
        // Only the time button is a plain push button.
        QCOMPARE(dynamic_cast<CustomPushButton *>(button) != nullptr, name != QLatin1String("CalcNeedTime"));
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->iconSize(), QSize(24, 24));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(button->shortcut(), QKeySequence(shortcut));
        const QImage expected = resourceImage(icon);
        // Two null images compare equal, so without this check a missing picture on both sides
        // would pass.
        QVERIFY(!expected.isNull());
        QCOMPARE(iconImage(button->icon()), expected);
    }

    void buttonSizesAndFlags()
    {
        // A failed check leaves the function at once, so the names after it are not tested in that
        // run.
        for (const char *name : {"ProjectLoadButton", "ProjectSaveButton", "MaterialButton", "ManualButton",
                                 "ForumButton", "OptionButton"}) {
            QCOMPARE(child<QPushButton>(name)->minimumSize(), QSize(60, 60));
            QVERIFY(child<QPushButton>(name)->isFlat());
        }
        for (const char *name : {"LoadImageButton", "LibraryButton", "CopyButton", "PasteButton", "UndoButton",
                                 "RedoButton", "ZoomInButton", "ZoomOutButton", "ActualSizeButton",
                                 "ShowGridButton"}) {
            QCOMPARE(child<QPushButton>(name)->maximumSize(), QSize(36, 36));
            QVERIFY(child<QPushButton>(name)->isFlat());
        }
        // Checked apart from the loop above because this button has a fixed size: minimum and
        // maximum are both 36 x 36.
        QCOMPARE(ui.DeleteButton->minimumSize(), QSize(36, 36));
        QCOMPARE(ui.DeleteButton->maximumSize(), QSize(36, 36));
        QVERIFY(ui.DeleteButton->isDefault());
        QVERIFY(ui.LibraryButton->statusTip().isEmpty());
        QVERIFY(ui.LibraryButton->whatsThis().isEmpty());

        QVERIFY(ui.ShowGridButton->isCheckable());
        QVERIFY(!ui.ShowGridButton->isChecked());
        // The checked state has its own picture in the same icon. The unchecked one is compared in
        // buttons().
        QCOMPARE(iconImage(ui.ShowGridButton->icon(), QIcon::On), resourceImage("ic_border_all_black_24dp.png"));

        QVERIFY(!ui.CheckProcessRange->isFlat());
        QVERIFY(!ui.StartProcessing->isCheckable());
        QVERIFY(!ui.StartProcessing->autoDefault());
        QCOMPARE(ui.CalcNeedTime->minimumSize(), QSize(20, 20));
        QCOMPARE(ui.CalcNeedTime->maximumSize(), QSize(25, 25));
    }

    // The rectangles are x, y, width and height. The first button ends at 10 + 56 = 66 and the
    // next starts at 75, a gap of 9; the start button ends at 220 + 140 = 360, 10 before the reset
    // button.
    void jobButtonsInARow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("ReturnToOrigin") << "ReturnToOrigin" << QRect(10, 20, 56, 56);
        QTest::newRow("ConfirmPosition") << "ConfirmPosition" << QRect(75, 20, 56, 56);
        QTest::newRow("CheckProcessRange") << "CheckProcessRange" << QRect(140, 20, 56, 56);
        QTest::newRow("StartProcessing") << "StartProcessing" << QRect(220, 20, 140, 56);
        QTest::newRow("ResetProcessing") << "ResetProcessing" << QRect(370, 20, 56, 55);
    }
    void jobButtonsInARow()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // geometry() is relative to the parent frame. As that frame has no layout, the values hold
        // before the window is shown.
        QCOMPARE(child<QPushButton>(name)->geometry(), geometry);
    }

    void separators()
    {
        for (const char *name : {"line_11", "line_20", "line_4", "line_5", "line_6", "line_3", "line_7",
                                 "line_8", "line_9", "line_10"})
            QCOMPARE(child<QFrame>(name)->styleSheet(), QStringLiteral("background-color: rgb(224, 224, 224);"));
        // These two are upright and darker than the others, 189 against 224 in each colour
        // channel.
        for (const char *name : {"line", "line_2"}) {
            QCOMPARE(child<QFrame>(name)->styleSheet(), QStringLiteral("background-color: rgb(189, 189, 189);"));
            QCOMPARE(child<QFrame>(name)->minimumHeight(), 40);
            QCOMPARE(child<QFrame>(name)->frameShape(), QFrame::VLine);
        }
        QCOMPARE(ui.line_11->frameShape(), QFrame::HLine);
        QCOMPARE(ui.line_20->frameShape(), QFrame::HLine);
    }

    void everyIconOfTheProgramLoads()
    {
        const QDir folder(QStringLiteral(":/uiIcon/src/ui/resource/icon"));
        const QStringList files = folder.entryList(QDir::Files);
        // Has to be changed whenever an icon is added or removed. It also catches an empty
        // listing, for which the loop below would check nothing.
        QCOMPARE(files.size(), 40);
        for (const QString &file : files) {
            // Loaded directly as an image, without QIcon, so a file that can't be decoded shows up
            // as null under its own name.
            const QImage image(folder.filePath(file));
            QVERIFY2(!image.isNull(), qPrintable(file));
            QVERIFY2(image.width() >= 7 && image.width() == image.height(), qPrintable(file));
        }
    }

    // Shown, the form lays out without the window's code.
    void looksAsBuilt()
    {
        // Comes last because Qt Test runs the slots in the order of their declaration: the checks
        // above see the form before it is shown. The heights below are meaningful only once
        // showing the window has run its layouts.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ui.ToolWidget->height() >= 60 && ui.ToolWidget->height() <= 100);
        QVERIFY(ui.UtilityFrame->height() >= 60);
        QVERIFY(ui.ProjectLoadButton->isVisible());
    }
};

// The macro creates the QApplication before the test object, which is needed because the object
// holds a QMainWindow as a member.
QTEST_MAIN(TstMainDialogForm)
#include "tst_mainDialogForm.moc"
