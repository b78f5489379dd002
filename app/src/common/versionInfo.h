#pragma once

#include <QObject>
#include <QString>

// The program's own version and the latest one the web API reports.
class VersionInfo : public QObject
{
    Q_OBJECT

public:
    VersionInfo();

    QString getCurrentVersionString() const;
    bool fetchLatestVersion();
    // Meaningful only after fetchLatestVersion() returned true.
    bool isLatestVersion() const;

private:
    int currentMajor = 1;
    int currentMinor = 4;
    int currentPatch = 3;
    int latestMajor = 0;
    int latestMinor = 0;
    int latestPatch = 0;
};
