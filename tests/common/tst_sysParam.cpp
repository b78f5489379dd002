/*
 * Checks the settings store from end to end: where its file lies, what it holds without one, what
 * survives a save and a load, and how values are bounded. The store is one shared instance, so the
 * init slot removes the files and resets it before each test and each data row. Tests then set
 * values or write an ini text by hand, call load, and compare the getters and the returned status.
 * The last tests use static functions instead, which derive the application folder and ask a
 * loopback HTTP server for the public address.
 */
#include "common/sysParam.h"

#include "support/loopbackHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The settings store on a settings file in a temporary folder.
class TstSysParam : public QObject
{
    Q_OBJECT

private:
    // The shared instance, fetched in initTestCase and not deleted here. The helpers below
    // dereference it, so they work only after that slot has run.
    SysParam *param = nullptr;
    // Removed with its content when the test object goes, so the settings files leave nothing
    // behind.
    QTemporaryDir dir;

    // Replaces the whole settings file, creating it if needed. The file is flushed and closed when
    // the local QFile goes out of scope, so a load right after the call sees the full content. A
    // failed QVERIFY leaves only this helper; the calling test runs on, though it is marked as
    // failed.
    void writeSettingsFile(const QByteArray &content)
    {
        QFile file(param->getSysFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Removing a file that does not exist merely returns false, which is ignored, so this also
    // works before the first save.
    void removeSettingsFile() { QFile::remove(param->getSysFilePath()); }

    // The values expected whenever the file supplies none. The casts are needed because QCOMPARE
    // wants both sides of the same type. The current project is left out, as it depends on whether
    // the sample project exists.
    void verifyDefaults()
    {
        QCOMPARE(param->getLaserType(), quint16(1));
        QCOMPARE(param->getWorkArea(), QSize(300, 230));
        QCOMPARE(param->getDriverPower(), quint16(800));
        QCOMPARE(param->isOverWritePower(), false);
        QCOMPARE(param->getLogLevelSelector(), QtWarningMsg);
        QCOMPARE(param->getOffMachiningSpeed(), quint16(5500));
        QCOMPARE(param->getRasterDealType(), quint16(0));
        QCOMPARE(param->getEffectiveStrokeWid(), true);
        QCOMPARE(param->getStrokeWidth(), 1.0);
        QCOMPARE(param->getNotifyUpgrade(), true);
        QCOMPARE(param->getEffectiveFill(), true);
        QCOMPARE(param->getFillPitch(), 0.4);
        // No fixed value can be expected here, only that the load left a usable identifier.
        QVERIFY(!param->getUUID().isNull());
    }

private slots:
    void initTestCase()
    {
        // Requests to the loopback server have to go out directly; a proxy set up on the machine
        // could not reach it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(dir.isValid());
        param = SysParam::getInstance();
        // Has to come before the first use of a path: the settings file, the log folder and the
        // sample project are all looked for under this folder.
        param->setExecutableFolder(dir.path());
        // The test sets neither name nor version itself, so both must be in place once the
        // instance has been fetched and given its folder.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("VANDRODesktop"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.4.3"));
    }

    // Qt Test calls this before each test function and each data row. The sample project goes too,
    // since its mere presence changes the current project that load chooses.
    void init()
    {
        removeSettingsFile();
        QFile::remove(dir.filePath(QStringLiteral("HelloWorld.vnp")));
        // This is the store's own init, not the slot. It clears what the previous test left in the
        // shared instance.
        param->init();
    }

    void paths()
    {
        // The file is named after the running binary, not after the application name.
        // completeBaseName drops only the last suffix, so a binary a.b.exe would give a.b.ini.
        QCOMPARE(param->getSysFilePath(),
                 dir.path() + "/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini");
        QCOMPARE(param->getLogPath(), dir.path() + "/log");
    }

    void loadWithoutFileGivesDefaults()
    {
        // Status 10 reports the missing file, yet the defaults are filled in all the same. Loading
        // must not create the file either, which the last check makes sure of.
        QCOMPARE(param->load(), quint16(10));
        verifyDefaults();
        QCOMPARE(param->getCurrentProject(), QString());
        QVERIFY(!QFile::exists(param->getSysFilePath()));
    }

    void loadEmptyFileGivesDefaults()
    {
        writeSettingsFile(QByteArray());
        // An existing file without any keys counts as loaded, hence 0 and not 10, although the
        // resulting values are the same.
        QCOMPARE(param->load(), quint16(0));
        verifyDefaults();
    }

    void sampleProjectIsTheDefaultProject()
    {
        QFile sample(dir.filePath(QStringLiteral("HelloWorld.vnp")));
        // Opening for writing creates the file. It stays empty, because only its existence matters
        // to load.
        QVERIFY(sample.open(QIODevice::WriteOnly));
        sample.close();
        QCOMPARE(param->load(), quint16(10));
        QCOMPARE(param->getCurrentProject(), dir.path() + "/HelloWorld.vnp");
    }

    void saveAndLoadRoundTrip()
    {
        // Fills in the defaults and a UUID first; each setter below then moves its value away from
        // the default, so a value that was not stored shows up after the reload.
        param->load();
        // Comes before the work area because choosing a type resets it: type 3 brings 600 x 440,
        // which would replace the 640 x 450 set next.
        param->setLaserType(3);
        param->setWorkArea(QSize(640, 450));
        param->setDriverPower(1000);
        // Without this flag the getter answers with the power of the laser type, 980 for type 3,
        // and the stored 1000 would not be seen.
        param->setOverWritePower(true);
        param->setLogLevelSelector(QtCriticalMsg);
        param->setCurrentProject(QStringLiteral("/tmp/a b/project.vnp"));
        param->setOffMachiningSpeed(4000);
        param->setRasterDealType(1);
        param->setEffectiveStrokeWid(false);
        param->setStrokeWidth(2.5);
        param->setNotifyUpgrade(false);
        param->setEffectiveFill(false);
        param->setFillPitch(0.25);
        const QUuid uuid = param->getUUID();
        QCOMPARE(param->save(), quint16(0));

        // Clears the values in memory, so that those compared below can only come from the file.
        // The work area also shows that loading type 3 does not bring its 600 x 440 back over the
        // stored size.
        param->init();
        QCOMPARE(param->load(), quint16(0));
        QCOMPARE(param->getLaserType(), quint16(3));
        QCOMPARE(param->getWorkArea(), QSize(640, 450));
        QCOMPARE(param->getDriverPower(), quint16(1000));
        QCOMPARE(param->isOverWritePower(), true);
        QCOMPARE(param->getLogLevelSelector(), QtCriticalMsg);
        QCOMPARE(param->getCurrentProject(), QStringLiteral("/tmp/a b/project.vnp"));
        QCOMPARE(param->getOffMachiningSpeed(), quint16(4000));
        QCOMPARE(param->getRasterDealType(), quint16(1));
        QCOMPARE(param->getEffectiveStrokeWid(), false);
        QCOMPARE(param->getStrokeWidth(), 2.5);
        QCOMPARE(param->getNotifyUpgrade(), false);
        QCOMPARE(param->getEffectiveFill(), false);
        QCOMPARE(param->getFillPitch(), 0.25);
        QCOMPARE(param->getUUID(), uuid);

        // Reads the file without the store, which pins the group and key names. A key renamed in
        // both save and load would pass the round trip but fail here. The log level is stored as
        // its enum number, 2 for QtCriticalMsg.
        QSettings settings(param->getSysFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.value("SETTING_INFO/LaserType").toInt(), 3);
        QCOMPARE(settings.value("SETTING_INFO/LogLevelSelector").toInt(), 2);
        QCOMPARE(settings.value("USER_INFO/UUID").toUuid(), uuid);
    }

    // The bounds belong to the setters, not to the file: setWorkArea would turn 5000 x 100 into
    // 3000 x 230, while load takes the stored size as it is.
    void storedValuesAreNotClamped()
    {
        writeSettingsFile("[SETTING_INFO]\nWorkArea=@Size(5000 100)\nLogLevelSelector=7\n"
                          "[USER_INFO]\nUUID={0b7a3b2c-1111-4222-8333-444455556666}\n");
        QCOMPARE(param->load(), quint16(0));
        QCOMPARE(param->getWorkArea(), QSize(5000, 100));
        // Compared as a number, since 7 is not one of the QtMsgType values.
        QCOMPARE(int(param->getLogLevelSelector()), 7);
        QCOMPARE(param->getUUID(), QUuid(QStringLiteral("{0b7a3b2c-1111-4222-8333-444455556666}")));
        // A second trip through the file shows that save does not bound the size either.
        param->save();
        param->init();
        param->load();
        QCOMPARE(param->getWorkArea(), QSize(5000, 100));
    }

    // A value that cannot be converted does not fall back to its default: the type becomes 0 and
    // not 1, the UUID becomes null instead of a new one, and load still reports 0.
    void malformedValues()
    {
        writeSettingsFile("[SETTING_INFO]\nLaserType=abc\n[USER_INFO]\nUUID=not-a-uuid\n");
        QCOMPARE(param->load(), quint16(0));
        QCOMPARE(param->getLaserType(), quint16(0));
        QVERIFY(param->getUUID().isNull());
    }

    // Width and height are bounded separately, the width to 300 to 3000 and the height to 230 to
    // 3000. So 100 x 5000 has one side raised and the other cut, giving 300 x 3000.
    void workAreaClamp_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("narrow and tall") << QSize(100, 5000) << QSize(300, 3000);
        QTest::newRow("wide and low") << QSize(3001, 229) << QSize(3000, 230);
        QTest::newRow("smallest") << QSize(300, 230) << QSize(300, 230);
        QTest::newRow("negative") << QSize(-5, -5) << QSize(300, 230);
    }

    void workAreaClamp()
    {
        QFETCH(QSize, given);
        QFETCH(QSize, stored);
        param->setWorkArea(given);
        QCOMPARE(param->getWorkArea(), stored);
    }

    // The stored power is held between 300 and 1200.
    void driverPowerClamp_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 300;
        QTest::newRow("above") << 1201 << 1200;
        QTest::newRow("inside") << 900 << 900;
    }

