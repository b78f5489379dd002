/*
 * Answers modal dialogs from a timer that is started before the dialog opens and fires inside the
 * dialog's own event loop. whenModalShown() does the polling, and the two answer functions supply
 * callbacks for message boxes and file dialogs. A callback that returns false is simply called
 * again at the next tick, so it must stand being repeated.
 */
#include "support/modalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

// The test function and data row running now; empty outside a test function.
QString runningTest()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QString();
    const char *row = QTest::currentDataTag();
    return QLatin1String(function) + QLatin1Char('/') + QLatin1String(row ? row : "");
}

} // namespace

void whenModalShown(std::function<bool(QWidget *)> act, int timeoutMs)
{
    QTimer *timer = new QTimer(qApp);
    QElapsedTimer *elapsed = new QElapsedTimer;
    elapsed->start();
    const QString startedIn = runningTest();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, act, timeoutMs, startedIn] {
        // A modal that never came, or was already gone, must not leave a
        // waiter behind that answers a later test's modal in its place.
        const bool testOver = !startedIn.isEmpty() && runningTest() != startedIn;
        QWidget *modal = testOver ? nullptr : QApplication::activeModalWidget();
        // The order matters: once the test is over act is not called, and the time bound is
        // checked only after act has had its turn on this tick.
        const bool done = testOver || (modal && modal->isVisible() && act(modal)) || elapsed->elapsed() > timeoutMs;
        if (done) {
            timer->stop();
            // The timer is still emitting its signal here, so it can't be deleted on the spot.
            timer->deleteLater();
            delete elapsed;
        }
    });
    timer->start(20);
}

void answerNextMessageBox(int standardButton)
{
    whenModalShown([standardButton](QWidget *widget) {
        QMessageBox *box = qobject_cast<QMessageBox *>(widget);
        // Another kind of modal, or a box without this button, is left alone and the waiting goes
        // on.
        if (!box)
            return false;
        QAbstractButton *button = box->button(static_cast<QMessageBox::StandardButton>(standardButton));
        if (!button)
            return false;
        button->click();
        return true;
    });
}

void answerNextFileDialog(const QString &path, std::function<void(QFileDialog *)> seen)
{
    QFileDialog *inspected = nullptr;
    // mutable lets inspected keep its value between ticks, so a retry on the same dialog does not
    // call seen again.
    whenModalShown([path, seen, inspected](QWidget *widget) mutable {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (!dialog)
            return false;
        if (seen && inspected != dialog) {
            inspected = dialog;
            seen(dialog);
        }
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            const QFileInfo chosen(path);
            dialog->setDirectory(chosen.absolutePath());
            if (QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(chosen.fileName());
            else
                dialog->selectFile(chosen.absoluteFilePath());
            // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        }
        return !dialog->isVisible();
    });
}
