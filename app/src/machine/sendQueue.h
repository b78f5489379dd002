#pragma once

#include "machine/pieceText.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

// The serial link's send queue. A queued text is kept as it was handed over
// and rewritten as it is written out: blanks before and after it cut off,
// every run of line feeds sent as one line feed, one line feed closing it.
// A job text of many megabytes is thus read once to count what it will send,
// and neither joined, rewritten nor copied before its first byte can go out.
class SendQueue
{
public:
    // Queues text[from, end) as sent, from needing to be the first character
    // that is not blank (QChar::isSpace); blanks at the end are dropped here.
    // Returns the number of characters it adds, its closing line feed included.
    int append(std::shared_ptr<const PieceText> text, PieceText::Position from);
    int append(const QString &text, int from);
    // Characters still to be written.
    int size() const { return remaining; }
    bool isEmpty() const { return remaining == 0; }
    // The next character to be written; the queue must not be empty.
    QChar front() const;
    // The next count characters (fewer when the queue is shorter) as the
    // port sends them, Latin-1, a character beyond it as "?".
    QByteArray peek(int count) const;
    // Takes the next count characters off the queue.
    void drop(int count);
    void clear();

private:
    struct Text {
        std::shared_ptr<const PieceText> text;
        // The next character to send; runs of line feeds are skipped past
        // their first.
        PieceText::Position next;
        PieceText::Position end;
        bool closed = false; // closing line feed sent
    };
    // Moves the text's cursor on by one character sent; returns that character.
    static QChar take(Text *text);

    std::deque<Text> texts;
    int remaining = 0;
};
