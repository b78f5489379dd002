/*
 * Feeds out-of-range speeds, powers and pass counts into the main window from three kinds of
 * source and checks that they come out limited in the row data, the parameter panel, a project
 * saved again and the job text. Each data row gets a new window, while the data manager is a
 * singleton that lives on and has to be emptied in between. Project files are made in a temporary
 * folder, by editing the JSON of a really saved project or by composing it directly; the material
 * preset is written once, before the first window exists.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/paramWidget.h"

#include "support/modalDriver.h"
#include "support/paramPanelFixture.h"
#include "support/presetFixture.h"
#include "support/simulatedPortList.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ParamPanelFixture;

namespace {

// A file that cannot be opened and text that is not a JSON object both give an empty object, so
// callers see missing keys, not an error.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Truncation matters because edited.vnp is rewritten in place. The local QFile closes on return,
// so the text is complete on disk before the caller drops the file.
bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(object).toJson()) > 0;
}

// The panel check builds its text in the same format, so the two have to change together.
QString rowText(int speed, int power, int passes)
{
    return QStringLiteral("%1 %2 %3").arg(speed).arg(power).arg(passes);
}

// Speed and number of passes of every row section of a job text, in order:
// a section starts at its "G1F" line, and each pass ends with a "~" line.
QStringList jobSections(const QString &job)
{
    // A section is written out only when its end is known, at the next "G1F" line or after the
    // loop: "G1F8000", "~", "G1F50", "~" gives "8000 1" at the second "G1F" and "50 1" at the end.
    QStringList sections;
    QString speed;
    int passes = 0;
    for (const QString &line : job.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("G1F"))) {
            if (!speed.isEmpty())
                sections << speed + QLatin1Char(' ') + QString::number(passes);
            speed = line.mid(3);
            passes = 0;
        } else if (line == QLatin1String("~") && !speed.isEmpty()) {
            ++passes;
        }
    }
    if (!speed.isEmpty())
        sections << speed + QLatin1Char(' ') + QString::number(passes);
    return sections;
}

// A browser-edition canvas object: three outlined squares, red, green and blue.
QJsonObject browserCanvasObject()
{
    QJsonArray paths;
    const QStringList strokes {QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff")};
    for (int i = 0; i < strokes.size(); ++i) {
        // The squares start at x 0, 40 and 80 and are 30 wide, so the last ends at 110, the width
        // given to the whole object below.
        const int x = 40 * i;
        const QJsonArray path {QJsonArray {"M", x, 0}, QJsonArray {"L", x + 30, 0}, QJsonArray {"L", x + 30, 30},
                               QJsonArray {"L", x, 30}, QJsonArray {"z"}};
        paths.append(QJsonObject {{"path", path}, {"visible", true}, {"fill", ""}, {"stroke", strokes.at(i)},
                                  {"strokeWidth", 1}});
    }
    return QJsonObject {{"dpi", 96},         {"width", 110},  {"height", 30}, {"originScaleX", 1},
                        {"originScaleY", 1}, {"originLeft", 20}, {"originTop", 20}, {"angle", 0},
                        {"visible", true},   {"fill", ""},    {"stroke", "#000000"}, {"strokeWidth", 1},
                        {"paths", paths}};
}

QJsonObject browserPass(const QJsonValue &feedrate, const QJsonValue &intensity, const QJsonValue &times,
                        const QString &hex)
{
    return QJsonObject {{"feedrate", feedrate},
                        {"intensity", intensity},
                        {"processTimes", times},
                        {"colors", QJsonArray {QJsonObject {{"enabled", true}, {"hex", hex}}}}};
}

} // namespace

// Parameter rows that come from files (a project, a browser-edition project,
// a material preset) hold the values the panel can show: the panel, the saved
// file and the job text all agree.
class TstMainDialogRows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exeDir;
    QTemporaryDir dir;
    SimulatedPortList ports;
    DataManager *data = nullptr;
    std::unique_ptr<MainDialog> window;

    MainScene *scene() const { return qobject_cast<MainScene *>(window->findChild<MainView *>()->scene()); }
    // Emits the scene's own signal in place of a real drag and drop. Callers read the loaded items
    // straight afterwards, so they rely on the load being finished when this returns.
    void drop(const QString &path) { emit scene()->dropFiles({path}); }

    // A project the program saved with the colour drawing, whose rows were
    // then edited by hand: red 20000 / 150 % / 1, green -100 / -5 % / 1,
    // blue 3000 / 50 % / 99 passes.
    QString writeEditedProject()
    {
        drop(dir.filePath(QStringLiteral("colours.svg")));
        const QString path = dir.filePath(QStringLiteral("edited.vnp"));
        if (data->saveProject(path) != 0)
            return QString();
        // The new project takes the drawing off the canvas; the test expects a single item after
        // the edited file is loaded.
        data->isSaved = true;
        window->onClickNewProject();

        // Values are looked up by colour, so the row order in the saved file does not matter. A
        // colour missing here would get 0 for all three numbers.
        const QMap<QString, QList<int>> edits {{"#ff0000", {20000, 150, 1}},
                                               {"#00ff00", {-100, -5, 1}},
                                               {"#0000ff", {3000, 50, 99}}};
        QJsonObject project = readJson(path);
        QJsonArray images = project.value("Image").toArray();
        QJsonObject image = images.first().toObject();
        QJsonArray rows = image.value("DetailPAth").toArray();
        for (int i = 0; i < rows.size(); ++i) {
            // Qt's JSON types are values, so at() and first() hand out copies. Each changed level
            // has to be put back into its parent, from row up to project, or the edit is lost.
            QJsonObject row = rows.at(i).toObject();
            const QList<int> values = edits.value(row.value("Color").toString());
            row.insert("Speed", values.value(0));
            row.insert("LaserPower", values.value(1));
            row.insert("ProccessTimes", values.value(2));
            rows.replace(i, row);
        }
        image.insert("DetailPAth", rows);
        images.replace(0, image);
        project.insert("Image", images);
        return writeJson(path, project) ? path : QString();
    }

    QString writeBrowserProject()
    {
        // Green has its speed and power as strings and blue its pass count, so text and numbers
        // are both covered as input.
        const QJsonObject params {
            {"fileName", "colours.svg"},
            {"colors", QJsonArray {"rgb(255,0,0)", "rgb(0,255,0)", "rgb(0,0,255)"}},
            {"passes", QJsonArray {browserPass(20000, 150, 1, "#ff0000"), browserPass("-100", "-5", 1, "#00ff00"),
                                   browserPass(3000, 50, "99", "#0000ff")}}};
        const QJsonObject project {{"params", QJsonArray {params}},
                                   {"vndCanvas", QJsonObject {{"objects", QJsonArray {browserCanvasObject()}}}}};
        const QString path = dir.filePath(QStringLiteral("browser.vnw"));
        return writeJson(path, project) ? path : QString();
    }

    // The colour drawing with its green row set to cut, then the material
    // (engrave 20000 / 150 % / 99 passes, cut -100 / -5 % / 1) applied.
    void applyMaterial()
    {
        drop(dir.filePath(QStringLiteral("colours.svg")));
        ParamWidget *panel = window->findChild<ParamWidget *>();
        QVERIFY(panel);
        // Row 1 is green. It has to be on cut before the material is applied, because the row's
        // use selects the values: green ends at 50 / 0 / 1, the other two at 8000 / 100 / 30.
        cell<QComboBox>(*panel, 1, UseColumn)->setCurrentIndex(1);
        QVERIFY(PresetFixture::applyFirstMaterial(window.get()));
    }

private slots:
    void initTestCase()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        param->setNotifyUpgrade(false);
        param->setLaserType(1);
        MainDialog::setMachineLinkOptions(ports.options());
        QVERIFY(PresetFixture::writeMaterial(exeDir.path(), PresetFixture::rowValues(20000, 150, 99),
                                             PresetFixture::rowValues(-100, -5, 1)));
        QVERIFY(writeFiles(dir));
        data = DataManager::getInstance();
    }

    void init()
    {
        MainDialog::resetFinalized();
        SysParam::getInstance()->setCurrentProject(QString());
        data->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
    }

    void cleanup()
    {
        // Set before close(), so that closing does not stop at the question about unsaved work.
        // The window is destroyed before the data it showed is cleared and freed.
        data->isSaved = true;
        window->close();
        window.reset();
        data->dataClear();
        data->freeClearedItems();
    }

    void rowsAreKeptInThePanelsRanges_data()
    {
        // Speed 20000 becomes 8000 and -100 becomes 50, power 150 becomes 100 and -5 becomes 0,
        // and 99 passes become 30. Blue's 3000 / 50 is within the limits and stays.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("rows");     // speed, power, passes of each row
        QTest::addColumn<QStringList>("sections"); // speed and passes in the job text
        QTest::newRow("native project") << "project"
                                        << QStringList {rowText(8000, 100, 1), rowText(50, 0, 1),
                                                        rowText(3000, 50, 30)}
                                        << QStringList {"8000 1", "50 1", "3000 30"};
        QTest::newRow("browser-edition project") << "browser"
                                                 << QStringList {rowText(8000, 100, 1), rowText(50, 0, 1),
                                                                 rowText(3000, 50, 30)}
                                                 << QStringList {"8000 1", "50 1", "3000 30"};
        QTest::newRow("material preset") << "material"
                                         << QStringList {rowText(8000, 100, 30), rowText(50, 0, 1),
                                                         rowText(8000, 100, 30)}
                                         << QStringList {"8000 30", "50 1", "8000 30"};
    }

    void rowsAreKeptInThePanelsRanges()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sections);
        if (source == QLatin1String("project")) {
            const QString path = writeEditedProject();
            QVERIFY(!path.isEmpty());
            drop(path);
        } else if (source == QLatin1String("browser")) {
            const QString path = writeBrowserProject();
            QVERIFY(!path.isEmpty());
            drop(path);
        } else {
            applyMaterial();
        }
        QCOMPARE(data->ImageItem().size(), 1);
        const ItemInfo *item = data->ImageItem().first();

        QStringList held;
        for (const ParamData *row : item->params)
            held << rowText(row->speed, row->laserPower, row->processTimes);
        QCOMPARE(held, rows);

        ParamWidget *panel = window->findChild<ParamWidget *>();
        QVERIFY(panel);
        QStringList shown;
        // Power and passes are compared as the text of their line edits, so an added unit sign
        // would fail as well.
        for (int row = 0; row < table(*panel)->rowCount(); ++row)
            shown << QStringLiteral("%1 %2 %3")
                         .arg(cell<QSpinBox>(*panel, row, SpeedColumn)->value())
                         .arg(cell<QLineEdit>(*panel, row, PowerColumn)->text())
                         .arg(cell<QLineEdit>(*panel, row, TimesColumn)->text());
        QCOMPARE(shown, rows);

        const QString saved = dir.filePath(QStringLiteral("saved.vnp"));
        QCOMPARE(data->saveProject(saved), 0);
        QStringList written;
        for (const QJsonValue &value :
             readJson(saved).value("Image").toArray().first().toObject().value("DetailPAth").toArray()) {
            const QJsonObject row = value.toObject();
            written << rowText(row.value("Speed").toInt(), row.value("LaserPower").toInt(),
                               row.value("ProccessTimes").toInt());
        }
        QCOMPARE(written, rows);

        // The job text has to be created before it is fetched. Only speed and passes are compared
        // here, not power.
        data->createGcode();
        QCOMPARE(jobSections(data->getGcode().join(QLatin1Char('\n'))), sections);
    }
};

// The widgets need the QApplication that this macro sets up. The .moc file is included because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TstMainDialogRows)
#include "tst_mainDialogRows.moc"
