/*
 * Writes an image library of good, damaged and shipped drawings, opens the main window on it and
 * picks entries by name. A drawing that can be placed must become one item in the scene; one that
 * cannot must be reported in a table and leave the project as it was. Placed drawings are also
 * saved and loaded again, and the two items compared. The library is written once in
 * initTestCase() and the window is new for each test, while SysParam and the window's DataManager
 * are shared by them.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "presets/libraryListedData.h"
#include "presets/presetLanguage.h"
#include "transfer/svgParser.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/itemFixture.h"
#include "support/modalDriver.h"
#include "support/simulatedPortList.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The name is what pick() searches for and takes at its first match, so it has to be unique within
// the library.
QJsonObject entry(const QString &name, const QJsonObject &data)
{
    return QJsonObject{{"ImageName_en", name}, {"AttributionTag_en", "Shapes"}, {"ImageData", data}};
}

// A path whose one element has no bounding box (type 0).
QJsonObject unreadableDrawing()
{
    const QJsonObject element{{"PathElement_Type", 0}, {"PathElement_Point", QJsonObject{{"Point_X", 1}, {"Point_Y", 2}}}};
    const QJsonObject path{{"Common", QJsonObject{{"Common_Display", true}}},
                           {"PathElementList", QJsonArray{element}}};
    return QJsonObject{{"Dpi", 96}, {"PathList", QJsonArray{path}}, {"ColorMap", QJsonArray{QJsonObject{{"Color", "#000000"}}}}};
}

// Here the path list itself is absent, while drawingOfEmptyPaths() has a list whose paths hold no
// elements.
QJsonObject drawingWithoutPaths()
{
    return QJsonObject{{"Dpi", 96}, {"ColorMap", QJsonArray{QJsonObject{{"Color", "#000000"}}}}};
}

QJsonObject drawingOfEmptyPaths()
{
    const QJsonObject path{{"Common", QJsonObject{{"Common_Display", true}}}, {"PathElementList", QJsonArray{}}};
    return QJsonObject{{"Dpi", 96}, {"PathList", QJsonArray{path, path}}};
}

// The drawing with one number replaced: key names a member of the drawing,
// of its view box ("ViewBox/..."), or of its first path's attributes
// ("path/...", "path/Common_Transform/...").
QJsonObject withNumber(QJsonObject drawing, const QString &key, double value)
{
    // Values taken out of a QJsonObject are copies, so each level is read, changed and inserted
    // back from the inside outwards; without the inserts the change would be lost.
    const QStringList parts = key.split('/');
    if (parts.first() == "ViewBox") {
        QJsonObject box = drawing.value("ViewBox").toObject();
        box.insert(parts.last(), value);
        drawing.insert("ViewBox", box);
    } else if (parts.first() == "path") {
        QJsonArray paths = drawing.value("PathList").toArray();
        QJsonObject path = paths.at(0).toObject();
        QJsonObject common = path.value("Common").toObject();
        // "path/Common_Transform/Transform_4" has three parts and changes a member of an object
        // inside the attributes; "path/Common_StrokeWidth" has two and changes an attribute
        // directly.
        if (parts.size() == 3) {
            QJsonObject inner = common.value(parts.at(1)).toObject();
            inner.insert(parts.at(2), value);
            common.insert(parts.at(1), inner);
        } else {
            common.insert(parts.at(1), value);
        }
        path.insert("Common", common);
        paths.replace(0, path);
        drawing.insert("PathList", paths);
    } else {
        drawing.insert(key, value);
    }
    return drawing;
}

// The drawing with a colour map of as many different colours: one row each,
// more than a project item holds.
QJsonObject withColours(QJsonObject drawing, int count)
{
    // The index, written as six hexadecimal digits, serves as the colour: 255 gives #0000ff and
    // 65536 gives #010000, so no two rows are alike.
    QJsonArray colours;
    for (int i = 0; i < count; ++i)
        colours.append(QJsonObject{{"Color", QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0'))}});
    drawing.insert("ColorMap", colours);
    return drawing;
}

// Numbers a project load refuses in an item's drawing; a library entry that
// holds one must not become an item that the saved project then loses.
const QList<QPair<QString, QPair<QString, double>>> &refusedNumbers()
{
    // Used twice: initTestCase() builds a library entry from each row, and
    // unplaceableDrawingIsListed_data() expects the entry of that name to be refused. A new row
    // therefore extends both. It is static because the function returns a reference.
    static const QList<QPair<QString, QPair<QString, double>>> numbers{
        {"Translation 1e16", {"path/Common_Transform/Transform_4", 1e16}},
        {"Translation 1e300", {"path/Common_Transform/Transform_5", 1e300}},
        {"Stroke width 1e300", {"path/Common_StrokeWidth", 1e300}},
        {"View box 1e300", {"ViewBox/ViewBox_W", 1e300}},
        {"Width 1e300", {"Width", 1e300}},
        {"Height 1e300", {"Height", 1e300}},
    };
    return numbers;
}

// The shipped drawings, under names of their own beside the test's.
QJsonArray shippedEntries()
{
    // The drawings lie in the data folder beside the built program. If the file cannot be opened
    // the result is empty, which initTestCase() treats as a failure.
    QFile file(QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/ImgPreset.vnpi");
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    QJsonArray entries;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object().value("Image").toArray()) {
        QJsonObject shipped = value.toObject();
        shipped.insert("ImageName_en", "shipped " + shipped.value("ImageName_en").toString());
        entries.append(shipped);
    }
    return entries;
}

} // namespace

// Choosing an image-library drawing in the window's picker: a drawing that
// cannot be placed is listed as a failed import and places nothing.
class TstLibraryPick : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exeDir;
    SimulatedPortList ports;
    SysParam *param = nullptr;
    DataManager *data = nullptr;
    std::unique_ptr<MainDialog> window;

    // Looked up at each call, because the window is replaced for each test.
    MainScene *scene() const { return qobject_cast<MainScene *>(window->findChild<MainView *>()->scene()); }

    // Found by its title, since the window may own several dialogs of this class. The title is
    // English, so this depends on the locale set in initTestCase(). Null if none has that title.
    SelectListDialog *library() const
    {
        for (SelectListDialog *dialog : window->findChildren<SelectListDialog *>()) {
            if (dialog->windowTitle() == QLatin1String("Image Library"))
                return dialog;
        }
        return nullptr;
    }

    // Opens the picker with its button and chooses the entry of that name.
    bool pick(const QString &name)
    {
        // True means that the entry was found and chosen, not that it was placed; the tests look
        // at the project for that.
        SelectListDialog *dialog = library();
        if (!dialog)
            return false;
        QTest::mouseClick(window->findChild<QAbstractButton *>("LibraryButton"), Qt::LeftButton);
        QListView *list = dialog->findChild<QListView *>();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name) {
                list->setCurrentIndex(index);
                // Calls the slot by name through the meta-object. Dialog and test share a thread,
                // so the slot runs before pick() returns.
                QMetaObject::invokeMethod(dialog, "select");
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // The test's entries carry their names in the "_en" members, and library() looks for an
        // English title.
        PresetLanguage::setLocale(QLocale(QLocale::English));
        param = SysParam::getInstance();
        // The program's data folder is now a temporary one: the material presets are copied there
        // unchanged, and the library is built further down.
        param->setExecutableFolder(exeDir.path());
        QVERIFY(QDir(exeDir.path()).mkpath("data"));
        const QString materials = QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/PrmPreset.vnpp";
        QVERIFY(QFile::copy(materials, exeDir.filePath("data/PrmPreset.vnpp")));

        SvgParser star;
        QTemporaryDir drawings;
        // The SVG goes through the program's own parser and writeDown(), which gives a valid
        // drawing in the library's form. The altered entries start from it, so each differs from a
        // good drawing in a single respect.
        QVERIFY(star.loadFile(ItemFixture::drawing(drawings, "star.svg", 30, 20)));
        QJsonObject starData;
        star.writeDown(starData);
        // "Translation 1e15" is not among the refused numbers. It is tried in
        // placedDrawingLoadsAgain(), which accepts a refusal or a faithful reload.
        QJsonArray entries{entry("Star", starData), entry("Broken", unreadableDrawing()),
                           entry("Pathless", drawingWithoutPaths()), entry("Hollow", drawingOfEmptyPaths()),
                           entry("Translation 1e15", withNumber(starData, "path/Common_Transform/Transform_4", 1e15)),
                           entry("Colours 65537", withColours(starData, 65537))};
        for (const auto &number : refusedNumbers())
            entries.append(entry(number.first, withNumber(starData, number.second.first, number.second.second)));
        const QJsonArray shipped = shippedEntries();
        QVERIFY(!shipped.isEmpty());
        for (const QJsonValue &value : shipped)
            entries.append(value);
        const QJsonObject library{{"FileType", "Library"}, {"Image", entries}};
        QFile file(exeDir.filePath("data/ImgPreset.vnpi"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library).toJson());
        file.close();

        param->setLaserType(1);
        // No update question should come up among the modal widgets that these tests wait for.
        param->setNotifyUpgrade(false);
        MainDialog::setMachineLinkOptions(ports.options());
        data = DataManager::getInstance();
    }

    void init()
    {
        // These values outlive a window, so they are set back before the next one is built.
        MainDialog::resetFinalized();
        param->setCurrentProject(QString());
        data->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
        window->resize(1200, 800);
        window->show();
    }

    void cleanup()
    {
        // The placed items are marked as saved before the window goes, so that no unsaved work is
        // pending while it is destroyed.
        data->isSaved = true;
        window.reset();
    }

    void readableDrawingIsPlaced()
    {
        QVERIFY(pick("Star"));
        // Exactly one item: this also shows that the new window began with an empty project.
        QCOMPARE(data->ImageItem().size(), 1);
        QCOMPARE(data->ImageItem().first()->frame->scene(), scene());
    }

    void unplaceableDrawingIsListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("drawing does not read") << "Broken";
        QTest::newRow("no paths") << "Pathless";
        QTest::newRow("paths without elements") << "Hollow";
        QTest::newRow("more colours than rows") << "Colours 65537";
        for (const auto &number : refusedNumbers())
            QTest::newRow(qPrintable(number.first)) << number.first;
    }

    void unplaceableDrawingIsListed()
    {
        QFETCH(QString, name);
        QMap<QString, QString> listed;
        QString title;
        // Armed before pick(), because the report may open while the choice is being handled. A
        // modal widget without a table is not the report and is passed over.
        whenModalShown([&listed, &title](QWidget *widget) {
            QTableWidget *table = widget->findChild<QTableWidget *>();
            if (!table)
                return false;
            title = widget->windowTitle();
            for (int row = 0; row < table->rowCount(); ++row)
                listed.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
            // Queued, so that the report closes after this callback has returned and not in the
            // middle of it.
            QMetaObject::invokeMethod(widget, "accept", Qt::QueuedConnection);
            return true;
        });
        // Counted before the choice, so that a graphics item left behind by a refused drawing is
        // noticed.
        const int before = scene()->items().size();
        QVERIFY(pick(name));
        // Runs the event loop until the report has been read, as it may open after pick() has
        // returned.
        QTRY_COMPARE(listed.size(), 1);
        QCOMPARE(listed, (QMap<QString, QString>{{name, "load failed"}}));
        QCOMPARE(title, QStringLiteral("Notification"));
        QVERIFY(data->ImageItem().isEmpty());
        QCOMPARE(scene()->items().size(), before);
        // A refused drawing must not mark the project as changed either.
        QVERIFY(data->isSaved);
        QVERIFY(!library()->isVisible());
    }

    // Whatever the library places is saved and opened again as the same
    // item: the user's work must not be lost at the next load. Every entry
    // of the library is tried; those it refuses place nothing to lose.
    void placedDrawingLoadsAgain_data()
    {
        QTest::addColumn<QString>("name");
        // Reads the names back from the library that initTestCase() wrote; Qt Test runs that
        // function before the data functions. New entries, shipped ones included, are thus tried
        // without being named here.
        QFile file(exeDir.filePath("data/ImgPreset.vnpi"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object().value("Image").toArray()) {
            const QString name = value.toObject().value("ImageName_en").toString();
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    void placedDrawingLoadsAgain()
    {
        QFETCH(QString, name);
        bool listed = false;
        whenModalShown([&listed](QWidget *widget) {
            if (!widget->findChild<QTableWidget *>())
                return false;
            listed = true;
            QMetaObject::invokeMethod(widget, "accept", Qt::QueuedConnection);
            return true;
        });
        QVERIFY(pick(name));
        // A refused entry ends here: it must have left no item, so there is nothing to save and
        // load.
        if (listed) {
            QVERIFY(data->ImageItem().isEmpty());
            return;
        }
        QCOMPARE(data->ImageItem().size(), 1);
        const ItemInfo *placed = data->ImageItem().first();
        QCOMPARE(placed->frame->scene(), scene());
        // Kept as JSON before the save, so that the loaded item can be compared with the state
        // that was placed.
        QJsonObject placedObject;
        placed->writeDown(placedObject);

        const QString path = exeDir.filePath("placed.vnp");
        QCOMPARE(data->saveProject(path), 0);
        // A second DataManager takes the loaded project, so the window's own items stay in place
        // for the comparison.
        DataManager loaded;
        QCOMPARE(loaded.loadProject(path), 0);
        QCOMPARE(loaded.ImageItem().size(), 1);
        const ItemInfo *again = loaded.ImageItem().first();
        // Name, rectangle and number of parameter rows are compared first, which narrows down a
        // failure; the JSON comparison then covers whatever else writeDown() records.
        QCOMPARE(again->formalName(), placed->formalName());
        QCOMPARE(again->frame->curRect, placed->frame->curRect);
        QCOMPARE(again->params.size(), placed->params.size());
        QJsonObject loadedObject;
        again->writeDown(loadedObject);
        QCOMPARE(loadedObject, placedObject);
    }
};

QTEST_MAIN(TstLibraryPick)
#include "tst_libraryPick.moc"
