/*
 * Keeps the process's settings in memory and moves them to and from an INI file named after the
 * executable. The constructor runs init(), which sets start values, may wait on the network for
 * the public address and records the system's name. load() then replaces the settings with the
 * stored values or its own defaults, and save() writes them back. The paths build on
 * getExecutableFolder(), and getAppPath() also needs the osName that init() sets.
 */
#include "common/sysParam.h"

#include "common/buildSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>

namespace {

const int publicIpTimeoutMs = 3000;

// A function-local static is made at its first use, so the address can be set before the SysParam
// instance exists.
QString &publicIpServiceOverride()
{
    static QString address;
    return address;
}

// True when a running, non-loopback interface has both a hardware address and an IPv4 address; one
// with only IPv6 does not count.
bool hasExternalInterface()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsRunning) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (interface.hardwareAddress().isEmpty())
            continue;
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return true;
        }
    }
    return false;
}

} // namespace

SysParam::SysParam()
{
    QCoreApplication::setApplicationName(QStringLiteral("VANDRODesktop"));
    // VersionInfo holds the same 1.4.3 in its own fields, so the two places have to change
    // together.
    QCoreApplication::setApplicationVersion(QString::asprintf("%d.%d.%d", 1, 4, 3));
    init();
}

// Leaves executableFolder alone, so a folder set by the test seam survives. These start values are
// not load()'s defaults: driverPower is 0 here and 800 there.
void SysParam::init()
{
    ++revision;
    laserType = 0;
    workArea = QSize(0, 0);
    driverPower = 0;
    overWritePower = false;
    logLevelSelector.store(QtWarningMsg);
    currentProject.clear();
    uuid = QUuid();
    ipAddress = QStringLiteral("0.0.0.0");
    offMachiningSpeed = 0;
    rasterDealType = 0;
    effectiveStrokeWidth = true;
    strokeWidth = 1.0;
    notifyUpgrade = true;
    effectiveFill = true;
    fillPitch = 0.4;

    const QString service = publicIpServiceOverride().isEmpty() ? BuildSettings::publicIpAddress()
                                                                : publicIpServiceOverride();
    QString address;
    if (!service.isEmpty() && hasExternalInterface()
        && lookUpPublicIpAddress(QUrl(service), publicIpTimeoutMs, &address))
        ipAddress = address;

    cpuType = QSysInfo::currentCpuArchitecture();
    osName = QSysInfo::productType();
    osVer = QSysInfo::productVersion();
}

bool SysParam::lookUpPublicIpAddress(const QUrl &service, int timeoutMs, QString *address)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(service);
    QNetworkReply *reply = manager.get(request);

    // A local event loop turns the asynchronous request into a blocking call that ends at the
    // reply or the time-out, whichever comes first. Other events of this thread are still handled
    // meanwhile.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();

    if (!reply->isFinished()) {
        // abort() makes the reply emit finished, so the loop is disconnected first. The reply is a
        // child of manager and is deleted with it on return.
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
        return false;
    }
    if (reply->error() != QNetworkReply::NoError)
        return false;

    QByteArray body = reply->readAll();
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    *address = QString::fromUtf8(body).trimmed();
    return true;
}

// Takes effect at the next init(); to reach the one the constructor runs, it must be called before
// the first getInstance().
void SysParam::setPublicIpService(const QString &address)
{
    publicIpServiceOverride() = address;
}

QString SysParam::getExecutableFolder() const
{
    if (!executableFolder.isEmpty())
        return executableFolder;
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

QString SysParam::appPathFor(const QString &executableFolder, const QString &osName)
{
    QString path = executableFolder;
    if (osName.contains(QLatin1String("macOS"), Qt::CaseInsensitive)
        || osName.contains(QLatin1String("osx"), Qt::CaseInsensitive)) {
        // The tail is 33 characters, counted with a slash at its end. The folder comes without
        // that slash, so the slash before the bundle goes instead:
        // "/Applications/VANDRODesktop.app/Contents/MacOS" becomes "/Applications". The characters
        // are counted, not matched, so the folder must end in this bundle path.
        const QString bundleTail = QStringLiteral("VANDRODesktop") + QStringLiteral(".app/Contents/MacOS/");
        path.chop(bundleTail.size());
    }
    return path;
}

QString SysParam::getAppPath() const
{
    return appPathFor(getExecutableFolder(), osName);
}

QString SysParam::getLogPath() const
{
    // Built on the executable's folder, not on getAppPath(), so on macOS the log path lies inside
    // the bundle.
    return getExecutableFolder() + QStringLiteral("/log");
}

QString SysParam::getSysFilePath() const
{
    // Only the last suffix is dropped: "tool.v2.exe" keeps its settings in "tool.v2.ini".
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return getExecutableFolder() + QLatin1Char('/') + baseName + QStringLiteral(".ini");
}

quint16 SysParam::load()
{
    ++revision;
    qDebug() << QStringLiteral("System setting load.");

    const QString filePath = getSysFilePath();
    quint16 result = 0;
    if (!QFileInfo::exists(filePath)) {
        qInfo() << QStringLiteral("Failed to open settings.");
        // A missing file is reported as 10 but does not end the load: QSettings then finds no
        // keys, and every setting below gets its default.
        result = 10;
    }

    QSettings settings(filePath, QSettings::IniFormat);
    const QString sampleProject = getAppPath() + QStringLiteral("/HelloWorld.vnp");
    const QString defaultProject = QFileInfo::exists(sampleProject) ? sampleProject : QString();

    settings.beginGroup(QStringLiteral("SETTING_INFO"));
    laserType = static_cast<quint16>(settings.value(QStringLiteral("LaserType"), 1).toUInt());
    workArea = settings.value(QStringLiteral("WorkArea"), QSize(300, 230)).toSize();
    driverPower = static_cast<quint16>(settings.value(QStringLiteral("DriverPower"), 800).toUInt());
    overWritePower = settings.value(QStringLiteral("OverWritePower"), false).toBool();
    // The default 1 is QtWarningMsg, the same level init() sets.
    logLevelSelector.store(static_cast<int>(settings.value(QStringLiteral("LogLevelSelector"), 1).toUInt()));
    currentProject = settings.value(QStringLiteral("CurrentProject"), defaultProject).toString();
    offMachiningSpeed = static_cast<quint16>(settings.value(QStringLiteral("OffMachiningSpeed"), 5500).toUInt());
    rasterDealType = static_cast<quint16>(settings.value(QStringLiteral("RasterDealType"), 0).toUInt());
    effectiveStrokeWidth = settings.value(QStringLiteral("EffectiveStrokeWidth"), true).toBool();
    strokeWidth = settings.value(QStringLiteral("StrokeWidth"), 1.0).toDouble();
    notifyUpgrade = settings.value(QStringLiteral("NotifyUpgrade"), true).toBool();
    effectiveFill = settings.value(QStringLiteral("EffectiveFill"), true).toBool();
    fillPitch = settings.value(QStringLiteral("FillPitch"), 0.4).toDouble();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("USER_INFO"));
    // Without a stored UUID a new one is made, which reaches the file only when save() runs.
    uuid = QUuid(settings.value(QStringLiteral("UUID"), QUuid::createUuid()).toString());
    settings.endGroup();

    qDebug() << QStringLiteral("System setting load done.");
    return result;
}

