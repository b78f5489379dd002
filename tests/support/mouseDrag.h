#pragma once

#include <QPoint>

class QWidget;

// Drags with the left button through the platform's own drag loop: presses at
// from, then, from inside the loop that the press starts, moves to to in a
// few steps and releases there. Positions are in the coordinates of widget;
// the events travel through the widget's window as real input does. Needs a
// platform that runs drags itself ("minimal", or xcb under xvfb-run).
void dragWithMouse(QWidget *widget, QPoint from, QPoint to);

// Pins the platform to "minimal" (fonts on) before the application is built:
// the headless default platform cancels every drag at once.
void useDragCapablePlatform();
