/*
 * Feeds small models into a preset picker, clicks its tabs, rows and buttons, and checks which
 * rows are hidden and which entry it reports. init builds and shows a new dialog for each test and
 * looks up its tab bar and view, and cleanup deletes it. Tests pass a model with setListModel,
 * which adds tabs for its tags, and then read the result from the view or from selectedIndex. The
 * dialog only signals a choice or a cancel and stays open, so closing it is left to whoever
 * listens.
 */
#include "presets/libraryListModel.h"
#include "presets/materialListModel.h"
#include "presets/presetLanguage.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/dialogs/selectListView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

namespace {

// A parameter library for one machine model: one material per (name, tag).
QJsonObject materials(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray list;
    // Name and tag are given in English only, so the tests depend on the locale that initTestCase
    // sets.
    for (const auto &entry : entries)
        list.append(QJsonObject{{"MaterialName_en", entry.first},
                                {"AttributionTag_en", entry.second},
                                {"Thick", 3},
                                {"Parameter", QJsonObject{}}});
    return QJsonObject{{"LaserType", "LitoA"}, {"ProcessParameter", list}};
}

// A model that can hold a row without an entry.
class HoleyModel : public ListModelCore
{
public:
    HoleyModel() : ListModelCore(nullptr) {}
    // Does nothing, so dataList and tagList hold just what a test puts there by hand, a null entry
    // included.
    void setData(const QJsonObject &) override {}
};

// The image library that the build puts beside the executable.
QJsonObject libraryFile()
{
    // The path starts from the application's executable, not from this test's own. A file that
    // can't be opened gives an empty object.
    QFile file(QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/ImgPreset.vnpi");
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList tabTexts(const QTabBar *bar)
{
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i)
        texts << bar->tabText(i);
    return texts;
}

} // namespace

// The preset picker: tabs from the entries' tags, filtering, display modes and
// the selection it reports, driven through mouse events.
class TstSelectListDialog : public QObject
{
    Q_OBJECT

private:
    // The tab bar and the view are children of the dialog and live only as long as it does; init
    // sets all three anew.
    SelectListDialog *dialog = nullptr;
    QTabBar *tabBar = nullptr;
    SelectListView *view = nullptr;

    // tabRect uses the tab bar's own coordinates, so the click goes to the bar. The index must be
    // that of an existing tab.
    void clickTab(int index)
    {
        QTest::mouseClick(tabBar, Qt::LeftButton, Qt::NoModifier, tabBar->tabRect(index).center());
    }

