/*
 * Judges whether widget text fits by comparing font metrics with the current section, header or
 * edit size.
 */
#include "support/textFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>

bool headerTextShownWhole(const QHeaderView *header, int section)
{
    const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
    const QFontMetrics metrics = header->fontMetrics();
    // What the size hint adds to the text width is margin: a hint of 80 for a text of 60 leaves
    // 20.
    const int padding = header->sectionSizeHint(section) - metrics.horizontalAdvance(text);
    const int room = header->sectionSize(section) - padding;
    // Wrapping never splits a word, so one long word must fail here.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room)
            return false;
    }
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text);
    const int verticalPadding = header->sizeHint().height() - metrics.height();
    return wrapped.height() + verticalPadding <= header->height();
}

bool lineEditTextShownWhole(const QLineEdit *edit)
{
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 4 <= edit->width();
}
