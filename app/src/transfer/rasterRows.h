#pragma once

#include <QStringList>

#include <vector>

// The part of a picture's raster G-code that does not depend on where the
// picture lies: the "G8" lines of its burn rows, in runs between the blank
// rows. A move of the picture changes only its start point and the moves
// over blank rows, so the rows are written once per picture and every
// placement's G-code shares their strings.
class RasterRows
{
public:
    struct Run
    {
        // The pieces of consecutive burn rows, each "G8 R0" or "G8 R1", its
        // "G8 D" lines and "G8 N0".
        QStringList burnRows;
        // The last row of the blank rows after them (a run of blank rows
        // leaves one move, to its last row), or -1 when the picture ends.
        int blankRow = -1;
    };

    // pixels holds width x height bytes, row by row from the top; 0 burns.
    void build(const unsigned char *pixels, int width, int height);
    void clear();

    const std::vector<Run> &runs() const { return rowRuns; }
    // The pieces the runs hand out, moves over blank rows included.
    int pieceCount() const { return pieces; }

private:
    static void appendRowData(QStringList *out, const unsigned char *line, int width,
                              bool leftToRight);

    std::vector<Run> rowRuns;
    int pieces = 0;
};
