#include "transfer/rasterRows.h"

#include <algorithm>

namespace {

constexpr int DataLineLength = 59;

} // namespace

void RasterRows::build(const unsigned char *pixels, int width, int height)
{
    clear();
    Run run;
    bool leftToRight = true;
    for (int r = 0; r < height; ++r) {
        const unsigned char *line = pixels + size_t(r) * size_t(width);
        const bool burns = std::find(line, line + width, 0) != line + width;
        if (!burns) {
            run.blankRow = r;
            leftToRight = true;
            continue;
        }
        if (run.blankRow >= 0) {
            pieces += run.burnRows.size() + 1;
            rowRuns.push_back(std::move(run));
            run = Run();
        }
        run.burnRows << (leftToRight ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n"));
        appendRowData(&run.burnRows, line, width, leftToRight);
        run.burnRows << QStringLiteral("G8 N0\n");
        leftToRight = !leftToRight;
    }
    if (!run.burnRows.isEmpty() || run.blankRow >= 0) {
        pieces += run.burnRows.size() + (run.blankRow >= 0 ? 1 : 0);
        rowRuns.push_back(std::move(run));
    }
}

void RasterRows::clear()
{
    rowRuns = std::vector<Run>();
    pieces = 0;
}

// The row's "G8 D" lines: "1" burns, "0" leaves, read in the row's direction.
// A full line of data always starts a new line, so a row whose width is a
// multiple of the line length ends with a line without data.
void RasterRows::appendRowData(QStringList *out, const unsigned char *line, int width,
                               bool leftToRight)
{
    // Each line is made in place and becomes one string: a picture sends
    // hundreds of thousands of them.
    char text[4 + DataLineLength + 1] = {'G', '8', ' ', 'D'};
    int count = 0;
    for (int i = 0; i < width; ++i) {
        const unsigned char value = line[leftToRight ? i : width - 1 - i];
        text[4 + count] = value == 0 ? '1' : '0';
        if (++count == DataLineLength) {
            text[4 + count] = '\n';
            *out << QString::fromLatin1(text, 4 + count + 1);
            count = 0;
        }
    }
    text[4 + count] = '\n';
    *out << QString::fromLatin1(text, 4 + count + 1);
}
