#include "fuzzSupport.h"

#include "common/sysParam.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

QTemporaryDir *scratch = nullptr;

} // namespace

namespace FuzzSupport {

void initialise(int *argc, char ***argv)
{
    static QApplication *application = nullptr;
    if (application)
        return;
    // Project items build their canvas pictures: a GUI application, shown
    // nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    qInstallMessageHandler(dropMessage);
    SysParam *settings = SysParam::getInstance();
    settings->setEffectiveFill(true);
    settings->setEffectiveStrokeWid(false);
    // The finest pitch the settings dialog offers: the most hatch work.
    settings->setFillPitch(0.2);
    scratch = new QTemporaryDir(QStringLiteral("/tmp/vandro-fuzz-XXXXXX"));
}

QString scratchDir()
{
    return scratch->path();
}

} // namespace FuzzSupport
