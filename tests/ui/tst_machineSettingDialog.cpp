/*
 * Drives the real settings dialog through its child widgets and compares what it shows, logs,
 * announces and saves with an ini file in a temporary folder. Before a test, init() points the
 * shared SysParam at a new folder, writes defaults and loads them; a test may store other values
 * before it builds its dialog, because the constructor checks them. Results are read from SysParam
 * for the settings in effect and from the file for what was saved. Message boxes are answered by a
 * watcher set up before show(), and log lines are gathered by a message handler.
 */
#include "common/sysParam.h"
#include "ui/dialogs/machineSettingDialog.h"

#include "support/modalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A function-local static, so the message handler and the tests reach the same list. It grows
// until someone clears it: init() does so, and so does a test that counts a second stage on its
// own.
QStringList &capturedLog()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLog() << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// Shared between a test and the callback that watches for boxes: the callback fills count, title
// and text, the test reads them, and cleanup() sets active to false.
struct SeenBox
{
    bool active = true;
    int count = 0;
    QString title;
    QString text;
};

// Answers every information box that shows within the time with OK and
// records the last one, until it is made inactive.
std::shared_ptr<SeenBox> answerInfoBoxes(int timeoutMs)
{
    // The callback holds its own shared_ptr copy, so the record outlives the test function if the
    // watch is still running when the test returns.
    auto seen = std::make_shared<SeenBox>();
    whenModalShown(
        [seen](QWidget *widget) {
            // Returning true ends the watch, returning false keeps it going. An answered box gives
            // false too, so a second box is still caught and counted.
            if (!seen->active)
                return true;
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            ++seen->count;
            seen->title = box->windowTitle();
            seen->text = box->text();
            box->button(QMessageBox::Ok)->click();
            return false;
        },
        timeoutMs);
    return seen;
}

} // namespace

