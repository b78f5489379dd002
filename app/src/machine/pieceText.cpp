/*
 * Reads separate pieces as one text joined by line feeds, without building the joined string. The
 * constructors keep the groups and index their strings in order. A position is a piece number and
 * an offset; an offset equal to the piece's length stands for the joining line feed, or in the
 * last piece for the end.
 */
#include "machine/pieceText.h"

namespace {

const QString NoText;

} // namespace

PieceText::PieceText(const QString &text) : groups {QStringList {text}}
{
    indexPieces();
}

PieceText::PieceText(const QList<QStringList> &groups) : groups(groups)
{
    indexPieces();
}

size_t PieceText::indexBytes(const QList<QStringList> &groups)
{
    size_t count = 0;
    for (const QStringList &group : groups)
        count += size_t(group.size());
    return qMax<size_t>(count, 1) * sizeof(const QString *);
}

void PieceText::indexPieces()
{
    // The pointers aim into this object's own groups, so those lists must not change or detach
    // afterwards.
    pieces.reserve(indexBytes(groups) / sizeof(const QString *));
    for (const QStringList &group : qAsConst(groups)) {
        for (const QString &piece : group)
            pieces.push_back(&piece);
    }
    // No pieces join to an empty text, as one empty piece does.
    if (pieces.empty())
        pieces.push_back(&NoText);
}

bool PieceText::isEmpty() const
{
    // Two empty pieces are not empty: they join to one line feed.
    return pieces.size() == 1 && pieces.front()->isEmpty();
}

PieceText::Position PieceText::end() const
{
    return {int(pieces.size()) - 1, pieces.back()->size()};
}

QChar PieceText::at(const Position &position) const
{
    const QString &piece = *pieces[size_t(position.piece)];
    return position.offset < piece.size() ? piece.at(position.offset) : QChar(QLatin1Char('\n'));
}

// Stays put at the end, where at() still gives a line feed, so a loop must compare with end() to
// finish.
void PieceText::advance(Position *position) const
{
    if (position->offset < pieces[size_t(position->piece)]->size()) {
        ++position->offset;
    } else if (size_t(position->piece) + 1 < pieces.size()) {
        ++position->piece;
        position->offset = 0;
    }
}

PieceText::Position PieceText::firstNonBlank() const
{
    const Position last = end();
    Position position;
    while (position < last && at(position).isSpace())
        advance(&position);
    return position;
}

PieceText::Position PieceText::afterLastNonBlank() const
{
    for (int p = int(pieces.size()) - 1; p >= 0; --p) {
        const QString &piece = *pieces[size_t(p)];
        for (int i = piece.size() - 1; i >= 0; --i) {
            if (!piece.at(i).isSpace())
                return {p, i + 1};
        }
    }
    // A wholly blank text gives the default position, where firstNonBlank starts.
    return {};
}

// Counts a run of line feeds once, even across a join: "a\n" and "\nb" hold three in a row and
// give 3.
int PieceText::collapsedLength(const Position &from, const Position &to) const
{
    int count = 0;
    bool afterLineFeed = false;
    Position position = from;
    while (position < to) {
        const QString &piece = *pieces[size_t(position.piece)];
        const bool lastPiece = position.piece == to.piece;
        const int stop = lastPiece ? to.offset : piece.size();
        const QChar *data = piece.constData();
        for (int i = position.offset; i < stop; ++i) {
            const bool lineFeed = data[i] == QLatin1Char('\n');
            if (!(lineFeed && afterLineFeed))
                ++count;
            afterLineFeed = lineFeed;
        }
        if (lastPiece)
            break;
        // The line feed that joins this piece to the next.
        if (!afterLineFeed)
            ++count;
        afterLineFeed = true;
        position = {position.piece + 1, 0};
    }
    return count;
}
