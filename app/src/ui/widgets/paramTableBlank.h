#pragma once

#include <QSize>
#include <QWidget>

// Stands in a parameter panel for its table until the table is built: an
// empty widget of the size the table takes, so that the panel column has its
// full length and scroll range from the start. All tables with the same
// number of rows take the same size; the first one built measures it for the
// others (and measures again whenever its size changes).
class ParamTableBlank : public QWidget
{
public:
    ParamTableBlank(int rows, bool isRaster, QWidget *parent);
    ~ParamTableBlank() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether a built table of this shape has been measured yet.
    static bool isKnown(int rows, bool isRaster);
    // Takes the size of a built table's frame as the size of every blank of
    // the same shape; the blanks lay themselves out anew when it changed.
    static void measure(const QWidget *frame, int rows, bool isRaster);

private:
    quint64 shape;
};
