#pragma once

#include <functional>

class QFileDialog;
class QString;
class QWidget;

// Waits (polling the event loop of whatever modal exec() runs) for an
// application-modal widget and hands it to act; act returns true when it has
// dealt with the widget, which ends the waiting. Gives up after timeoutMs, and
// when the test function (or data row) that started the waiting has ended.
void whenModalShown(std::function<bool(QWidget *)> act, int timeoutMs = 30000);

// Presses the button of the standard kind in the next modal QMessageBox.
void answerNextMessageBox(int standardButton);

// Chooses path in the next modal QFileDialog, or cancels it when path is
// empty. The name is typed into the dialog's own name field, since the
// dialog's selectFile leaves that field alone once it has the focus (which
// it gets at some point after it is shown), and the answer is tried again
// until the dialog has really closed. seen, when given, is called once with
// the dialog before it is answered.
void answerNextFileDialog(const QString &path, std::function<void(QFileDialog *)> seen = {});
