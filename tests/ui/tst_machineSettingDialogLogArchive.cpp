/*
 * Clicks the dialog's log download button and checks what lands in the chosen folder by reading
 * the real zip back. init() gives SysParam a temporary folder with settings, two log files and a
 * fixed UUID, and installs a folder chooser that answers from a Chooser record. After download()
 * has clicked, archives() lists the result and readArchive() maps entry names to contents. Tests
 * of failures register the expected warnings and a callback for the message box before they click.
 * SysParam, DataManager and the chooser are shared by the whole process, so what a test puts there
 * has to be reset.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "ui/dialogs/machineSettingDialog.h"

#include "support/modalDriver.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Takes the place of the folder window: a test sets answer, and the function installed in init()
// records caption and start folder of a call before it returns that answer. An empty answer stands
// for a cancel.
struct Chooser
{
    QString answer;
    QStringList starts;
    QStringList captions;
    int calls = 0;
};

// QMap sorts by entry name, so keys() can be compared with a fixed list whatever the order in the
// zip. An archive that does not open gives an empty map, and an entry that does not open is left
// out, so both show up as a difference in the keys.
QMap<QString, QByteArray> readArchive(const QString &path)
{
    QMap<QString, QByteArray> files;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return files;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (zip.getCurrentFileName().endsWith(QLatin1Char('/')))
            continue; // a folder entry
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly))
            files.insert(zip.getCurrentFileName(), file.readAll());
    }
    return files;
}

} // namespace

// "Log Download": the system information file and the zip archive of the log
// folder, read back from the real archive.
class TstMachineSettingDialogLogArchive : public QObject
{
    Q_OBJECT

private:
    // Settings and logs live in folder and the archive goes to target, so archives() sees the
    // output and not the input.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> target;
    std::shared_ptr<Chooser> chooser;
    SysParam *sys = SysParam::getInstance();

    QString logFolder() const { return folder->path() + QStringLiteral("/log"); }

    // Creates missing parent folders first, which also brings back a log folder that a test has
    // removed. An existing file is overwritten, and the QFile destructor flushes and closes the
    // file before the caller goes on.
    void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void storeSettings(const QVariantMap &values)
    {
        {
            // No defaults are added: the file holds the values given and the UUID. The UUID is set
            // after endGroup(), or its key would end up below SETTING_INFO; it forms the archive
            // name and the first line of systemInfo. The block ends the QSettings object, and so
            // writes the file, before load() reads it.
            QSettings settings(sys->getSysFilePath(), QSettings::IniFormat);
            settings.clear();
            settings.beginGroup("SETTING_INFO");
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                settings.setValue(it.key(), it.value());
            settings.endGroup();
            settings.setValue("USER_INFO/UUID", QUuid("{3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b}"));
        }
        QCOMPARE(sys->load(), quint16(0));
    }

    // By the time the click returns, the archive has been written or has failed, so callers look
    // at the result at once.
    void download(MachineSettingDialog &dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("SendLogButton")), Qt::LeftButton);
    }

    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // noticed.
    QStringList archives() const
    {
        return QDir(target->path()).entryList(QDir::Files | QDir::Hidden);
    }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        target = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid() && target->isValid());
        sys->setExecutableFolder(folder->path());
        sys->init();
        storeSettings({{"LaserType", 1}, {"WorkArea", QSize(300, 230)}, {"OffMachiningSpeed", 5500},
                       {"EffectiveStrokeWidth", true}, {"StrokeWidth", 1.0}, {"OverWritePower", false}});
        writeFile(logFolder() + "/2026-12-15.log", "first line\n");
        writeFile(logFolder() + "/older/2026-12-01.log", "older line\n");

        chooser = std::make_shared<Chooser>();
        chooser->answer = target->path();
        // The lambda captures a copy of the shared_ptr rather than this, so the function keeps
        // using the record of its own test. The setter is static and holds for all dialogs, which
        // is why cleanup() puts an empty function back.
        std::shared_ptr<Chooser> current = chooser;
        MachineSettingDialog::setFolderChooser([current](QWidget *, const QString &caption, const QString &start) {
            ++current->calls;
            current->captions << caption;
            current->starts << start;
            return current->answer;
        });
    }

    void cleanup() { MachineSettingDialog::setFolderChooser({}); }

    // Must run first: the remembered folder lives for the process.
    void cancelledChooserWritesNothing()
    {
        // QtTest runs the slots in the order they are declared, so this one sees the start folder
        // before any download has changed it from "/".
        MachineSettingDialog dialog(nullptr);
        chooser->answer.clear();
        download(dialog);
        QCOMPARE(chooser->calls, 1);
        QCOMPARE(chooser->starts, QStringList {"/"});
        QCOMPARE(chooser->captions, QStringList {"distrbution Path"});
        QVERIFY(!QFile::exists(logFolder() + "/systemInfo"));
        QVERIFY(archives().isEmpty());

        // A cancel is not remembered.
        download(dialog);
        QCOMPARE(chooser->starts.last(), QStringLiteral("/"));
    }

    void chosenFolderRemembered()
    {
        MachineSettingDialog dialog(nullptr);
        download(dialog);
        QTemporaryDir second;
        chooser->answer = second.path();
        download(dialog);
        MachineSettingDialog another(nullptr);
        download(another);
        // Three downloads give three start folders; the last two are compared, as the first
        // depends on the tests before. The third comes from another dialog, which shows that the
        // memory is not kept per dialog. After two downloads second holds one file, because both
        // use the name made of the same UUID and day.
        QCOMPARE(chooser->starts.mid(chooser->starts.size() - 2), QStringList({target->path(), second.path()}));
        QCOMPARE(QDir(second.path()).entryList(QDir::Files).size(), 1);
    }

    void archiveNameAndContent()
    {
        MachineSettingDialog dialog(nullptr);
        // The date is taken before and after the download, so a run across midnight still matches
        // one of the two names.
        const QString before = QDate::currentDate().toString("yyyyMMdd");
        download(dialog);
        const QString after = QDate::currentDate().toString("yyyyMMdd");

        const QStringList written = archives();
        QCOMPARE(written.size(), 1);
        const QString uuid = QStringLiteral("{3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b}");
        QVERIFY2(written.first() == uuid + "_" + before + ".zip" || written.first() == uuid + "_" + after + ".zip",
                 qPrintable(written.first()));

        const QMap<QString, QByteArray> files = readArchive(target->path() + "/" + written.first());
        QCOMPARE(files.keys(), QStringList({"2026-12-15.log", "older/2026-12-01.log", "systemInfo"}));
        QCOMPARE(files.value("2026-12-15.log"), QByteArray("first line\n"));
        QCOMPARE(files.value("older/2026-12-01.log"), QByteArray("older line\n"));
        // systemInfo is written into the log folder, packed with the logs and then removed, while
        // the logs themselves stay.
        QVERIFY(!QFile::exists(logFolder() + "/systemInfo"));
        QVERIFY(QFile::exists(logFolder() + "/2026-12-15.log"));
    }

    void systemInfoLines_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("expected");
        const QString uuid = QStringLiteral("{3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b}");
        const QStringList system {"AcountName: " + uuid, "ProductType: " + QSysInfo::productType(),
                                  "ProductVersion: " + QSysInfo::productVersion(),
                                  "CPUArchitecture: " + QSysInfo::currentCpuArchitecture()};
        // A power of 1000 is stored, but without overwrite there is no driver power line. The
        // stroke width line appears when its effective flag is on, and 1.0 prints as 1. Lines are
        // compared whole, so "Driver power:1100" in the next row has to stay without a space after
        // the colon.
        QTest::newRow("stroke width on, overwrite off")
            << QVariantMap {{"LaserType", 1}, {"WorkArea", QSize(300, 230)}, {"OverWritePower", false},
                            {"DriverPower", 1000}, {"OffMachiningSpeed", 5500}, {"RasterDealType", 0},
                            {"EffectiveStrokeWidth", true}, {"StrokeWidth", 1.0}}
            << system + QStringList {"LaserModel: LitoA", "Area W: 300", "Area H: 230", "Work speed: 5500",
                                     "Raster dealing: 0", "Effective Stroke width: 1"};
        QTest::newRow("overwrite on, stroke width off")
            << QVariantMap {{"LaserType", 4}, {"WorkArea", QSize(1050, 630)}, {"OverWritePower", true},
                            {"DriverPower", 1100}, {"OffMachiningSpeed", 3000}, {"RasterDealType", 1},
                            {"EffectiveStrokeWidth", false}, {"StrokeWidth", 1.0}}
            << system + QStringList {"LaserModel: Slate", "Area W: 1050", "Area H: 630", "Driver power:1100",
                                     "Work speed: 3000", "Raster dealing: 1"};
        QTest::newRow("both optional lines")
            << QVariantMap {{"LaserType", 3}, {"WorkArea", QSize(600, 440)}, {"OverWritePower", true},
                            {"DriverPower", 900}, {"OffMachiningSpeed", 300}, {"RasterDealType", 0},
                            {"EffectiveStrokeWidth", true}, {"StrokeWidth", 0.5}}
            << system + QStringList {"LaserModel: Torch", "Area W: 600", "Area H: 440", "Driver power:900",
                                     "Work speed: 300", "Raster dealing: 0", "Effective Stroke width: 0.5"};
        // Type 9 has no name, yet the model line must still be there, ending after the colon and
        // its space.
        QTest::newRow("unknown model")
            << QVariantMap {{"LaserType", 9}, {"WorkArea", QSize(300, 230)}, {"OverWritePower", false},
                            {"OffMachiningSpeed", 5500}, {"RasterDealType", 0}, {"EffectiveStrokeWidth", false}}
            << system + QStringList {"LaserModel: ", "Area W: 300", "Area H: 230", "Work speed: 5500",
                                     "Raster dealing: 0"};
    }

    void systemInfoLines()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, expected);
        storeSettings(settings);
        MachineSettingDialog dialog(nullptr);
        download(dialog);
        QCOMPARE(archives().size(), 1);
        const QByteArray info = readArchive(target->path() + "/" + archives().first()).value("systemInfo");
        QVERIFY(info.endsWith('\n'));
        // The final line feed leaves an empty last piece, which is taken off first; the base64
        // project line goes next, and the rest is compared with expected. For the first row that
        // means 12 pieces, then 11, then the 10 expected lines.
        QStringList lines = QString::fromLocal8Bit(info).split('\n');
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), expected.size() + 1);
        // With this flag decoding stops at a bad character instead of skipping it, so stray
        // characters in the line make the comparison fail.
        const QByteArray project = QByteArray::fromBase64(lines.takeLast().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(project, DataManager::getInstance()->getProjectData());
        QCOMPARE(lines, expected);
    }

    // The last line holds the project as it stands, items included.
    void projectInSystemInfo()
    {
        QTemporaryDir drawings;
        const QString svg = drawings.path() + "/square.svg";
        writeFile(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='10mm' viewBox='0 0 20 10'>"
                       "<rect x='1' y='1' width='8' height='8' fill='none' stroke='#ff0000'/></svg>");
        // DataManager is shared by the process, so the item appended here would turn up in the
        // project data of later tests; dataClear() and freeClearedItems() at the end take it out
        // again.
        DataManager *store = DataManager::getInstance();
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store->loadImage(svg, &state);
        QVERIFY(item);
        store->appendItems({item});

        MachineSettingDialog dialog(nullptr);
        download(dialog);
        const QByteArray info = readArchive(target->path() + "/" + archives().first()).value("systemInfo");
        const QList<QByteArray> lines = info.split('\n');
        // Four system lines, six for the model and work settings and one for the project make
        // eleven, which puts the project at index 10.
        QCOMPARE(lines.size(), 12); // eleven lines and the empty rest after the last line feed
        const QByteArray project = QByteArray::fromBase64(lines.at(10), QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(project, store->getProjectData());
        QVERIFY(!lines.at(10).contains('\n') && !lines.at(10).contains(' '));
        const QJsonArray images = QJsonDocument::fromJson(project).object().value("Image").toArray();
        QCOMPARE(images.size(), 1);
        QVERIFY(QString::fromUtf8(project).contains(QStringLiteral("square")));

        store->dataClear();
        store->freeClearedItems();
    }

    // The values come from the store, not from the unsaved form.
    void unsavedFormNotUsed()
    {
        MachineSettingDialog dialog(nullptr);
        dialog.show();
        dialog.findChild<QSpinBox *>("WidthEdit")->setValue(900);
        download(dialog);
        const QByteArray info = readArchive(target->path() + "/" + archives().first()).value("systemInfo");
        QVERIFY(info.contains("\nArea W: 300\n"));
    }

    // The user is told when the archive could not be written, and the log
    // keeps a line of it; a failed system-information file is only logged.
    void failedArchiveShowsWarning_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("log folder missing") << "log folder missing";
        QTest::newRow("chosen folder is a file") << "file";
    }

    void failedArchiveShowsWarning()
    {
        QFETCH(QString, situation);
        MachineSettingDialog dialog(nullptr);
        dialog.show();
        if (situation == "log folder missing") {
            QVERIFY(QDir(logFolder()).removeRecursively());
            // ignoreMessage() must come before the message, and the test fails if the message
            // never arrives, so this also proves that the warning is logged. The pattern has
            // quotes because the debug stream quotes a QString.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^\"Failed to write the system information.\" \".*/log/systemInfo\"$"));
        } else {
            // The archive path then lies below a plain file, where nothing can be created. The log
            // folder is intact, so just the archive warning is expected.
            chooser->answer = target->path() + "/plain-file";
            writeFile(chooser->answer, "x");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\"Failed to write the log archive.\" \".*\\.zip\"$"));

        auto seen = std::make_shared<QStringList>();
        // Registered before download(), because the box is modal and the click does not return
        // until OK is pressed. Returning true ends the watch after one box; the size of 3 checked
        // below stands for its title, text and icon.
        whenModalShown([seen](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            *seen << box->windowTitle() << box->text() << QString::number(box->icon());
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        download(dialog);
        QCOMPARE(seen->size(), 3);
        QCOMPARE(seen->at(0), QStringLiteral("WARNING"));
        QVERIFY2(seen->at(1).startsWith("The log archive could not be written:\n" + chooser->answer + "/{"),
                 qPrintable(seen->at(1)));
        QVERIFY(seen->at(1).endsWith(".zip"));
        QCOMPARE(seen->at(2), QString::number(QMessageBox::Warning));
        // The filter is needed because target also holds plain-file in the second row.
        QVERIFY(archives().filter(".zip").isEmpty());
        QVERIFY(!QFile::exists(logFolder() + "/systemInfo"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.findChild<QPushButton *>("SendLogButton")->isEnabled());
    }

    // An archive that cannot be written leaves the earlier archive of the
    // day whole and leaves nothing of its own; a later archive that can be
    // written replaces it.
    void failedArchiveKeepsTheEarlierOne()
    {
        MachineSettingDialog dialog(nullptr);
        dialog.show();
        download(dialog);
        const QStringList written = archives();
        QCOMPARE(written.size(), 1);
        const QString archivePath = target->path() + "/" + written.first();
        QFile earlier(archivePath);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray earlierBytes = earlier.readAll();
        earlier.close();
        QVERIFY(!earlierBytes.isEmpty());

        QVERIFY(QDir(logFolder()).removeRecursively());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\"Failed to write the system information.\" \".*/log/systemInfo\"$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\"Failed to write the log archive.\" \".*\\.zip\"$"));
        auto warned = std::make_shared<int>(0);
        whenModalShown([warned](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            ++*warned;
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        download(dialog);
        QCOMPARE(*warned, 1);
        // The list is the same as before, hidden files included: the failed attempt has neither
        // removed the earlier archive nor left a partial one beside it.
        QCOMPARE(archives(), written);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), earlierBytes);
        earlier.close();

        writeFile(logFolder() + "/2026-12-16.log", "next line\n");
        download(dialog);
        QCOMPARE(archives(), written);
        // The new archive replaces the earlier one instead of adding to it, so the two logs of the
        // first download are no longer in it.
        QCOMPARE(readArchive(archivePath).keys(), QStringList({"2026-12-16.log", "systemInfo"}));
    }

    // Entry names are stored as UTF-8 and marked so; hidden files and
    // folders of the log folder go in with the others.
    void utf8NamesAndHiddenFiles()
    {
        const QString japanese = QStringLiteral("\u30ed\u30b0 2026-12-14.log");
        writeFile(logFolder() + "/" + japanese, "japanese\n");
        writeFile(logFolder() + "/.hidden.log", "hidden\n");
        writeFile(logFolder() + "/.cache/\u00e9t\u00e9.log", "summer\n");
        MachineSettingDialog dialog(nullptr);
        download(dialog);
        QCOMPARE(archives().size(), 1);
        const QString archive = target->path() + "/" + archives().first();

        const QMap<QString, QByteArray> files = readArchive(archive);
        // The map orders names by character code: the dot comes before digits, digits before
        // letters, and the Japanese name last.
        QCOMPARE(files.keys(), QStringList({".cache/\u00e9t\u00e9.log", ".hidden.log", "2026-12-15.log",
                                            "older/2026-12-01.log", "systemInfo", japanese}));
        QCOMPARE(files.value(japanese), QByteArray("japanese\n"));
        QCOMPARE(files.value(".hidden.log"), QByteArray("hidden\n"));

        // Every entry carries the UTF-8 flag (bit 11 of its general flags),
        // and the names stand in the file as UTF-8 bytes.
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        int entries = 0;
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QuaZipFileInfo64 info;
            QVERIFY(zip.getCurrentFileInfo(&info));
            QVERIFY2(info.flags & 0x800, qPrintable(info.name));
            ++entries;
        }
        // A lower bound, as folder entries are counted here too if the archive has them, while
        // readArchive() leaves them out.
        QVERIFY(entries >= 6);
        zip.close();
        QFile raw(archive);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // A zip stores entry names uncompressed, so their UTF-8 bytes can be searched for in the
        // raw file.
        QVERIFY(bytes.contains(japanese.toUtf8()));
        QVERIFY(bytes.contains(QStringLiteral(".cache/\u00e9t\u00e9.log").toUtf8()));
    }
};

QTEST_MAIN(TstMachineSettingDialogLogArchive)
#include "tst_machineSettingDialogLogArchive.moc"
