/*
 * Clicks through the version dialog while a loopback HTTP server plays the web API, so the version
 * reply and its status are chosen by the test. A test sets the reply, opens the dialog, arms a
 * handler for the coming message box and then clicks the check button; that click returns after
 * the box has been answered. What the box showed is recorded and compared afterwards, together
 * with the request count and the dialog's state. The server, the URL catcher and the API's static
 * settings are shared by the tests, so cleanup() restores what a test may have changed.
 */
#include "common/buildSettings.h"
#include "common/vandroApi.h"
#include "ui/dialogs/aboutDialog.h"

#include "support/loopbackHttpServer.h"
#include "support/modalDriver.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A copy of what a message box showed, taken while it was open so that it can be checked after the
// box has closed. A count of 0 means that no box was answered.
struct SeenBox
{
    int count = 0;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    bool hasParent = false;
};

// Answers the next message box with the given button and records it.
std::shared_ptr<SeenBox> answerBox(QMessageBox::StandardButton answer, int timeoutMs = 15000)
{
    // Shared between the handler and the caller: the handler fills it in later, from inside the
    // click, and the record stays valid whichever of the two lets go first.
    auto seen = std::make_shared<SeenBox>();
    whenModalShown(
        [seen, answer](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            // A window that is no message box, or lacks the wanted button, is left alone, so the
            // click cannot hit a null button.
            if (!box || !box->button(answer))
                return false;
            ++seen->count;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->format = box->textFormat();
            seen->buttons = box->standardButtons();
            seen->hasParent = box->parentWidget() != nullptr;
            // The click closes the box, so everything has to be recorded before it.
            box->button(answer)->click();
            return true;
        },
        timeoutMs);
    return seen;
}

// Builds a body such as {"latestVersion":"1.5.0"}. The version is inserted without escaping, so it
// must not contain quotes or backslashes.
QByteArray versionReply(const char *version)
{
    return QByteArray(R"({"latestVersion":")") + version + "\"}";
}

} // namespace

// Receives the pages the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of opening and emptied after each test by cleanup().
    QList<QUrl> opened;

public slots:
    // This has to be a slot, because QDesktopServices calls the handler by its name.
    void open(const QUrl &url) { opened << url; }
};

// The version dialog against a loopback web API.
class TstAboutDialog : public QObject
{
    Q_OBJECT

private:
    // The request log keeps growing across tests, so a test notes the count beforehand and checks
    // the difference.
    LoopbackHttpServer server;
    UrlCatcher catcher;

    // Looks the button up by object name. The result is null if the name changes, and callers use
    // it without a check.
    static QPushButton *button(AboutDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }

