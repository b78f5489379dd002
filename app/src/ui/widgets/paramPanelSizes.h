#pragma once

#include <QSize>

class QWidget;

// The size of a parameter panel, title and table, for the panels that are not
// built yet: an unbuilt panel is a bare widget of that size, so that the panel
// column has its full length and scroll range from the start. All panels with
// the same number of rows take the same size; the first one built measures it
// for the others (and measures again whenever its size changes).
class ParamPanelSizes
{
public:
    // Whether a built panel of this shape has been measured yet.
    static bool isKnown(int rows, bool isRaster);
    static QSize hint(int rows, bool isRaster);
    static QSize minimum(int rows, bool isRaster);

    // Takes the size of a built, expanded panel as the size of every unbuilt
    // panel of the same shape; those lay themselves out anew when it changed.
    static void measure(const QWidget *panel, int rows, bool isRaster);

    // The unbuilt panels, told when their size changes.
    static void addUnbuilt(QWidget *panel, int rows, bool isRaster);
    static void removeUnbuilt(QWidget *panel);
};
