#include "main/loggerExtender.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The log handler once the application object is gone, as during Qt's own
// clean-up at the end of a run.
class TstLoggerAfterApplication : public QObject
{
    Q_OBJECT

private slots:
    void lateMessageWritesNothing()
    {
        int argc = 1;
        char name[] = "tst_loggerAfterApplication";
        char *argv[] = {name, nullptr};
        {
            const QCoreApplication application(argc, argv);
            QVERIFY(getLogFolderPath().endsWith(QLatin1String("/log/")));
        }
        QCOMPARE(getLogFolderPath(), QString());

        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const QMessageLogContext context("file.cpp", 1, "void f()", "default");
        loggerExtender(QtCriticalMsg, context, QStringLiteral("late"));
        QDir::setCurrent(previous);
        QVERIFY(QDir(work.path()).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TstLoggerAfterApplication)
#include "tst_loggerAfterApplication.moc"
