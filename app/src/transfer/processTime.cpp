#include "transfer/processTime.h"

#include <QLineF>
#include <QPointF>
#include <QStringRef>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double Acceleration = 500.0;    // mm/s²
constexpr double RowOverrun = 5.0;        // mm run before and after a raster row
constexpr int InitialFeedSpeed = 6000;
constexpr int OriginSpeed = 10000;

// The line reader matches by hand what the regular expressions
//   speed  [G](.+)[F](.+)          move   [G](.+)[X](.+)[Y](.+)
//   pitch  [G](.+)[P](.+)          rapid  [G][0]+[X](.+)[Y](.+)
//   rows   [G][8]\s[R][0]  [G][8]\s[R][1]  [G][8]\s[D](.+)
// match with greedy groups anywhere in a line: a raster job has tens of
// thousands of lines, and seven regular-expression searches per line would
// dominate the estimate. Every group is a span [from, to) of the line.
struct Span {
    int from = 0;
    int to = 0;
};

class LineView
{
public:
    LineView(const QString &text, int offset, int size)
        : text(&text), data(text.constData() + offset), offset(offset), size(size)
    {
    }

    QStringRef ref(const Span &span) const
    {
        return QStringRef(text, offset + span.from, span.to - span.from);
    }

    // "[G](.+)[L](.+)": the first G starts the match when any match exists,
    // and the greedy first group runs to the last L that leaves a character.
    bool matchTwoGroups(QChar letter, Span &first, Span &second) const
    {
        const int g = indexOf(QLatin1Char('G'), 0);
        if (g < 0)
            return false;
        const int l = lastIndexOf(letter, g + 2, size - 2);
        if (l < 0)
            return false;
        first = {g + 1, l};
        second = {l + 1, size};
        return true;
    }

    // "[G](.+)[X](.+)[Y](.+)"
    bool matchMove(Span &whole, Span &gNumber, Span &x, Span &y) const
    {
        const int g = indexOf(QLatin1Char('G'), 0);
        if (g < 0)
            return false;
        const int yAt = lastIndexOf(QLatin1Char('Y'), g + 4, size - 2);
        if (yAt < 0)
            return false;
        const int xAt = lastIndexOf(QLatin1Char('X'), g + 2, yAt - 2);
        if (xAt < 0)
            return false;
        whole = {g, size};
        gNumber = {g + 1, xAt};
        x = {xAt + 1, yAt};
        y = {yAt + 1, size};
        return true;
    }

    // "[G][0]+[X](.+)[Y](.+)": unlike the others this one may start at a
    // later G, so the G's are tried from the left.
    bool matchRapid(Span &x, Span &y) const
    {
        const int yAt = lastIndexOf(QLatin1Char('Y'), 0, size - 2);
        if (yAt < 0)
            return false;
        for (int g = indexOf(QLatin1Char('G'), 0); g >= 0; g = indexOf(QLatin1Char('G'), g + 1)) {
            int xAt = g + 1;
            while (xAt < size && data[xAt] == QLatin1Char('0'))
                ++xAt;
            if (xAt == g + 1 || xAt >= size || data[xAt] != QLatin1Char('X'))
                continue;
            if (xAt + 2 > yAt)
                return false; // every later G lies even closer to the last Y
            x = {xAt + 1, yAt};
            y = {yAt + 1, size};
            return true;
        }
        return false;
    }

    // "[G][8]\s[R][0]" and "[G][8]\s[R][1]"
    bool matchRowStart(QChar direction, Span &whole) const
    {
        for (int at = 0; at + 4 < size; ++at) {
            if (isRowCommand(at, QLatin1Char('R')) && data[at + 4] == direction) {
                whole = {at, at + 5};
                return true;
            }
        }
        return false;
    }

    // "[G][8]\s[D](.+)": the first command takes the rest of the line.
    bool matchRowData(Span &rowData) const
    {
        for (int at = 0; at + 4 < size; ++at) {
            if (isRowCommand(at, QLatin1Char('D'))) {
                rowData = {at + 4, size};
                return true;
            }
        }
        return false;
    }

private:
    int indexOf(QChar c, int from) const
    {
        for (int i = from; i < size; ++i) {
            if (data[i] == c)
                return i;
        }
        return -1;
    }