    static QString releaseNotesAddress()
    {
        return QStringLiteral("https://") + BuildSettings::webSiteHost()
            + QStringLiteral("/manual/vandro-desktop-releasenotes/");
    }

private slots:
    void initTestCase()
    {
        // Without this a configured proxy could receive the requests meant for the loopback
        // server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(server.listen());
        // The server's address is read after listen() has succeeded, when the port is settled.
        VandroAPI::setBaseAddress(server.url().toString());
        // From here on https pages reach the catcher instead of starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    }

    // The handler is removed while the catcher still exists, so QDesktopServices is not left with
    // a destroyed object.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Runs after each test function and each data row, even a failed one. The server's reply is
    // not reset, so a test that needs one sets its own.
    void cleanup()
    {
        server.setSilent(false);
        VandroAPI::setTransferTimeout(VandroAPI::defaultTransferTimeout);
        catcher.opened.clear();
    }

    void form()
    {
        const int requests = server.requests().size();
        AboutDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Version Info"));
        // The version rows further down are chosen around 1.4.3: 1.3.9 is older, 1.4.4 newer.
        // Raising the program's version means revisiting them as well.
        QCOMPARE(dialog.findChild<QLabel *>("currentVersionInfo")->text(), QStringLiteral("version: 1.4.3"));
        QCOMPARE(button(dialog, "CheckForUpdates")->text(), QStringLiteral("Check for Updates"));
        QCOMPARE(button(dialog, "CloseButton")->text(), QStringLiteral("Close"));
        QLabel *logo = dialog.findChild<QLabel *>("logo");
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        // Creating the dialog must not contact the server; a check starts with the button.
        QCOMPARE(server.requests().size(), requests);

        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QTest::mouseClick(button(dialog, "CloseButton"), Qt::LeftButton);
        // Close counts as accepting the dialog, not as rejecting it.
        QCOMPARE(accepted.count(), 1);
    }

    void noticeWithoutOffer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("latest") << versionReply("1.4.3") << 200 << "You have the latest version.\n";
        QTest::newRow("older") << versionReply("1.3.9") << 200 << "You have the latest version.\n";
        // 1.5 would be newer than 1.4.3, but a version needs exactly three parts, so it is
        // reported as an error.
        QTest::newRow("two parts") << versionReply("1.5") << 200 << "There was an error checking for updates.";
        QTest::newRow("empty answer") << QByteArray() << 200 << "There was an error checking for updates.";
        // Three parts that are not all numbers are no version either.
        const QString failed = QStringLiteral("There was an error checking for updates.");
        // Several of these would pass as a newer version if read leniently: Qt's integer parsing
        // skips blanks and accepts a plus sign. 99999999999 does not fit a 32-bit int.
        for (const char *text : {"a.b.c", "1..3", "1.4.x", "1.5.0 ", " 1.5.0", "+1.5.0", "1.-5.0", "0x1.5.0",
                                 "1.5.99999999999", "\xef\xbc\x91.5.0"})
            QTest::newRow(text) << versionReply(text) << 200 << failed;
        QTest::newRow("server error page") << QByteArray("<html>Bad Gateway</html>") << 502
                                           << "There was an error checking for updates.";
        // The body alone would lead to an offer, as 1.4.4 is newer. The status must be checked
        // before the body is believed.
        QTest::newRow("newer version with status 500") << versionReply("1.4.4") << 500 << failed;
        QTest::newRow("newer version with status 404") << versionReply("1.4.4") << 404 << failed;
    }

