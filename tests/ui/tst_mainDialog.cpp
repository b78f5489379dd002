#include "common/sysParam.h"
#include "common/vandroApi.h"
#include "ui/mainDialog.h"

#include "support/loopbackHttpServer.h"
#include "support/modalDriver.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QtTest>

// The main window's start-up update prompt and its shut-down.
class TstMainDialog : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer server;
    QTemporaryDir dir;
    SysParam *param = nullptr;
    int launches = 0;
    bool launchSucceeds = true;

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(server.listen());
        VandroAPI::setBaseAddress(server.url().toString());
        param = SysParam::getInstance();
        param->setExecutableFolder(dir.path());
        MainDialog::setUpdaterLauncher([this](const QString &, const QStringList &) {
            ++launches;
            return launchSucceeds;
        });
    }

    void init()
    {
        MainDialog::resetFinalized();
        param->setNotifyUpgrade(true);
        launches = 0;
        launchSucceeds = true;
    }

    void constructedWindowIsNotShown()
    {
        param->setNotifyUpgrade(false);
        const int requests = server.requests().size();
        MainDialog window(nullptr);
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(!window.isVisible());
        QVERIFY(!MainDialog::isFinalized());
        QCOMPARE(window.windowTitle(), QStringLiteral("VANDRODesktop _ Undefined"));
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("GraphicsViewArea")));
    }

    void noOfferWithoutNewerVersion_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("latest") << QByteArray(R"({"latestVersion":"1.4.3"})");
        QTest::newRow("older") << QByteArray(R"({"latestVersion":"1.3.20"})");
        QTest::newRow("no answer") << QByteArray();
    }

    void noOfferWithoutNewerVersion()
    {
        QFETCH(QByteArray, body);
        server.setReply(body);
        const int requests = server.requests().size();
        MainDialog window(nullptr);
        QCOMPARE(server.requests().size(), requests + 1);
        QCOMPARE(launches, 0);
        QVERIFY(!MainDialog::isFinalized());
    }

    void declinedOffer()
    {
        server.setReply(R"({"latestVersion":"1.4.4"})");
        answerNextMessageBox(QMessageBox::No);
        MainDialog window(nullptr);
        QCOMPARE(launches, 0);
        QVERIFY(!MainDialog::isFinalized());
    }

    void acceptedOfferClosesTheWindow()
    {
        server.setReply(R"({"latestVersion":"2.0.0"})");
        answerNextMessageBox(QMessageBox::Yes);
        MainDialog window(nullptr);
        QCOMPARE(launches, 1);
        QVERIFY(MainDialog::isFinalized());
        QVERIFY(!window.isVisible());
    }

    void updaterThatDoesNotStart()
    {
        server.setReply(R"({"latestVersion":"1.5.0"})");
        launchSucceeds = false;
        answerNextMessageBox(QMessageBox::Yes);
        QString title;
        QString text;
        whenModalShown([&title, &text](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box || box->text() == QLatin1String("A newer version than 1.4.3 is available.\nWould you like to update now?"))
                return false;
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        MainDialog window(nullptr);
        QCOMPARE(launches, 1);
        QCOMPARE(title, QStringLiteral("info"));
        QCOMPARE(text, QStringLiteral("Failed to start maintenanceTool."));
        QVERIFY(!MainDialog::isFinalized());
    }

    void closeShutsDownOnce()
    {
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QStringLiteral("/projects/a.vnp"));
        MainDialog window(nullptr);
        window.show();
        QVERIFY(window.close());
        QVERIFY(MainDialog::isFinalized());
        QCOMPARE(param->getCurrentProject(), QStringLiteral("/projects/a.vnp"));

        window.show();
        QCloseEvent again;
        again.ignore();
        QCoreApplication::sendEvent(&window, &again);
        QVERIFY(again.isAccepted());
    }
};

QTEST_MAIN(TstMainDialog)
#include "tst_mainDialog.moc"
