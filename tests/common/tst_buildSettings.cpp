#include "common/buildSettings.h"

#include <QtTest>

// The library links and its build settings have their defaults.
class TstBuildSettings : public QObject
{
    Q_OBJECT

private slots:
    void buildSettingsDefaults()
    {
        QVERIFY(BuildSettings::apiBaseAddress().endsWith(QLatin1String(".invalid")));
        QVERIFY(BuildSettings::publicIpAddress().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstBuildSettings)
#include "tst_buildSettings.moc"
