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

QJsonObject drawingWithoutPaths()
{
    return QJsonObject{{"Dpi", 96}, {"ColorMap", QJsonArray{QJsonObject{{"Color", "#000000"}}}}};
}

QJsonObject drawingOfEmptyPaths()
{
    const QJsonObject path{{"Common", QJsonObject{{"Common_Display", true}}}, {"PathElementList", QJsonArray{}}};
    return QJsonObject{{"Dpi", 96}, {"PathList", QJsonArray{path, path}}};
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

    MainScene *scene() const { return qobject_cast<MainScene *>(window->findChild<MainView *>()->scene()); }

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
        SelectListDialog *dialog = library();
        if (!dialog)
            return false;
        QTest::mouseClick(window->findChild<QAbstractButton *>("LibraryButton"), Qt::LeftButton);
        QListView *list = dialog->findChild<QListView *>();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name) {
                list->setCurrentIndex(index);
                QMetaObject::invokeMethod(dialog, "select");
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        PresetLanguage::setLocale(QLocale(QLocale::English));
        param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        QVERIFY(QDir(exeDir.path()).mkpath("data"));
        const QString shipped = QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/PrmPreset.vnpp";
        QVERIFY(QFile::copy(shipped, exeDir.filePath("data/PrmPreset.vnpp")));

        SvgParser star;
        QTemporaryDir drawings;
        QVERIFY(star.loadFile(ItemFixture::drawing(drawings, "star.svg", 30, 20)));
        QJsonObject starData;
        star.writeDown(starData);
        const QJsonObject library{
            {"FileType", "Library"},
            {"Image", QJsonArray{entry("Star", starData), entry("Broken", unreadableDrawing()),
                                 entry("Pathless", drawingWithoutPaths()), entry("Hollow", drawingOfEmptyPaths())}}};
        QFile file(exeDir.filePath("data/ImgPreset.vnpi"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library).toJson());
        file.close();

        param->setLaserType(1);
        param->setNotifyUpgrade(false);
        MainDialog::setMachineLinkOptions(ports.options());
        data = DataManager::getInstance();
    }

    void init()
    {
        MainDialog::resetFinalized();
        param->setCurrentProject(QString());
        data->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
        window->resize(1200, 800);
        window->show();
    }

    void cleanup()
    {
        data->isSaved = true;
        window.reset();
    }

    void readableDrawingIsPlaced()
    {
        QVERIFY(pick("Star"));
        QCOMPARE(data->ImageItem().size(), 1);
        QCOMPARE(data->ImageItem().first()->frame->scene(), scene());
    }

    void unplaceableDrawingIsListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("drawing does not read") << "Broken";
        QTest::newRow("no paths") << "Pathless";
        QTest::newRow("paths without elements") << "Hollow";
    }

    void unplaceableDrawingIsListed()
    {
        QFETCH(QString, name);
        QMap<QString, QString> listed;
        QString title;
        whenModalShown([&listed, &title](QWidget *widget) {
            QTableWidget *table = widget->findChild<QTableWidget *>();
            if (!table)
                return false;
            title = widget->windowTitle();
            for (int row = 0; row < table->rowCount(); ++row)
                listed.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
            QMetaObject::invokeMethod(widget, "accept", Qt::QueuedConnection);
            return true;
        });
        const int before = scene()->items().size();
        QVERIFY(pick(name));
        QTRY_COMPARE(listed.size(), 1);
        QCOMPARE(listed, (QMap<QString, QString>{{name, "load failed"}}));
        QCOMPARE(title, QStringLiteral("Notification"));
        QVERIFY(data->ImageItem().isEmpty());
        QCOMPARE(scene()->items().size(), before);
        QVERIFY(data->isSaved);
        QVERIFY(!library()->isVisible());
    }
};

QTEST_MAIN(TstLibraryPick)
#include "tst_libraryPick.moc"