    // Last position of c within [from, to], or -1.
    int lastIndexOf(QChar c, int from, int to) const
    {
        for (int i = to; i >= from; --i) {
            if (data[i] == c)
                return i;
        }
        return -1;
    }

    // "G8", one white-space character (as QChar::isSpace counts it), letter.
    bool isRowCommand(int at, QChar letter) const
    {
        return data[at] == QLatin1Char('G') && data[at + 1] == QLatin1Char('8')
            && data[at + 2].isSpace() && data[at + 3] == letter;
    }

    const QString *text = nullptr;
    const QChar *data = nullptr;
    int offset = 0;
    int size = 0;
};

QStringList pointElement(const QString &label, const QString &gNumber, const QString &x,
                         const QString &y, const QString &speed)
{
    return QStringList{label, gNumber, x, y, speed};
}

QString coordinateText(double value)
{
    return QString::number(value, 'g', 6);
}

QStringList originElement()
{
    return pointElement(QStringLiteral("origin"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("0"), QString::number(OriginSpeed));
}

// The reader's running state between lines. Speeds are kept as the text that
// goes into the elements, shared by all of them.
struct ReaderState {
    QString feedSpeedText;
    QString seekSpeedText;
    double rasterX = 0.0;
    double rasterY = 0.0;
    double rowStartY = 0.0;
    double pitch = 0.0;
    int rowDataLength = 0;

    void setFeedSpeed(int speed) { feedSpeedText = QString::number(speed); }
    void setSeekSpeed(int speed) { seekSpeedText = QString::number(speed); }
};

// Reads lines into elements, one line at a time, keeping the running state
// from line to line.
class PointReader
{
public:
    explicit PointReader(int seekSpeed)
    {
        state.setFeedSpeed(InitialFeedSpeed);
        state.setSeekSpeed(seekSpeed);
    }

    void read(const LineView &line, QList<QStringList> *elements);

private:
    const QString rowGNumber = QStringLiteral("1");
    const QString rowStart0 = QStringLiteral("G8 R0");
    const QString rowStart1 = QStringLiteral("G8 R1");
    ReaderState state;
};

void PointReader::read(const LineView &line, QList<QStringList> *elements)
{
    Span first;
    Span second;
    Span third;
    Span whole;
    if (line.matchTwoGroups(QLatin1Char('F'), first, second)) {
        const int speed = line.ref(second).toInt();
        if (line.ref(first).toInt() == 1)
            state.setFeedSpeed(speed);
        else
            state.setSeekSpeed(speed);
        return;
    }
    if (line.matchMove(whole, first, second, third)) {
        const bool feed = line.ref(first).toInt() == 1;
        elements->append(pointElement(line.ref(whole).toString(), line.ref(first).toString(),
                                      line.ref(second).toString(), line.ref(third).toString(),
                                      feed ? state.feedSpeedText : state.seekSpeedText));
    }
    if (line.matchTwoGroups(QLatin1Char('P'), first, second))
        state.pitch = line.ref(second).toDouble();
    if (line.matchRapid(first, second)) {
        state.rasterX = line.ref(first).toDouble();
        state.rasterY = line.ref(second).toDouble();
        state.rowStartY = state.rasterY;
    }
    if (line.matchRowStart(QLatin1Char('0'), whole)) {
        const QString x = coordinateText(state.rasterX - RowOverrun);
        elements->append(pointElement(line.ref(whole).toString(), rowGNumber, x,
                                      coordinateText(state.rasterY), state.feedSpeedText));
        // The first row after a rapid position starts where it stands;
        // every later one first steps down a row on the left.
        if (state.rasterY != state.rowStartY) {
            state.rasterY += state.pitch;
            elements->append(pointElement(rowStart0, rowGNumber, x, coordinateText(state.rasterY),
                                          state.feedSpeedText));
            state.rowDataLength = 0;
        }
    }
    if (line.matchRowStart(QLatin1Char('1'), whole)) {
        const QString x = coordinateText(state.rasterX + state.rowDataLength * state.pitch + RowOverrun);
        elements->append(pointElement(line.ref(whole).toString(), rowGNumber, x,
                                      coordinateText(state.rasterY), state.feedSpeedText));
        state.rasterY += state.pitch;
        elements->append(pointElement(rowStart1, rowGNumber, x, coordinateText(state.rasterY),
                                      state.feedSpeedText));
        state.rowDataLength = 0;
    }
    if (line.matchRowData(first))
        state.rowDataLength += first.to - first.from;
}

// The time model summed over consecutive lines as they come: each line is
// counted once its successor is known, so the last one (the return to the
// origin) never is.
class TimeTotal
{
public:
    void add(const ProcessLine &line)
    {
        if (previous)
            addMove(*previous, line);
        previous = line;
        ++lines;
    }

    int seconds() const
    {
        if (lines - 1 <= 0 || !std::isfinite(total) || total < 0.0)
            return 0;
        if (total >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return int(total);
    }

private:
    void addMove(const ProcessLine &current, const ProcessLine &next)
    {
        if (current.getSpeed() <= 0)
            return;
        double time = current.calcProcessTime();
        const double length = current.calcLength();
        const double nextSpeed = next.getSpeed() / 60.0;
        double corner = nextSpeed / Acceleration;
        // Too short to reach the next speed from rest: an accelerate-and-brake
        // profile over the line, less its constant-speed time.
        if (length != 0.0 && nextSpeed * corner > length)
            corner = std::sqrt(4.0 * length / Acceleration) - time;
        const bool turns = current.calcAngleTo(next) != 0.0
            && (current.xDirection() != next.xDirection() || current.yDirection() != next.yDirection());
        if (turns)
            time += corner;
        if (std::isfinite(time))
            total += time;
    }

    std::optional<ProcessLine> previous;
    qint64 lines = 0;
    double total = 0.0;
};

} // namespace

ProcessTime::ProcessTime(const QString &gcode) : pieces({QStringList(gcode)})
{
}

ProcessTime::ProcessTime(const QList<QStringList> &groups) : pieces(groups)
{
}

void ProcessTime::setSeekSpeed(int speed)
{
    seekSpeed = speed;
}

template<typename Visit>
void ProcessTime::forEachLine(const Visit &visit) const
{
    // Pieces are joined with line feeds, so a piece always starts a line.
    for (const QStringList &group : pieces) {
        for (const QString &piece : group) {
            const int textSize = piece.size();
            int lineStart = 0;
            while (lineStart <= textSize) {
                int lineEnd = piece.indexOf(QLatin1Char('\n'), lineStart);
                if (lineEnd < 0)
                    lineEnd = textSize;
                visit(LineView(piece, lineStart, lineEnd - lineStart));
                lineStart = lineEnd + 1;
            }
        }
    }
}

QList<QStringList> ProcessTime::createElementOfPointList() const
{
    PointReader reader(seekSpeed);
    QList<QStringList> elements;
    elements.append(originElement());
    forEachLine([&](const LineView &line) { reader.read(line, &elements); });
    elements.append(originElement());
    return elements;
}

QList<ProcessLine> ProcessTime::createProcessLineList(const QList<QStringList> &elements) const
{
    QList<ProcessLine> lines;
    if (elements.size() < 2)
        return lines;
    lines.reserve(elements.size() - 1);
    QPointF start(elements.at(0).at(2).toDouble(), elements.at(0).at(3).toDouble());
    for (int i = 1; i < elements.size(); ++i) {
        const QStringList &element = elements.at(i);
        const QPointF end(element.at(2).toDouble(), element.at(3).toDouble());
        lines.append(ProcessLine(start, end, ProcessLine::Type(element.at(1).toInt()),
                                 element.at(4).toInt()));
        start = end;
    }
    return lines;
}

// The same as the time model over createProcessLineList(createElementOfPointList()),
// read a stretch of elements at a time: a job of many photographs has
// millions of points, and their texts would take hundreds of megabytes.
int ProcessTime::calc() const
{
    constexpr int StretchElements = 4096;
    PointReader reader(seekSpeed);
    TimeTotal total;
    QList<QStringList> elements;
    elements.append(originElement());
    const auto addLines = [&] {
        for (const ProcessLine &line : createProcessLineList(elements))
            total.add(line);
        // The next stretch's first line starts where this one ends.
        const QStringList last = elements.last();
        elements.clear();
        elements.append(last);
    };
    forEachLine([&](const LineView &line) {
        reader.read(line, &elements);
        if (elements.size() >= StretchElements)
            addLines();
    });
    elements.append(originElement());
    addLines();
    return total.seconds();
}
