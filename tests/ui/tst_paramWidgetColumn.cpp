#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/paramWidget.h"

#include "support/simulatedPortList.h"

#include <QBuffer>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A browser-edition project of pictures that all bear one file name, placed
// side by side.
QByteArray sameNamedPictures(int count)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    QJsonArray params;
    QJsonArray objects;
    for (int i = 0; i < count; ++i) {
        params.append(QJsonObject{{"fileName", "logo.png"}, {"colors", QJsonArray{"rgb(0,0,0)"}}});
        objects.append(QJsonObject{{"dpi", 254}, {"width", 8}, {"height", 6}, {"originScaleX", 1},
                                   {"originScaleY", 1}, {"originLeft", 10 * (i % 40)}, {"originTop", 10 * (i / 40)},
                                   {"paths", QJsonArray{QJsonObject{{"src", source}}}}});
    }
    return QJsonDocument(QJsonObject{{"params", params}, {"vndCanvas", QJsonObject{{"objects", objects}}}}).toJson();
}

} // namespace

// The main window's column of parameter panels for a project with more items
// than the window builds between two passes of its event loop.
class TstParamWidgetColumn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    SimulatedPortList ports;

private slots:
    void initTestCase()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(dir.path());
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QString());
        param->setLaserType(1);
        MainDialog::setMachineLinkOptions(ports.options());
    }

    // Every item gets its panel, in processing order from top to bottom,
    // shown with its own formal name, once the import returns.
    void everyItemGetsItsPanelInOrder()
    {
        const int count = 230;
        const QString path = dir.filePath("logos.vnw");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sameNamedPictures(count));
        file.close();

        MainDialog::resetFinalized();
        DataManager *data = DataManager::getInstance();
        data->isSaved = true;
        auto window = std::make_unique<MainDialog>(nullptr);
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *scene = qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
        emit scene->dropFiles({path});

        QStringList expected{"logo.png"};
        for (int i = 1; i < count; ++i)
            expected << QStringLiteral("logo_%1.png").arg(i);
        QCOMPARE(data->imageNameList(), expected);

        QList<ParamWidget *> panels =
            window->findChild<QWidget *>(QStringLiteral("ParamDisplayArea"))->findChildren<ParamWidget *>();
        QCOMPARE(panels.size(), count);
        std::sort(panels.begin(), panels.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList shown;
        for (ParamWidget *panel : qAsConst(panels)) {
            QVERIFY(panel->isVisible());
            // Out of the list's view a panel builds its title when asked.
            panel->buildTable();
            shown << panel->findChild<QFrame *>(QStringLiteral("ImageNameTitle"))->toolTip();
        }
        QCOMPARE(shown, expected);
        for (int i = 1; i < panels.size(); ++i)
            QVERIFY(panels[i]->y() > panels[i - 1]->geometry().bottom());

        // A new project takes every panel away.
        data->isSaved = true;
        window->onClickNewProject();
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("ParamDisplayArea"))->findChildren<ParamWidget *>().isEmpty());
        data->isSaved = true;
        window.reset();
    }
};

QTEST_MAIN(TstParamWidgetColumn)
#include "tst_paramWidgetColumn.moc"