quint16 SysParam::save()
{
    qDebug() << QStringLiteral("System setting save.");

    QSettings settings(getSysFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("SETTING_INFO"));
    settings.setValue(QStringLiteral("LaserType"), laserType);
    settings.setValue(QStringLiteral("WorkArea"), workArea);
    // The field itself, not getDriverPower(), so a power set by the user is kept even while
    // overWritePower is off.
    settings.setValue(QStringLiteral("DriverPower"), driverPower);
    settings.setValue(QStringLiteral("OverWritePower"), overWritePower);
    settings.setValue(QStringLiteral("LogLevelSelector"), static_cast<uint>(logLevelSelector.load()));
    settings.setValue(QStringLiteral("CurrentProject"), currentProject);
    settings.setValue(QStringLiteral("OffMachiningSpeed"), offMachiningSpeed);
    settings.setValue(QStringLiteral("RasterDealType"), rasterDealType);
    settings.setValue(QStringLiteral("EffectiveStrokeWidth"), effectiveStrokeWidth);
    settings.setValue(QStringLiteral("StrokeWidth"), strokeWidth);
    settings.setValue(QStringLiteral("NotifyUpgrade"), notifyUpgrade);
    settings.setValue(QStringLiteral("EffectiveFill"), effectiveFill);
    settings.setValue(QStringLiteral("FillPitch"), fillPitch);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("USER_INFO"));
    settings.setValue(QStringLiteral("UUID"), uuid);
    settings.endGroup();
    settings.sync();

    qDebug() << QStringLiteral("System setting save done.");
    return 0;
}

// A stored number that no message type has lets only fatal messages through,
// so it reads as fatal; the file keeps the number.
QtMsgType SysParam::getLogLevelSelector() const
{
    // Read once, so the value checked is the value returned even if another thread stores a new
    // level in between.
    const int level = logLevelSelector.load();
    switch (level) {
    case QtDebugMsg:
    case QtInfoMsg:
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtFatalMsg:
        return static_cast<QtMsgType>(level);
    default:
        return QtFatalMsg;
    }
}

void SysParam::setWorkArea(QSize size)
{
    ++revision;
    // Each side is clamped on its own: 200 x 5000 becomes 300 x 3000.
    workArea = QSize(std::clamp(size.width(), 300, 3000), std::clamp(size.height(), 230, 3000));
}

void SysParam::setDriverPower(quint16 power)
{
    ++revision;
    // Kept within 300..1200, so 200 becomes 300; getDriverPower() returns it only while
    // overWritePower is set.
    driverPower = std::clamp<quint16>(power, 300, 1200);
}

quint16 SysParam::getDriverPower() const
{
    if (overWritePower)
        return driverPower;
    return (laserType == 3 || laserType == 4) ? 980 : 800;
}

void SysParam::setLaserType(quint16 type)
{
    ++revision;
    laserType = type;
    // The type also replaces the work area, so a size of the caller's own must be set after the
    // type.
    switch (type) {
    case 3:
        workArea = QSize(600, 440);
        break;
    case 4:
        workArea = QSize(1050, 630);
        break;
    default:
        workArea = QSize(300, 230);
        break;
    }
}

QString SysParam::getLaserTypeString() const
{
    switch (laserType) {
    case 0:
    // 0 is the type after init() and 1 is load()'s default; both read as the same model.
    case 1:
        return QStringLiteral("LitoA");
    case 2:
        return QStringLiteral("LitoB");
    case 3:
        return QStringLiteral("Torch");
    case 4:
        return QStringLiteral("Slate");
    default:
        return QString();
    }
}
