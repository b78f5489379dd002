/*
 * Counts a text once as it is queued, then rewrites it character by character as it is sent. Both
 * peek() and drop() step through take(), the first on copies of the cursors and the second on the
 * real ones, so what is shown and what is removed follow the same rules. The count from append()
 * must match what take() yields, or remaining would drift from the texts held.
 */
#include "machine/sendQueue.h"

int SendQueue::append(std::shared_ptr<const PieceText> text, PieceText::Position from)
{
    PieceText::Position to = text->afterLastNonBlank();
    // In a wholly blank text the end lies before from; the range becomes empty and just the
    // closing line feed is sent.
    if (to < from)
        to = from;
    const int count = text->collapsedLength(from, to) + 1; // closing line feed
    Text queued;
    queued.text = std::move(text);
    queued.next = from;
    queued.end = to;
    texts.push_back(queued);
    remaining += count;
    return count;
}

int SendQueue::append(const QString &text, int from)
{
    return append(std::make_shared<const PieceText>(text), PieceText::Position {0, from});
}

QChar SendQueue::front() const
{
    const Text &text = texts.front();
    return text.next < text.end ? text.text->at(text.next) : QChar(QLatin1Char('\n'));
}

QChar SendQueue::take(Text *text)
{
    if (!(text->next < text->end)) {
        text->closed = true;
        return QLatin1Char('\n');
    }
    const PieceText &source = *text->text;
    const QChar c = source.at(text->next);
    source.advance(&text->next);
    if (c == QLatin1Char('\n')) {
        // G1, three line feeds and G2 thus give five characters, six with the closing line feed.
        while (text->next < text->end && source.at(text->next) == QLatin1Char('\n'))
            source.advance(&text->next);
    }
    return c;
}

QByteArray SendQueue::peek(int count) const
{
    QByteArray bytes;
    bytes.reserve(qMin(count, remaining));
    for (auto it = texts.cbegin(); it != texts.cend() && bytes.size() < count; ++it) {
        Text text = *it;
        while (!text.closed && bytes.size() < count) {
            const ushort c = take(&text).unicode();
            // One byte per character lets callers pass a count of written bytes to drop().
            bytes.append(c > 0xff ? '?' : char(c));
        }
    }
    return bytes;
}

void SendQueue::drop(int count)
{
    while (count > 0 && !texts.empty()) {
        Text &text = texts.front();
        while (count > 0 && !text.closed) {
            take(&text);
            --count;
            --remaining;
        }
        if (text.closed)
            texts.pop_front();
    }
}

void SendQueue::clear()
{
    texts.clear();
    remaining = 0;
}
