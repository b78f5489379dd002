#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <atomic>

// The process-wide settings store: the INI file beside the executable, held in
// memory, with the machine model and what follows from it.
class SysParam
{
public:
    static SysParam *getInstance()
    {
        static SysParam *instance = new SysParam();
        return instance;
    }

    void init();
    quint16 load();
    quint16 save();

    QString getAppPath() const;
    QString getLogPath() const;
    QString getSysFilePath() const;

    void setWorkArea(QSize size);
    QSize getWorkArea() const { return workArea; }
    void setDriverPower(quint16 power);
    quint16 getDriverPower() const;
    void setOverWritePower(bool overWrite) { overWritePower = overWrite; ++revision; }
    bool isOverWritePower() const { return overWritePower; }
    void setLogLevelSelector(QtMsgType level) { logLevelSelector.store(level); ++revision; }
    QtMsgType getLogLevelSelector() const;
    // Read by the message handler on every thread that logs, hence atomic.
    const std::atomic<int> *getLogSelectorPointer() const { return &logLevelSelector; }
    void setLaserType(quint16 type);
    quint16 getLaserType() const { return laserType; }
    void setCurrentProject(const QString &path) { currentProject = path; ++revision; }
    QString getCurrentProject() const { return currentProject; }
    void setOffMachiningSpeed(quint16 speed) { offMachiningSpeed = speed; ++revision; }
    quint16 getOffMachiningSpeed() const { return offMachiningSpeed; }
    void setRasterDealType(quint16 type) { rasterDealType = type; ++revision; }
    quint16 getRasterDealType() const { return rasterDealType; }
    void setEffectiveStrokeWid(bool effective) { effectiveStrokeWidth = effective; ++revision; }
    bool getEffectiveStrokeWid() const { return effectiveStrokeWidth; }
    void setStrokeWidth(double width) { strokeWidth = width; ++revision; }
    double getStrokeWidth() const { return strokeWidth; }
    void setNotifyUpgrade(bool notify) { notifyUpgrade = notify; ++revision; }
    bool getNotifyUpgrade() const { return notifyUpgrade; }
    void setEffectiveFill(bool effective) { effectiveFill = effective; ++revision; }
    bool getEffectiveFill() const { return effectiveFill; }
    void setFillPitch(double pitch) { fillPitch = pitch; ++revision; }
    double getFillPitch() const { return fillPitch; }
    QUuid getUUID() const { return uuid; }
    QString getCpuType() const { return cpuType; }
    QString getOsName() const { return osName; }
    QString getOsVer() const { return osVer; }
    QString getLaserTypeString() const;
    // Counts every change of the settings (each setter, init and load), so
    // that work derived from them can tell whether it is still current.
    quint64 getRevision() const { return revision.load(); }

    // Application path for an executable folder on the named system: inside a
    // macOS bundle it is the folder that holds the bundle.
    static QString appPathFor(const QString &executableFolder, const QString &osName);

    // One GET of the look-up service's root, waiting at most timeoutMs. True
    // with the address when the reply came in time and without error.
    static bool lookUpPublicIpAddress(const QUrl &service, int timeoutMs, QString *address);

    // Test seams; empty means the production default (the executable's folder,
    // the build setting's look-up address).
    void setExecutableFolder(const QString &folder) { executableFolder = folder; ++revision; }
    static void setPublicIpService(const QString &address);

    // The folder of the executable (or the one set by the seam above), which
    // holds the preset libraries.
    QString getExecutableFolder() const;

private:
    SysParam();

    quint16 laserType = 0;
    QSize workArea = QSize(0, 0);
    quint16 driverPower = 0;
    bool overWritePower = false;
    // An int: the settings file may hold a number that no QtMsgType has.
    std::atomic<int> logLevelSelector {QtWarningMsg};
    QString currentProject;
    QUuid uuid;
    QString ipAddress = QStringLiteral("0.0.0.0");
    QString cpuType;
    QString osName;
    QString osVer;
    quint16 offMachiningSpeed = 0;
    quint16 rasterDealType = 0;
    bool effectiveStrokeWidth = true;
    double strokeWidth = 1.0;
    bool notifyUpgrade = true;
    bool effectiveFill = true;
    double fillPitch = 0.4;

    QString executableFolder;
    std::atomic<quint64> revision {0};
};