    void driverPowerClamp()
    {
        QFETCH(int, given);
        QFETCH(int, stored);
        // Makes the getter return the stored power; otherwise it would give the power of the laser
        // type and hide the bounds.
        param->setOverWritePower(true);
        // The columns are int, so rows have to stay within 0 to 65535; a negative number would
        // wrap round in the cast.
        param->setDriverPower(quint16(given));
        QCOMPARE(int(param->getDriverPower()), stored);
    }

    // Types without an entry of their own, here 0, 5 and 9, get 300 x 230 and 800. Type 0 still
    // carries the label of type 1, while 5 and 9 have an empty one.
    void model_data()
    {
        QTest::addColumn<int>("laserType");
        QTest::addColumn<QSize>("workArea");
        QTest::addColumn<int>("defaultPower");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << QSize(300, 230) << 800 << "LitoA";
        QTest::newRow("Lito A") << 1 << QSize(300, 230) << 800 << "LitoA";
        QTest::newRow("Lito B") << 2 << QSize(300, 230) << 800 << "LitoB";
        QTest::newRow("Torch") << 3 << QSize(600, 440) << 980 << "Torch";
        QTest::newRow("Slate") << 4 << QSize(1050, 630) << 980 << "Slate";
        QTest::newRow("5") << 5 << QSize(300, 230) << 800 << "";
        QTest::newRow("9") << 9 << QSize(300, 230) << 800 << "";
    }

