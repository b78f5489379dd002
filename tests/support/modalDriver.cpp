#include "support/modalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

void whenModalShown(std::function<bool(QWidget *)> act, int timeoutMs)
{
    QTimer *timer = new QTimer(qApp);
    QElapsedTimer *elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, act, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool done = (modal && modal->isVisible() && act(modal)) || elapsed->elapsed() > timeoutMs;
        if (done) {
            timer->stop();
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
            static_cast<QDialog *>(dialog)->accept();
        }
        return !dialog->isVisible();
    });
}