// The settings dialog against a settings file in a temporary folder.
class TstMachineSettingDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    SysParam *sys = SysParam::getInstance();
    QList<std::shared_ptr<SeenBox>> watchers;

    // The watchers stop with the test; the time is only a bound for one that
    // a box never reaches, long enough for a loaded machine to show one.
    std::shared_ptr<SeenBox> watchBoxes(int timeoutMs = 30000)
    {
        watchers << answerInfoBoxes(timeoutMs);
        return watchers.last();
    }

    // Finds a child by type and object name, at any depth. The name must match the form's spelling
    // exactly, such as OverWirteCheckBox. A miss, or a widget of another type, ends in qFatal(),
    // which aborts the run, so callers use the result without a null check.
    template<typename T>
    static T *field(MachineSettingDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no field %s", name);
        return widget;
    }

    // Writes a settings file (the values given over plain defaults) and loads it.
    void storeSettings(const QVariantMap &values)
    {
        // A test names just what it changes: with LaserType 3 alone, the area stays 300 x 230 and
        // the stored power 800. Overwrite is off in this table, so a stored power does not take
        // effect unless the test turns it on.
        QVariantMap all {{"LaserType", 1},
                         {"WorkArea", QSize(300, 230)},
                         {"DriverPower", 800},
                         {"OverWritePower", false},
                         {"LogLevelSelector", 1},
                         {"OffMachiningSpeed", 5500},
                         {"RasterDealType", 0},
                         {"EffectiveStrokeWidth", true},
                         {"StrokeWidth", 1.0},
                         {"NotifyUpgrade", true},
                         {"EffectiveFill", false},
                         {"FillPitch", 0.4}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            all.insert(it.key(), it.value());
        {
            // The inner block ends the life of the QSettings object, whose destructor writes
            // pending changes to disk, before sys->load() reads the file. clear() first drops what
            // an earlier call left there.
            QSettings settings(sys->getSysFilePath(), QSettings::IniFormat);
            settings.clear();
            settings.beginGroup("SETTING_INFO");
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                settings.setValue(it.key(), it.value());
            settings.endGroup();
        }
        QCOMPARE(sys->load(), quint16(0));
    }

    // Asks the settings file through a QSettings of its own, not SysParam, so a value seen here
    // has been saved and not just set in memory.
    QVariant storedValue(const char *key) const
    {
        QSettings settings(sys->getSysFilePath(), QSettings::IniFormat);
        return settings.value(QStringLiteral("SETTING_INFO/") + QLatin1String(key));
    }

    // The debug stream puts a QString in quotes, so the search text gets them too. count() looks
    // for entries equal to the whole text: a message with anything added to it is not counted.
    static int countLog(const QString &text)
    {
        return capturedLog().count(QLatin1Char('"') + text + QLatin1Char('"'));
    }

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(captureMessage); }

    void init()
    {
        // The order matters: the settings file lies in the executable folder, so that folder is
        // set and SysParam initialised before storeSettings() writes. The log is emptied last,
        // which keeps messages from the loading out of a test's counts.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        sys->setExecutableFolder(folder->path());
        sys->init();
        storeSettings({});
        capturedLog().clear();
    }

    void cleanup()
    {
        // QtTest calls this after a failed test as well, so no watcher goes on clicking OK in
        // boxes that belong to the next test.
        for (const std::shared_ptr<SeenBox> &watcher : qAsConst(watchers))
            watcher->active = false;
        watchers.clear();
    }

    void form()
    {
        MachineSettingDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(dialog.size(), QSize(942, 700));
        QCOMPARE(dialog.minimumHeight(), 500);
        auto items = [](QComboBox *box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        // The item order is tied to the stored settings: the index is the number saved as
        // LaserType, so 3 is VandroTORCH and 4 is VandroSlate. Moving an item would change the
        // meaning of files already written.
        QCOMPARE(items(field<QComboBox>(dialog, "LaserType")),
                 QStringList({"None", "VandroLito(A)", "VandroLito(B)", "VandroTORCH", "VandroSlate"}));
        QCOMPARE(items(field<QComboBox>(dialog, "LogLevelSelector")),
                 QStringList({"DEBUG", "WARN", "ERROR", "FATAL", "INFO"}));
        QCOMPARE(items(field<QComboBox>(dialog, "RasterDealingComboBox")),
                 QStringList({QString::fromUtf8("Floyd\u2013Steinberg dithering"), "Binarize_simpleAverage"}));
        QCOMPARE(field<QPushButton>(dialog, "SendLogButton")->text(), QStringLiteral("Log Download"));
        QVERIFY(field<QPushButton>(dialog, "CancelButton")->isDefault());
        QCOMPARE(field<QLabel>(dialog, "label_4")->text(), QStringLiteral("Width:   "));
        QCOMPARE(field<QLabel>(dialog, "label_7")->text(), QStringLiteral("DriverPower:  "));
        QCOMPARE(field<QCheckBox>(dialog, "OverWirteCheckBox")->text(), QStringLiteral("Overwrite Driver Power"));

        struct Range { const char *name; int minimum, maximum, step; };
        for (const Range &range : {Range {"WidthEdit", 300, 3000, 10}, Range {"HeightEdit", 230, 3000, 10},
                                   Range {"DriverPowerEdit", 600, 1200, 100},
                                   Range {"SpeedControlEdit", 300, 6000, 100}}) {
            QSpinBox *box = field<QSpinBox>(dialog, range.name);
            QCOMPARE(box->minimum(), range.minimum);
            QCOMPARE(box->maximum(), range.maximum);
            QCOMPARE(box->singleStep(), range.step);
        }
        QCOMPARE(field<QDoubleSpinBox>(dialog, "StrokeWidSelect")->maximum(), 10.0);
        QCOMPARE(field<QDoubleSpinBox>(dialog, "FillPitchSelect")->minimum(), 0.2);
        // The power field stays editable whatever the overwrite box says.
        field<QCheckBox>(dialog, "OverWirteCheckBox")->setChecked(false);
        QVERIFY(field<QSpinBox>(dialog, "DriverPowerEdit")->isEnabled());
    }

    void formShowsStoredValues()
    {
        storeSettings({{"LaserType", 3}, {"WorkArea", QSize(610, 450)}, {"LogLevelSelector", 4},
                       {"OffMachiningSpeed", 1200}, {"RasterDealType", 1}, {"EffectiveStrokeWidth", false},
                       {"StrokeWidth", 2.5}, {"NotifyUpgrade", false}, {"EffectiveFill", true},
                       {"FillPitch", 0.7}});
        MachineSettingDialog dialog(nullptr);
        auto boxes = watchBoxes();
        dialog.show();
        QCOMPARE(field<QComboBox>(dialog, "LaserType")->currentIndex(), 3);
        QCOMPARE(field<QSpinBox>(dialog, "WidthEdit")->value(), 610);
        QCOMPARE(field<QSpinBox>(dialog, "HeightEdit")->value(), 450);
        // With overwrite off the form shows the power of the model, 980 for type 3, although 800
        // is stored.
        QCOMPARE(field<QSpinBox>(dialog, "DriverPowerEdit")->value(), 980);
        QCOMPARE(field<QComboBox>(dialog, "LogLevelSelector")->currentIndex(), 4);
        QCOMPARE(field<QSpinBox>(dialog, "SpeedControlEdit")->value(), 1200);
        QCOMPARE(field<QComboBox>(dialog, "RasterDealingComboBox")->currentIndex(), 1);
        QVERIFY(!field<QCheckBox>(dialog, "StrokeWidthCheckBox")->isChecked());
        QCOMPARE(field<QDoubleSpinBox>(dialog, "StrokeWidSelect")->value(), 2.5);
        QVERIFY(!field<QCheckBox>(dialog, "NotifyUpgrade")->isChecked());
        QVERIFY(field<QCheckBox>(dialog, "FillmentCheckBox")->isChecked());
        QCOMPARE(field<QDoubleSpinBox>(dialog, "FillPitchSelect")->value(), 0.7);
        QCOMPARE(boxes->count, 0);
    }

    void showChecksStoredValues_data()
    {
        // areaLogs counts one message for each side out of range: 5000 x 100 gives 2, and 400 x
        // 3001, one past the maximum of 3000, gives 1. In shownArea the bad side is replaced by
        // 300 or 230 and the good one kept, so 400 x 3001 is shown as 400 x 230. result is the
        // return value of updateUI(): 0 for accepted values, 11 for a bad area, 12 for a bad
        // power.
        QTest::addColumn<int>("laserType");
        QTest::addColumn<bool>("overWrite");
        QTest::addColumn<int>("power");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("shownArea");
        QTest::addColumn<int>("shownPower");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("areaLogs");
        QTest::addColumn<int>("powerLogs");
        QTest::addColumn<int>("result");
        QTest::newRow("valid") << 1 << false << 800 << QSize(320, 240) << QSize(320, 240) << 800 << QString() << 0
                               << 0 << 0;
        QTest::newRow("width and height invalid") << 1 << false << 800 << QSize(5000, 100) << QSize(300, 230) << 800
                                                  << "Work area is invalid." << 2 << 0 << 11;
        QTest::newRow("height only") << 1 << false << 800 << QSize(400, 3001) << QSize(400, 230) << 800
                                     << "Work area is invalid." << 1 << 0 << 11;
        // With overwrite on, 1500 is refused and the 800 of type 1 is shown instead. The next two
        // rows store the same 1500 with overwrite off and get the model's power, 800 or 980,
        // without a message.
        QTest::newRow("power invalid with overwrite") << 1 << true << 1500 << QSize(600, 440) << QSize(600, 440)
                                                      << 800 << "Driver power is invalid." << 0 << 1 << 12;
        QTest::newRow("power ignored without overwrite, Lito") << 1 << false << 1500 << QSize(300, 230)
                                                               << QSize(300, 230) << 800 << QString() << 0 << 0 << 0;
        QTest::newRow("power ignored without overwrite, Torch") << 3 << false << 1500 << QSize(600, 440)
                                                                << QSize(600, 440) << 980 << QString() << 0 << 0 << 0;
        // Both checks write their log line, yet one box appears and names the area; code 11 wins
        // over 12.
        QTest::newRow("power and area invalid: one box") << 1 << true << 1500 << QSize(5000, 230) << QSize(300, 230)
                                                          << 800 << "Work area is invalid." << 1 << 1 << 11;
        // 450 passes the check, so there is no message, but the spin box starts at 600 and clamps
        // what it is given.
        QTest::newRow("low valid power shows the box minimum") << 1 << true << 450 << QSize(300, 230)
                                                               << QSize(300, 230) << 600 << QString() << 0 << 0 << 0;
    }

    void showChecksStoredValues()
    {
        QFETCH(int, laserType);
        QFETCH(bool, overWrite);
        QFETCH(int, power);
        QFETCH(QSize, area);
        QFETCH(QSize, shownArea);
        QFETCH(int, shownPower);
        QFETCH(QString, message);
        QFETCH(int, areaLogs);
        QFETCH(int, powerLogs);
        QFETCH(int, result);
        storeSettings({{"LaserType", laserType}, {"OverWritePower", overWrite}, {"DriverPower", power},
                       {"WorkArea", area}});

        // The constructor runs the check and logs it. The log is then cleared, so finding the same
        // counts after show() proves that showing the dialog runs the check once more, not twice.
        MachineSettingDialog dialog(nullptr);
        QCOMPARE(countLog("Work area is invalid."), areaLogs);
        QCOMPARE(countLog("Driver power is invalid."), powerLogs);
        capturedLog().clear();

        auto boxes = watchBoxes();
        dialog.show();
        // QTRY_COMPARE returns at once when no box is expected, and after the first box when one
        // is. The further 100 ms of event processing give an unwanted box time to show before the
        // count is taken again.
        QTRY_COMPARE(boxes->count, message.isEmpty() ? 0 : 1);
        QTest::qWait(100);
        QCOMPARE(boxes->count, message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(boxes->title, QStringLiteral("INFO"));
            QCOMPARE(boxes->text, message + QStringLiteral("\nNeed confirmtion your settings."));
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(field<QSpinBox>(dialog, "WidthEdit")->value(), shownArea.width());
        QCOMPARE(field<QSpinBox>(dialog, "HeightEdit")->value(), shownArea.height());
        QCOMPARE(field<QSpinBox>(dialog, "DriverPowerEdit")->value(), shownPower);
        QCOMPARE(countLog("Work area is invalid."), areaLogs);
        QCOMPARE(countLog("Driver power is invalid."), powerLogs);

        // Checking changes nothing in the store.
        QCOMPARE(sys->getWorkArea(), area);
        QCOMPARE(dialog.updateUI(), result);
    }

    void modelDefaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("power");
        QTest::newRow("Slate") << 4 << QSize(1050, 630) << 980;
        QTest::newRow("Torch") << 3 << QSize(600, 440) << 980;
        QTest::newRow("Lito B") << 2 << QSize(300, 230) << 800;
        QTest::newRow("Lito A") << 1 << QSize(300, 230) << 800;
        QTest::newRow("None") << 0 << QSize(300, 230) << 800;
    }

    void modelDefaults()
    {
        QFETCH(int, index);
        QFETCH(QSize, area);
        QFETCH(int, power);
        // The starting model must differ from the wanted one, or the loop below would send no key
        // and nothing would change: index 4 starts from 1, the others from 4. The stored 700 x 500
        // and 1100 belong to no model, so a value left standing is noticed.
        const int stored = index == 4 ? 1 : 4;
        storeSettings({{"LaserType", stored}, {"WorkArea", QSize(700, 500)}, {"OverWritePower", true},
                       {"DriverPower", 1100}});
        MachineSettingDialog dialog(nullptr);
        dialog.show();
        QCOMPARE(field<QSpinBox>(dialog, "WidthEdit")->value(), 700);
        QCOMPARE(field<QSpinBox>(dialog, "DriverPowerEdit")->value(), 1100);

        QComboBox *model = field<QComboBox>(dialog, "LaserType");
        model->setFocus();
        // The keys move one item at a time, so models on the way are selected too: from 4 to 2 the
        // form passes 3. The defaults of the last one must win.
        while (model->currentIndex() != index)
            QTest::keyClick(model, model->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(field<QSpinBox>(dialog, "WidthEdit")->value(), area.width());
        QCOMPARE(field<QSpinBox>(dialog, "HeightEdit")->value(), area.height());
        QCOMPARE(field<QSpinBox>(dialog, "DriverPowerEdit")->value(), power);
        // Only the form: the store keeps its model until Save.
        QCOMPARE(sys->getLaserType(), quint16(stored));
    }

    void saveWithModelChange()
    {
        MachineSettingDialog dialog(nullptr);
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        field<QComboBox>(dialog, "LaserType")->setCurrentIndex(4);
        // updateParam() answers 20 here, where the model goes from 1 to 4, and 0 in
        // valuesOutsideTheListsKept(), where it stays. It does not emit systemSaved(); the signal
        // comes with the Save button.
        QCOMPARE(dialog.updateParam(), 20);
        QCOMPARE(saved.count(), 0);

        QTest::mouseClick(field<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedValue("LaserType").toInt(), 4);
        QCOMPARE(storedValue("WorkArea").toSize(), QSize(1050, 630));
        QCOMPARE(storedValue("DriverPower").toInt(), 980);
        QCOMPARE(sys->getLaserTypeString(), QStringLiteral("Slate"));
    }

    void saveEveryField()
    {
        MachineSettingDialog dialog(nullptr);
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        // None of the values set here equals its default from init(), so a field that Save skips
        // is found by the checks on the file below.
        field<QSpinBox>(dialog, "WidthEdit")->setValue(450);
        field<QSpinBox>(dialog, "HeightEdit")->setValue(320);
        field<QSpinBox>(dialog, "DriverPowerEdit")->setValue(1000);
        field<QComboBox>(dialog, "LogLevelSelector")->setCurrentIndex(2);
        field<QSpinBox>(dialog, "SpeedControlEdit")->setValue(3000);
        field<QComboBox>(dialog, "RasterDealingComboBox")->setCurrentIndex(1);
        field<QCheckBox>(dialog, "StrokeWidthCheckBox")->setChecked(false);
        field<QDoubleSpinBox>(dialog, "StrokeWidSelect")->setValue(3.5);
        field<QCheckBox>(dialog, "NotifyUpgrade")->setChecked(false);
        field<QCheckBox>(dialog, "FillmentCheckBox")->setChecked(true);
        field<QDoubleSpinBox>(dialog, "FillPitchSelect")->setValue(0.6);
        QTest::mouseClick(field<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);

        QCOMPARE(saved.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedValue("LaserType").toInt(), 1);
        QCOMPARE(storedValue("WorkArea").toSize(), QSize(450, 320));
        // Stored although overwrite is off; the model default stays in effect.
        QCOMPARE(storedValue("DriverPower").toInt(), 1000);
        QCOMPARE(sys->getDriverPower(), quint16(800));
        QCOMPARE(storedValue("OverWritePower").toBool(), false);
        QCOMPARE(storedValue("LogLevelSelector").toInt(), 2);
        QCOMPARE(storedValue("OffMachiningSpeed").toInt(), 3000);
        QCOMPARE(storedValue("RasterDealType").toInt(), 1);
        QCOMPARE(storedValue("EffectiveStrokeWidth").toBool(), false);
        QCOMPARE(storedValue("StrokeWidth").toDouble(), 3.5);
        QCOMPARE(storedValue("NotifyUpgrade").toBool(), false);
        QCOMPARE(storedValue("EffectiveFill").toBool(), true);
        QCOMPARE(storedValue("FillPitch").toDouble(), 0.6);
    }

    void saveNone()
    {
        MachineSettingDialog dialog(nullptr);
        dialog.show();
        field<QComboBox>(dialog, "LaserType")->setCurrentIndex(0);
        // Set after the model, since choosing a model rewrites both sides: the width becomes 500
        // and the height stays at the 230 that comes with None.
        field<QSpinBox>(dialog, "WidthEdit")->setValue(500);
        QTest::mouseClick(field<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedValue("LaserType").toInt(), 0);
        QCOMPARE(storedValue("WorkArea").toSize(), QSize(500, 230));
    }

    void cancelAndReopen()
    {
        MachineSettingDialog dialog(nullptr);
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        field<QComboBox>(dialog, "LaserType")->setCurrentIndex(4);
        field<QCheckBox>(dialog, "NotifyUpgrade")->setChecked(false);
        QTest::mouseClick(field<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(sys->getLaserType(), quint16(1));
        QCOMPARE(storedValue("LaserType").toInt(), 1);

        // Showing the same dialog again fills it from the store, so the abandoned entries are
        // gone: the width is back at 300, not at the 1050 of model 4.
        dialog.show();
        QCOMPARE(field<QComboBox>(dialog, "LaserType")->currentIndex(), 1);
        QCOMPARE(field<QSpinBox>(dialog, "WidthEdit")->value(), 300);
        QCOMPARE(field<QSpinBox>(dialog, "DriverPowerEdit")->value(), 800);
        QVERIFY(field<QCheckBox>(dialog, "NotifyUpgrade")->isChecked());
    }

    // A model or raster mode that no item stands for is kept, not turned
    // into 65535, and is no model change.
    void valuesOutsideTheListsKept()
    {
        storeSettings({{"LaserType", 7}, {"RasterDealType", 5}});
        MachineSettingDialog dialog(nullptr);
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        // The lists end at index 4 and index 1, so 7 and 5 match no item and both boxes stand at
        // -1.
        QCOMPARE(field<QComboBox>(dialog, "LaserType")->currentIndex(), -1);
        QCOMPARE(field<QComboBox>(dialog, "RasterDealingComboBox")->currentIndex(), -1);
        QCOMPARE(dialog.updateParam(), 0);
        QTest::mouseClick(field<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(storedValue("LaserType").toInt(), 7);
        QCOMPARE(storedValue("RasterDealType").toInt(), 5);
        QCOMPARE(storedValue("WorkArea").toSize(), QSize(300, 230));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared. The .moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstMachineSettingDialog)
#include "tst_machineSettingDialog.moc"