    void model()
    {
        QFETCH(int, laserType);
        QFETCH(QSize, workArea);
        QFETCH(int, defaultPower);
        QFETCH(QString, label);
        // Neither 500 x 500 nor 1100 belongs to a row, so a size that the type failed to replace
        // is noticed.
        param->setWorkArea(QSize(500, 500));
        param->setDriverPower(1100);
        param->setLaserType(quint16(laserType));
        QCOMPARE(param->getWorkArea(), workArea);
        QCOMPARE(param->getLaserTypeString(), label);
        // The flag only chooses which power is returned. With it off the type's own power appears;
        // switched on again, the 1100 set before the type change is still there.
        param->setOverWritePower(false);
        QCOMPARE(int(param->getDriverPower()), defaultPower);
        param->setOverWritePower(true);
        QCOMPARE(int(param->getDriverPower()), 1100);
    }

    // For a macOS bundle the result is the folder that holds the bundle, three levels above the
    // binary. Both spellings, macos and OSX, have to be recognised; for other systems the folder
    // comes back unchanged.
    void appPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("appPath");
        QTest::newRow("macOS bundle") << "/Applications/VANDRODesktop.app/Contents/MacOS" << "macos"
                                      << "/Applications";
        QTest::newRow("osx bundle") << "/Users/a/VANDRODesktop.app/Contents/MacOS" << "OSX" << "/Users/a";
        QTest::newRow("linux") << "/opt/vandro" << "debian" << "/opt/vandro";
        QTest::newRow("windows") << "C:/Program Files/VANDRODesktop" << "windows"
                                 << "C:/Program Files/VANDRODesktop";
    }

    void appPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, os);
        QFETCH(QString, appPath);
        QCOMPARE(SysParam::appPathFor(folder, os), appPath);
    }

    void publicIpLookUp()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The explicit length carries the text past its embedded nul: 13 bytes up to the newline,
        // the nul, four letters and the closing nul make 19. The look-up has to stop at the first
        // nul and trim the blank and the newline.
        server.setReply(QByteArray(" 203.0.113.7\n\0junk", 19), "text/plain");
        QString address = QStringLiteral("0.0.0.0");
        QVERIFY(SysParam::lookUpPublicIpAddress(server.url(), 3000, &address));
        QCOMPARE(address, QStringLiteral("203.0.113.7"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().path, QByteArray("/"));
    }

    // Three ways to fail: no answer, an error status with a well-formed address in its body, and a
    // refused connection. The address passed in must keep its value through all of them.
    void publicIpLookUpFailures()
    {
        LoopbackHttpServer silent;
        QVERIFY(silent.listen());
        silent.setSilent(true);
        QString address = QStringLiteral("0.0.0.0");
        // This call waits for its whole time limit, so the limit is 300 ms here and not 3000.
        QVERIFY(!SysParam::lookUpPublicIpAddress(silent.url(), 300, &address));

        LoopbackHttpServer failing;
        QVERIFY(failing.listen());
        failing.setReply("1.2.3.4", "text/plain", 500);
        QVERIFY(!SysParam::lookUpPublicIpAddress(failing.url(), 3000, &address));

        QTcpServer closed;
        // Port 0 lets the system pick a free one. The number is read while the server still
        // listens, and closing it then leaves a port that refuses connections.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        QVERIFY(!SysParam::lookUpPublicIpAddress(refused, 3000, &address));
        QCOMPARE(address, QStringLiteral("0.0.0.0"));
    }
};

QTEST_GUILESS_MAIN(TstSysParam)
#include "tst_sysParam.moc"
