#pragma once

#include <functional>

class QWidget;

// Waits (polling the event loop of whatever modal exec() runs) for an
// application-modal widget and hands it to act; act returns true when it has
// dealt with the widget, which ends the waiting. Gives up after timeoutMs.
void whenModalShown(std::function<bool(QWidget *)> act, int timeoutMs = 30000);

// Presses the button of the standard kind in the next modal QMessageBox.
void answerNextMessageBox(int standardButton);