    void noticeWithoutOffer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, text);
        server.setReply(reply, "application/json", status);
        AboutDialog dialog(nullptr);
        QSignalSpy versionUp(&dialog, SIGNAL(versionUp()));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        const int requests = server.requests().size();
        // The handler has to be armed before the click, because the click does not return while
        // the message box is open.
        auto seen = answerBox(QMessageBox::Ok);
        QTest::mouseClick(button(dialog, "CheckForUpdates"), Qt::LeftButton);
        // Checked first, since with no box seen the recorded text would simply be empty.
        QCOMPARE(seen->count, 1);
        QCOMPARE(seen->text, text);
        QVERIFY(!seen->hasParent);
        QCOMPARE(server.requests().size(), requests + 1);
        // Without an offer the dialog stays open and the button is usable again, so the user can
        // repeat the check.
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(versionUp.count(), 0);
        QVERIFY(button(dialog, "CheckForUpdates")->isEnabled());
    }

    void offer_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("versionUps");
        QTest::newRow("1.5.0, Yes") << QByteArray("1.5.0") << int(QMessageBox::Yes) << 1;
        QTest::newRow("1.5.0, Cancel") << QByteArray("1.5.0") << int(QMessageBox::Cancel) << 0;
        QTest::newRow("2.0.0, Yes") << QByteArray("2.0.0") << int(QMessageBox::Yes) << 1;
        // The parts must be compared as numbers: 10 is greater than 3, although as text "1.4.10"
        // sorts before "1.4.3".
        QTest::newRow("1.4.10, Yes") << QByteArray("1.4.10") << int(QMessageBox::Yes) << 1;
    }

    void offer()
    {
        QFETCH(QByteArray, version);
        QFETCH(int, answer);
        QFETCH(int, versionUps);
        server.setReply(versionReply(version.constData()));
        AboutDialog dialog(nullptr);
        QSignalSpy versionUp(&dialog, SIGNAL(versionUp()));
        dialog.show();
        auto seen = answerBox(QMessageBox::StandardButton(answer));
        QTest::mouseClick(button(dialog, "CheckForUpdates"), Qt::LeftButton);
        QCOMPARE(seen->count, 1);
        QCOMPARE(seen->title, QStringLiteral("SoftwareVersionUp"));
        // The link in the text works only as rich text, so the format is checked along with the
        // wording.
        QCOMPARE(seen->format, Qt::RichText);
        QVERIFY(seen->hasParent);
        QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(seen->text, QStringLiteral("You can update to the latest version.\nAre you sure you want to exit the "
                                            "software?\n<a href='")
                                 + releaseNotesAddress() + QStringLiteral("'>release notes</a>"));
        // Yes and Cancel differ in this signal alone. Both close the dialog with the Accepted
        // result, so the result cannot tell them apart.
        QCOMPARE(versionUp.count(), versionUps);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // The link in the offer opens the release notes in the web browser.
    void releaseNotesLinkOpens()
    {
        server.setReply(versionReply("1.5.0"));
        AboutDialog dialog(nullptr);
        dialog.show();
        bool clicked = false;
        whenModalShown([&clicked](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            // This is the object name that Qt itself gives to the text label inside a message box.
            QLabel *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            // The label shows the pointing hand over its link.
            for (int y = 2; y < label->height() && !clicked; y += 3) {
                // The link's place depends on font and layout, so the label is searched in steps
                // of 3 pixels, small enough not to step over a line of text.
                for (int x = 2; x < label->width() && !clicked; x += 3) {
                    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                    // sendEvent delivers the move at once, so the cursor shape can be read on the
                    // next line.
                    QApplication::sendEvent(label, &move);
                    if (label->cursor().shape() == Qt::PointingHandCursor) {
                        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                        clicked = true;
                    }
                }
            }
            // The box is closed even if no link was found. Otherwise the outer click would keep
            // waiting and the check of "clicked" would not be reached.
            box->button(QMessageBox::Cancel)->click();
            return true;
        });
        QTest::mouseClick(button(dialog, "CheckForUpdates"), Qt::LeftButton);
        QVERIFY(clicked);
        // Comparing the whole list also shows that the page was opened just once.
        QCOMPARE(catcher.opened, QList<QUrl> {QUrl(releaseNotesAddress())});
    }

    // While the request waits, the button is off, so a second click cannot
    // start a nested check; it comes back after the answer.
    void buttonDisabledWhileChecking()
    {
        // The server accepts the request but gives no answer, so the check ends by timeout and
        // shows the error text.
        server.setSilent(true);
        // Long enough that the check is still waiting when a loaded machine
        // gets round to the second click.
        VandroAPI::setTransferTimeout(3000);
        AboutDialog dialog(nullptr);
        dialog.show();
        QPushButton *check = button(dialog, "CheckForUpdates");
        const int requests = server.requests().size();
        // Starts as true, so the later check passes only if the timer really saw the button
        // disabled.
        bool enabledDuringCheck = true;
        bool triedDuringCheck = false;
        // Once the request has reached the server, the check is waiting for
        // its answer: only then is the second click tried.
        QTimer duringCheck;
        // The timer fires inside the event loop that runs while the check waits, which is how code
        // gets in before the first click returns.
        connect(&duringCheck, &QTimer::timeout, &duringCheck, [&] {
            if (server.requests().size() <= requests)
                return;
            // Stopped before the second click, so that a further tick cannot repeat the attempt.
            duringCheck.stop();
            enabledDuringCheck = check->isEnabled();
            QTest::mouseClick(check, Qt::LeftButton);
            triedDuringCheck = true;
        });
        duringCheck.start(5);
        auto seen = answerBox(QMessageBox::Ok);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(triedDuringCheck);
        QVERIFY(!enabledDuringCheck);
        QCOMPARE(seen->text, QStringLiteral("There was an error checking for updates."));
        // One request in total: the second click sent none.
        QCOMPARE(server.requests().size(), requests + 1);
        QVERIFY(check->isEnabled());
        QVERIFY(dialog.isVisible());

        // The user may try again.
        server.setSilent(false);
        server.setReply(versionReply("1.4.3"));
        auto again = answerBox(QMessageBox::Ok);
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(again->text, QStringLiteral("You have the latest version.\n"));
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TstAboutDialog)
#include "tst_aboutDialog.moc"
