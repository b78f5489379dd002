#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The text that a job's pieces give joined with line feeds, read where the
// pieces stand: a job of pictures runs to a hundred megabytes, and joining
// it would only copy it once more before its first byte could go out.
class PieceText
{
public:
    // A character of the text: offset within the piece, or, at the piece's
    // size, the line feed that joins it to the next piece; at the size of
    // the last piece, the end of the text.
    struct Position {
        int piece = 0;
        int offset = 0;
        bool operator<(const Position &other) const
        {
            return piece != other.piece ? piece < other.piece : offset < other.offset;
        }
    };

    explicit PieceText(const QString &text);
    // Every piece of every group, in order.
    explicit PieceText(const QList<QStringList> &groups);

    // The memory the text of these groups takes beyond the pieces
    // themselves: its index of every piece, made in one block.
    static size_t indexBytes(const QList<QStringList> &groups);

    bool isEmpty() const;
    Position end() const;
    QChar at(const Position &position) const;
    void advance(Position *position) const;
    // The first character that is not blank (QChar::isSpace), or end().
    Position firstNonBlank() const;
    // Just after the last character that is not blank, or the start.
    Position afterLastNonBlank() const;
    // How many characters [from, to) gives with every run of line feeds
    // sent as one.
    int collapsedLength(const Position &from, const Position &to) const;

private:
    void indexPieces();

    // Holds the pieces, which `pieces` points into, alive and unchanged.
    QList<QStringList> groups;
    std::vector<const QString *> pieces;
};
