#include "ui/widgets/paramTableColumns.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int ColorColumn = 0;
constexpr int TimesColumn = 4;
constexpr int Wrapping = Qt::AlignCenter | Qt::TextWordWrap;

QString headerText(const QHeaderView *header, int column)
{
    return header->model()->headerData(column, Qt::Horizontal).toString();
}

// What measuring a header text depends on besides the text: all panels'
// headers agree in it, so each measure is taken once.
QString measureKey(const QHeaderView *header, const QString &text)
{
    return header->font().key() + QLatin1Char('|') + QString::number(header->logicalDpiY()) + QLatin1Char('|')
           + QApplication::style()->objectName() + QLatin1Char('|') + text;
}

int remembered(QHash<QString, int> *known, const QString &key, const std::function<int()> &measure)
{
    const auto found = known->constFind(key);
    if (found != known->constEnd())
        return found.value();
    if (known->size() > 4096)
        known->clear();
    const int value = measure();
    known->insert(key, value);
    return value;
}

int sectionHint(const QHeaderView *header, int column)
{
    static QHash<QString, int> known;
    return remembered(&known, measureKey(header, headerText(header, column)),
                      [header, column] { return header->sectionSizeHint(column); });
}

// What a header section adds to its text: margins and frame.
int headerPadding(const QHeaderView *header, int column)
{
    return sectionHint(header, column) - header->fontMetrics().horizontalAdvance(headerText(header, column));
}

// A header text may wrap at its blanks; its widest word must fit.
int wrappedHeaderWidth(const QHeaderView *header, int column)
{
    int widest = 0;
    for (const QString &word : headerText(header, column).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, header->fontMetrics().horizontalAdvance(word));
    return widest + headerPadding(header, column);
}

// A number cell holds up to three digits; its own size hint is that of a
// general text edit, far wider than any number of the table.
int cellWidth(const QWidget *cell)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(cell))
        return edit->minimumSizeHint().width() + edit->fontMetrics().horizontalAdvance(QStringLiteral("000"));
    return cell->sizeHint().width();
}

// Every row of a panel has the same kinds of cells with the same ranges and
// entries, so the first row stands for all of them, however many colours the
// item has.
int cellWidth(const QTableWidget *table, int column)
{
    const QWidget *cell = table->rowCount() > 0 ? table->cellWidget(0, column) : nullptr;
    return cell ? cellWidth(cell) : 0;
}

// The height a header text takes wrapped into the room.
int wrappedTextHeight(const QHeaderView *header, int room, const QString &text)
{
    static QHash<QString, int> known;
    return remembered(&known, measureKey(header, QString::number(room) + QLatin1Char('|') + text),
                      [header, room, &text] {
                          return header->fontMetrics().boundingRect(QRect(0, 0, room, 1 << 16), Wrapping, text).height();
                      });
}

// The header grows by the lines its widest wrapped text takes beyond one.
void fitHeaderHeight(QHeaderView *header)
{
    const QFontMetrics metrics = header->fontMetrics();
    int extra = 0;
    for (int column = 0; column < header->count(); ++column) {
        const int room = header->sectionSize(column) - headerPadding(header, column);
        const int height = wrappedTextHeight(header, std::max(room, 1), headerText(header, column));
        extra = std::max(extra, height - metrics.height());
    }
    const int height = header->sizeHint().height() + extra;
    if (header->minimumHeight() != height) {
        header->setMinimumHeight(height);
        emit header->geometriesChanged();
    }
}

// Stretched sections change with the header's width; their new sizes are
// known once the header has handled its resize, hence the queued refit.
class HeaderHeightKeeper : public QObject
{
public:
    explicit HeaderHeightKeeper(QHeaderView *header)
        : QObject(header)
    {
        header->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *header = static_cast<QHeaderView *>(watched);
            QMetaObject::invokeMethod(header, [header] { fitHeaderHeight(header); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void fitParamColumns(QTableWidget *table)
{
    table->ensurePolished();
    QHeaderView *header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Wrapping));
    int shared = 0;
    int own = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        const bool sized = column == ColorColumn || column == TimesColumn;
        header->setSectionResizeMode(column, sized ? QHeaderView::Fixed : QHeaderView::Stretch);
        if (sized) {
            const int width = std::max(sectionHint(header, column), cellWidth(table, column));
            header->resizeSection(column, width);
            own += width;
        } else {
            shared = std::max({shared, wrappedHeaderWidth(header, column), cellWidth(table, column)});
        }
    }
    const int stretched = table->columnCount() - 2;
    table->setMinimumWidth(own + stretched * shared + 2 * table->frameWidth());
    new HeaderHeightKeeper(header);
    fitHeaderHeight(header);
}
