/*
 * Takes the program from a fresh application object to its exit code. The translation comes first
 * so that the registration dialog already appears in the user's language, and the settings must be
 * ready before the main window is built. Cancelling the registration ends the run with -1 before
 * any window exists and without saving.
 */
#include "main/startup.h"

#include "common/sysParam.h"
#include "main/loggerExtender.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/mainDialog.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QResizeEvent>
#include <QTranslator>

int initializeSettings(SysParam *param)
{
    qDebug() << QStringLiteral("Setting initialize in.");
    if (param->load() != 0) {
        FirstRegistrationDialog dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted) {
            qInfo() << QStringLiteral("First registration exit.");
            return 10;
        }
        qInfo() << QStringLiteral("First registration done.");
        param->setLaserType(dialog.laserType());
    }
    qInfo() << QStringLiteral("Setting initialize done.");
    return 0;
}

int runApplication()
{
    QTranslator translator;
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/translations/")
        + QStringLiteral("vandro_desktop_");
    // QTranslator also tries shorter names, so "ja_JP" can be served by a "ja" file. English is
    // the fallback; with neither file the source texts remain.
    if (translator.load(base + QLocale::system().name()) || translator.load(base + QStringLiteral("en")))
        QCoreApplication::installTranslator(&translator);

    SysParam *param = SysParam::getInstance();
    qInstallMessageHandler(loggerExtender);

    if (initializeSettings(param) != 0)
        return -1;

    int result = 0;
    {
        MainDialog window(nullptr);
        // A finalized window accepted the update offered at start-up: the
        // updater runs, so the window is never shown.
        if (!MainDialog::isFinalized()) {
            window.show();
            QResizeEvent resize(QSize(640, 480), window.size());
            QCoreApplication::sendEvent(&window, &resize);
            qInfo() << QStringLiteral("Application in.");
            result = QApplication::exec();
        }
        qInfo() << QStringLiteral("Application exit.");
        // Also runs when the window was never shown, so a laser type chosen at registration is
        // kept.
        param->save();
    }
    return result;
}