    void clickRow(int row, bool twice = false)
    {
        // visualRect is in viewport coordinates, and an item view takes its mouse events there, so
        // both clicks go to the viewport. The row must be showing, as a hidden one has no place to
        // click.
        const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // One flag per model row, in row order and true where the view hides it, so a whole filter
    // result compares in one go.
    QList<bool> hiddenRows() const
    {
        QList<bool> hidden;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            hidden << view->isRowHidden(row);
        return hidden;
    }

    static void saveScreenshot(QWidget *widget, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(folder);
        // A failed save marks the running test as failed but returns only from this helper, so the
        // test goes on.
        QVERIFY(widget->grab().save(folder + "/" + name));
    }

private slots:
    // The locale is set for the whole run, before any model reads its names and tags.
    void initTestCase() { PresetLanguage::setLocale(QLocale(QLocale::English)); }

    void init()
    {
        dialog = new SelectListDialog(nullptr);
        tabBar = dialog->findChild<QTabBar *>();
        view = dialog->findChild<SelectListView *>();
        // When a check in init fails, QtTest doesn't run the test function, so the tests can use
        // these pointers without looking.
        QVERIFY(tabBar);
        QVERIFY(view);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    void cleanup()
    {
        // The models are locals of the tests and are gone by now; Qt's item views let go of a
        // model when it is destroyed.
        delete dialog;
        dialog = nullptr;
    }

    void form()
    {
        QCOMPARE(dialog->objectName(), QStringLiteral("SelectListDialog"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Dialog"));
        for (const char *name : {"frame_2", "ListWidget", "frame"})
            QVERIFY2(dialog->findChild<QWidget *>(name), name);
        const auto *select = dialog->findChild<QPushButton *>("SelectButton");
        const auto *cancel = dialog->findChild<QPushButton *>("CancelButton");
        QVERIFY(select && cancel);
        QCOMPARE(select->text(), QStringLiteral("Select"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(select->font().bold());
        QVERIFY(cancel->autoDefault());
        QCOMPARE(select->minimumSize(), QSize(100, 32));
        // Without a model there is just the tab for everything.
        QCOMPARE(tabTexts(tabBar), QStringList{"All"});
        QCOMPARE(tabBar->height(), 20);
    }

    void selectedIndexWithoutModelIsInvalid()
    {
        QVERIFY(!dialog->selectedIndex().isValid());
        // Called directly because no "Wood" tab exists to click yet; filtering has to cope with a
        // view that has no model.
        view->tabChange("Wood");
        QSignalSpy selected(dialog, SIGNAL(select()));
        QTest::mouseClick(dialog->findChild<QPushButton *>("SelectButton"), Qt::LeftButton);
        // The signal goes out even with nothing chosen, so a receiver must check that
        // selectedIndex is valid.
        QCOMPARE(selected.count(), 1);
        QVERIFY(!dialog->selectedIndex().isValid());
    }

    void tabsFromTags_data()
    {
        QTest::addColumn<QStringList>("firstTags");
        QTest::addColumn<QStringList>("secondTags");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("second model adds only new tags")
            << QStringList{"Wood", "Acrylic"} << QStringList{"Acrylic", "Paper"}
            << QStringList{"All", "Wood", "Acrylic", "Paper"};
        // A tag that reads "All" gets no tab of its own, since tabs are told apart by their text.
        QTest::newRow("tag named like the first tab")
            << QStringList{"All", "Wood"} << QStringList{} << QStringList{"All", "Wood"};
        // Repeats are dropped within one model as well as between two, and the order of first
        // appearance is kept.
        QTest::newRow("repeated tags") << QStringList{"Wood", "Wood", "Felt"}
                                       << QStringList{"Felt", "Wood"}
                                       << QStringList{"All", "Wood", "Felt"};
    }

    void tabsFromTags()
    {
        QFETCH(QStringList, firstTags);
        QFETCH(QStringList, secondTags);
        QFETCH(QStringList, tabs);
        QList<QPair<QString, QString>> first, second;
        for (const QString &tag : firstTags)
            first << qMakePair("m " + tag, tag);
        for (const QString &tag : secondTags)
            second << qMakePair("n " + tag, tag);
        MaterialListModel a, b;
        a.setData(materials(first));
        b.setData(materials(second));
        dialog->setListModel(&a);
        // Leaves "Wood" current in all three data rows before the second model arrives, which the
        // checks on the current tab and the hidden rows need.
        clickTab(1);
        dialog->setListModel(&b);
        QCOMPARE(tabTexts(tabBar), tabs);
        // New tabs go behind, the current tab stays, the new model's rows all show.
        QCOMPARE(tabBar->currentIndex(), 1);
        QCOMPARE(view->model(), &b);
        // The filter isn't applied to the new model by itself: in the first data row "Acrylic" and
        // "Paper" show although "Wood" is the current tab.
        QVERIFY(!hiddenRows().contains(true));
    }

    void nullModelChangesNothing()
    {
        MaterialListModel model;
        model.setData(materials({{"Birch", "Wood"}}));
        dialog->setListModel(&model);
        dialog->setListModel(nullptr);
        // The earlier model stays in the view, and its tabs stay too.
        QCOMPARE(view->model(), &model);
        QCOMPARE(tabTexts(tabBar), (QStringList{"All", "Wood"}));
    }

    void tabsFilterByExactTag()
    {
        MaterialListModel model;
        model.setData(materials({{"Birch", "Wood"}, {"Clear", "Acrylic"}, {"Cork", "wood"},
                                 {"Oak", "Wood"}}));
        dialog->setListModel(&model);
        // Tags differ by case, so "Wood" and "wood" get separate tabs.
        QCOMPARE(tabTexts(tabBar), (QStringList{"All", "Wood", "Acrylic", "wood"}));

        clickTab(1);
        // "Wood" matches rows 0 and 3 only; Cork, tagged "wood", is hidden with the acrylic.
        QCOMPARE(hiddenRows(), (QList<bool>{false, true, true, false}));
        clickTab(3);
        QCOMPARE(hiddenRows(), (QList<bool>{true, true, false, true}));
        // The first tab shows everything whatever its caption reads.
        tabBar->setTabText(0, QStringLiteral("Alle"));
        clickTab(0);
        QCOMPARE(hiddenRows(), (QList<bool>{false, false, false, false}));
    }

    void rowWithoutEntryIsHidden()
    {
        HoleyModel model;
        // Row 0 has no entry and so no tag to match: it is hidden under "Wood" but shown under the
        // first tab, which compares no tags.
        model.dataList << nullptr << new ListedDataCore("Birch", "Wood");
        model.tagList << "Wood";
        dialog->setListModel(&model);
        clickTab(1);
        QCOMPARE(hiddenRows(), (QList<bool>{true, false}));
        clickTab(0);
        QCOMPARE(hiddenRows(), (QList<bool>{false, false}));
    }

    void displayModes()
    {
        LibraryListModel library;
        library.setData(QJsonObject{{"Image", QJsonArray{QJsonObject{{"ImageName_en", "Star"}}}}});
        dialog->setListModel(&library);
        // The kind of model decides the display: a library model switches the view to icons on a
        // grid, a material model to a plain list.
        QCOMPARE(view->viewMode(), QListView::IconMode);
        QCOMPARE(view->iconSize(), QSize(40, 40));
        QCOMPARE(view->gridSize(), QSize(60, 60));
        QCOMPARE(view->spacing(), 10);
        QCOMPARE(view->movement(), QListView::Snap);

        // A second dialog starts without the icon settings above, so the list mode is judged on
        // its own.
        SelectListDialog other(nullptr);
        auto *otherView = other.findChild<SelectListView *>();
        MaterialListModel model;
        model.setData(materials({{"Birch", "Wood"}}));
        other.setListModel(&model);
        QCOMPARE(otherView->viewMode(), QListView::ListMode);
        // A default QSize is invalid, which for a QListView means that no grid is set.
        QCOMPARE(otherView->gridSize(), QSize());
    }

    void currentEntrySurvivesFiltering()
    {
        MaterialListModel model;
        model.setData(materials({{"Birch", "Wood"}, {"Clear", "Acrylic"}}));
        dialog->setListModel(&model);
        // Makes row 1 current while it still shows; the "Wood" tab then hides it without clearing
        // the selection.
        clickRow(1);
        QCOMPARE(dialog->selectedIndex().row(), 1);
        clickTab(1);
        QVERIFY(view->isRowHidden(1));

        QSignalSpy selected(dialog, SIGNAL(select()));
        QTest::mouseClick(dialog->findChild<QPushButton *>("SelectButton"), Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        const QModelIndex index = dialog->selectedIndex();
        // The entry travels as a pointer under UserRole, so this proves it is the model's own
        // object and not one that looks alike.
        QCOMPARE(model.data(index, Qt::UserRole).value<ListedDataCore *>(), model.dataList.at(1));
        QVERIFY(dialog->isVisible());
    }

    void doubleClickSelectsOnce()
    {
        MaterialListModel model;
        model.setData(materials({{"Birch", "Wood"}, {"Clear", "Acrylic"}, {"Felt", "Textile"}}));
        dialog->setListModel(&model);
        QSignalSpy selected(dialog, SIGNAL(select()));
        clickRow(2, true);
        // The helper sends a single click and then a double click, which together must give one
        // signal, not two.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(dialog->selectedIndex().row(), 2);
    }

    void cancelOnlySignals()
    {
        QSignalSpy cancelled(dialog, SIGNAL(cancel()));
        QSignalSpy selected(dialog, SIGNAL(select()));
        QTest::mouseClick(dialog->findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(selected.count(), 0);
        // The dialog doesn't close itself on cancel, and nothing is reported as selected.
        QVERIFY(dialog->isVisible());
    }

    // Apart from the window showing up, the only check is that the pictures can be written; their
    // content is for people to look at.
    void screenshots()
    {
        LibraryListModel library;
        library.setData(libraryFile());
        SelectListDialog images(nullptr);
        images.setWindowTitle("Image Library");
        images.setListModel(&library);
        images.show();
        QVERIFY(QTest::qWaitForWindowExposed(&images));
        saveScreenshot(&images, "selectListDialog-library.png");

        MaterialListModel model;
        model.setData(materials({{"Birch plywood 3 mm", "Wood"}, {"MDF 3 mm", "Wood"},
                                 {"Clear acrylic 2 mm", "Acrylic"}, {"Kraft paper", "Paper"},
                                 {"Cardboard 2 mm", "Paper"}}));
        dialog->setWindowTitle("Parameter Library");
        dialog->setListModel(&model);
        // The click puts a selected row into the picture.
        clickRow(0);
        saveScreenshot(dialog, "selectListDialog-materials.png");
    }
};

QTEST_MAIN(TstSelectListDialog)
#include "tst_selectListDialog.moc"
