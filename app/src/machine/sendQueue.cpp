#include "machine/sendQueue.h"

int SendQueue::append(const QString &text, int from, int to)
{
    const QChar *data = text.constData();
    while (to > from && data[to - 1].isSpace())
        --to;
    int count = 1; // closing line feed
    bool afterLineFeed = false;
    for (int i = from; i < to; ++i) {
        const bool lineFeed = data[i] == QLatin1Char('\n');
        if (!(lineFeed && afterLineFeed))
            ++count;
        afterLineFeed = lineFeed;
    }
    Text queued;
    queued.text = text;
    queued.next = from;
    queued.end = to;
    texts.push_back(queued);
    remaining += count;
    return count;
}

QChar SendQueue::front() const
{
    const Text &text = texts.front();
    return text.next < text.end ? text.text.at(text.next) : QChar(QLatin1Char('\n'));
}

QChar SendQueue::take(Text *text)
{
    if (text->next >= text->end) {
        text->closed = true;
        return QLatin1Char('\n');
    }
    const QChar *data = text->text.constData();
    const QChar c = data[text->next++];
    if (c == QLatin1Char('\n')) {
        while (text->next < text->end && data[text->next] == QLatin1Char('\n'))
            ++text->next;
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
