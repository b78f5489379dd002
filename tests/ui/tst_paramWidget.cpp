/*
 * Builds parameter panels on items loaded from files in a temporary directory, then works their
 * cells with simulated keys and clicks and compares three things: what the cells show, what the
 * item's rows hold, and whether the project still counts as saved. Items are loaded anew for each
 * test, while the saved flag sits in the shared data manager and is set back before every run. An
 * edit of one cell writes its whole row; building or refreshing a panel leaves the rows alone. The
 * title colours depend on how many panels came before, so the order of the tests matters.
 */
#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "support/contrast.h"
#include "support/paramPanelFixture.h"
#include "support/textFit.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramRow.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ParamPanelFixture;

// Parameter panels on real items, loaded from a three-colour drawing and a
// small picture written by the test, driven through their cell widgets.
class TstParamWidget : public QObject
{
    Q_OBJECT

private:
    // Receives the drawing and the picture from writeFiles in initTestCase, and is deleted with
    // its contents when the test object goes.
    QTemporaryDir dir;
    // The one instance that the panels mark as modified too. The tests read only its isSaved flag,
    // so a flag left over from one test would falsify the next without the reset in init.
    DataManager *store = DataManager::getInstance();

    // Each call loads a separate item, so a test may change rows freely. The panel gets just the
    // raw pointer: keep the item declared before the panel or its column, so that it is destroyed
    // after them.
    std::unique_ptr<ItemInfo> drawing() { return loadItem(dir, QStringLiteral("colours.svg")); }
    std::unique_ptr<ItemInfo> picture() { return loadItem(dir, QStringLiteral("photo.png")); }

    // Takes the colour from the last rule of the title's style sheet:
    // "*{background-color:#01579B}" gives "#01579B". The pattern is tied to the end of the sheet,
    // so a rule added after it would yield an empty string.
    static QString titleColor(ParamWidget &panel)
    {
        const QString sheet = panel.findChild<QFrame *>(QStringLiteral("ImageNameTitle"))->styleSheet();
        return QRegularExpression(QStringLiteral("\\*\\{background-color:(.*)\\}$")).match(sheet).captured(1);
    }
    // What a row shows: use text, speed, power text, passes text.
    static QStringList shown(ParamWidget &panel, int row)
    {
        // The speed comes from the spin box's number, the other cells from their text, so an
        // emptied power or passes cell appears as an empty string and not as 0.
        return {cell<QComboBox>(panel, row, UseColumn)->currentText(),
                QString::number(cell<QSpinBox>(panel, row, SpeedColumn)->value()),
                cell<QLineEdit>(panel, row, PowerColumn)->text(), cell<QLineEdit>(panel, row, TimesColumn)->text()};
    }
    // The stored counterpart of shown, in the same order: use, speed, power, passes. Everything
    // widens to int, so that one comparison covers the enum and the short fields.
    static QList<int> values(const ParamData *data)
    {
        return {data->useType, data->speed, data->laserPower, data->processTimes};
    }

private slots:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(writeFiles(dir));
        QVERIFY(drawing());
        // Several tests address rows 0 to 2 directly, so fewer than three colours would send them
        // past the end of the list.
        QCOMPARE(drawing()->params.size(), 3);
        QVERIFY(picture());
        QVERIFY(picture()->isRaster());
    }

    // Qt Test calls this before every test function and again before each data row, so a false
    // flag later on can only come from the run in progress.
    void init() { store->isSaved = true; }

    // Runs first: the colour sequence starts with the first panel of the run.
    void titleColours()
    {
        // Qt Test runs the slots in the order they are declared. A test that builds a panel, if
        // put above this one, would shift every colour expected here.
        auto item = picture();
        // Six colours, then the first again: the seventh entry checks that the sequence wraps
        // round.
        const QStringList expected = {"#0D47A1", "#01579B", "#006064", "#004D40", "#1B5E20", "#33691E", "#0D47A1"};
        for (const QString &color : expected) {
            // Each panel is gone before the next is made and the colour still moves on, so the
            // sequence counts panels built, not panels alive.
            ParamWidget panel(item.get());
            QCOMPARE(titleColor(panel), color);
        }
        // The eighth panel of the run, and so the second colour, #01579B. Here the whole sheet is
        // compared, including the tooltip rule that titleColor passes over.
        ParamWidget panel(item.get());
        QCOMPARE(panel.findChild<QFrame *>(QStringLiteral("ImageNameTitle"))->styleSheet(),
                 QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n*{background-color:#01579B}"));
    }

    void form()
    {
        auto item = drawing();
        ParamWidget panel(item.get());
        // The object names in this test are a contract: the other tests find the title, label and
        // button through them, and findChild returns null for a name that has changed.
        QCOMPARE(panel.objectName(), QStringLiteral("ParamWidget"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(panel.minimumSize(), QSize(400, 40));
        auto *title = panel.findChild<QFrame *>(QStringLiteral("ImageNameTitle"));
        QCOMPARE(title->toolTip(), QStringLiteral("colours.svg"));
        QCOMPARE(title->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("ImageName"))->text(), QStringLiteral("colours.svg"));
        auto *minimize = panel.findChild<QPushButton *>(QStringLiteral("MinimizeButton"));
        QCOMPARE(minimize->toolTip(), QStringLiteral("Minimize"));
        QVERIFY(minimize->isCheckable());
        // A new panel starts expanded; checked means minimized.
        QVERIFY(!minimize->isChecked());
        QCOMPARE(minimize->iconSize(), QSize(24, 24));

        CustomTableWidget *t = table(panel);
        // Together these two settings let the user select a single run of neighbouring whole rows,
        // not scattered rows or lone cells.
        QCOMPARE(t->selectionMode(), QAbstractItemView::ContiguousSelection);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c) {
            headers << t->horizontalHeaderItem(c)->text();
            // The colour and passes columns take what they show; the three
            // wider ones share the rest of the panel.
            const bool own = c == 0 || c == 4;
            QCOMPARE(t->horizontalHeader()->sectionResizeMode(c), own ? QHeaderView::Fixed
                                                                       : QHeaderView::Stretch);
        }
        QCOMPARE(headers, QStringList({"Color", "Use Type", "Head Speed", "Laser Power", "Times"}));
        // Qt delivers no drop events to a widget that refuses drops, so a row could not be dragged
        // to a new place without this.
        QVERIFY(t->acceptDrops());
    }

    // One table row per colour, in the item's order, showing the row's values;
    // building writes nothing and leaves the project saved.
    void buildRows_data()
    {
        // Only the entries of the use box differ between the two files: a picture offers no
        // cutting.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("useEntries");
        QTest::newRow("drawing") << "colours.svg" << QStringList({"Engrave", "Cut"});
        QTest::newRow("picture") << "photo.png" << QStringList({"Engrave"});
    }
    void buildRows()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, useEntries);
        // Speed, power and passes differ from the 3000, 100 and 1 that the other tests find in a
        // freshly loaded item, so a cell showing such a default would be noticed.
        auto item = loadItem(dir, file, {Qt::black, 2500, 40, PARAM_USE_ENGRAVE, 2});
        ParamWidget panel(item.get());
        QCOMPARE(table(panel)->rowCount(), item->params.size());
        for (int r = 0; r < item->params.size(); ++r) {
            const ParamData *data = item->params[r];
            QCOMPARE(swatchColor(panel, r), data->color.name());
            QCOMPARE(table(panel)->cellWidget(r, ColorColumn)->objectName(), QStringLiteral("PathColor"));
            QCOMPARE(shown(panel, r), QStringList({"Engrave", "2500", "40", "2"}));
            QComboBox *use = cell<QComboBox>(panel, r, UseColumn);
            QStringList entries;
            for (int i = 0; i < use->count(); ++i)
                entries << use->itemText(i);
            QCOMPARE(entries, useEntries);
            // Filling the cells must not count as editing: the row still holds exactly what it was
            // loaded with.
            QCOMPARE(values(data), QList<int>({PARAM_USE_ENGRAVE, 2500, 40, 2}));
            QSpinBox *speed = cell<QSpinBox>(panel, r, SpeedColumn);
            QCOMPARE(speed->minimum(), 50);
            QCOMPARE(speed->maximum(), 8000);
            QCOMPARE(speed->singleStep(), 50);
        }
        QVERIFY(store->isSaved);
    }

    void colourSwatches()
    {
        // Compared as a set, since the order in which the drawing's colours become rows is not the
        // point here. Three distinct names also prove that no colour appears twice.
        auto item = drawing();
        ParamWidget panel(item.get());
        QSet<QString> colours;
        for (int r = 0; r < 3; ++r)
            colours << swatchColor(panel, r);
        QCOMPARE(colours, QSet<QString>({"#ff0000", "#00ff00", "#0000ff"}));
    }

    // Speeds outside the box's range are shown clamped, written only at the
    // row's next edit; building still marks nothing.
    void speedOutsideRange_data()
    {
        // The last row sits exactly on the upper bound, which has to pass through unchanged.
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("shownSpeed");
        QTest::newRow("above") << 9000 << 8000;
        QTest::newRow("below") << 10 << 50;
        QTest::newRow("at the top") << 8000 << 8000;
    }
    void speedOutsideRange()
    {
        QFETCH(int, speed);
        QFETCH(int, shownSpeed);
        auto item = drawing();
        // Set before the panel exists, so that the constructor meets the value as it would one
        // read from a project.
        item->params[0]->speed = static_cast<short>(speed);
        ParamWidget panel(item.get());
        QCOMPARE(cell<QSpinBox>(panel, 0, SpeedColumn)->value(), shownSpeed);
        QCOMPARE(int(item->params[0]->speed), speed);
        // With 9000 stored and 8000 shown, the two differ although nothing has changed. A refresh
        // must not take that for a new value, or merely opening such a project would mark it
        // modified.
        panel.updateParameter();
        QCOMPARE(int(item->params[0]->speed), speed);
        QVERIFY(store->isSaved);

        // The key lands in the passes cell, not the speed cell. The edit writes the whole row from
        // its cells, and so replaces the stored 9000 by the 8000 on show.
        QTest::keyClick(cell<QLineEdit>(panel, 0, TimesColumn), Qt::Key_5);
        QCOMPARE(int(item->params[0]->speed), shownSpeed);
        QVERIFY(!store->isSaved);
    }

    // Typing into a cell: every accepted keystroke is written at once; texts
    // beyond the range cannot be typed; an emptied cell writes 0.
    void typing_data()
    {
        // The written lists start with the 0 from clearing the cell, followed by one value per
        // accepted key. For "101" the keys give 1 and 10; the last would make 101, above 100, so
        // the text stays "10" and nothing more is written. For passes the bound is 30, so "31"
        // stops at 3.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("power 100") << int(PowerColumn) << "100" << "100" << QList<int>{0, 1, 10, 100};
        QTest::newRow("power 101 refused") << int(PowerColumn) << "101" << "10" << QList<int>{0, 1, 10};
        QTest::newRow("power 1000 refused") << int(PowerColumn) << "1000" << "100" << QList<int>{0, 1, 10, 100};
        QTest::newRow("power 200 refused") << int(PowerColumn) << "200" << "20" << QList<int>{0, 2, 20};
        QTest::newRow("power letters refused") << int(PowerColumn) << "5x-" << "5" << QList<int>{0, 5};
        QTest::newRow("passes 30") << int(TimesColumn) << "30" << "30" << QList<int>{0, 3, 30};
        QTest::newRow("passes 31 refused") << int(TimesColumn) << "31" << "3" << QList<int>{0, 3};
        QTest::newRow("passes emptied") << int(TimesColumn) << "" << "" << QList<int>{0};
        QTest::newRow("power emptied") << int(PowerColumn) << "" << "" << QList<int>{0};
    }
    void typing()
    {
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QList<int>, written);
        auto item = drawing();
        // The middle row, so that an edit reaching the wrong row can be caught by looking at row
        // 0.
        ParamData *data = item->params[1];
        ParamWidget panel(item.get());
        auto *edit = cell<QLineEdit>(panel, 1, Column(column));
        QList<int> seen;
        // Reads the stored field, not the text, at the moment of each change. Slots run in the
        // order they were connected, and the panel made its own connections while it was being
        // built, ahead of this one.
        connect(edit, &QLineEdit::textChanged, this,
                [&] { seen << (column == PowerColumn ? data->laserPower : data->processTimes); });
        // The cell must empty in a single change: deleting "100" digit by digit would put 10 and 1
        // into the list before the 0.
        clearCell(edit);
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->text(), text);
        QCOMPARE(seen, written);
        QVERIFY(!store->isSaved);
        // The other rows and the other cells of the row keep their values.
        QCOMPARE(data->speed, short(3000));
        QCOMPARE(item->params[0]->laserPower, short(100));
        QCOMPARE(item->params[0]->processTimes, short(1));
    }

    void speedAndUseEdits()
    {
        auto item = drawing();
        ParamData *data = item->params[2];
        ParamWidget panel(item.get());
        QSpinBox *speed = cell<QSpinBox>(panel, 2, SpeedColumn);
        // One step up is 50, so 3000 becomes 3050.
        QTest::keyClick(speed, Qt::Key_Up);
        QCOMPARE(data->speed, short(3050));
        QVERIFY(!store->isSaved);

        // Set back so that the check after the use edit does not pass on the mark left by the
        // speed edit.
        store->isSaved = true;
        QTest::keyClick(cell<QComboBox>(panel, 2, UseColumn), Qt::Key_Down);
        QCOMPARE(cell<QComboBox>(panel, 2, UseColumn)->currentText(), QStringLiteral("Cut"));
        QCOMPARE(data->useType, PARAM_USE_CUT);
        QVERIFY(!store->isSaved);
        QCOMPARE(values(item->params[0]), QList<int>({PARAM_USE_ENGRAVE, 3000, 100, 1}));
    }

    // A project file may hold values beyond the cells' ranges: they are shown
    // and written back as the nearest bound.
    void storedValuesBeyondRange()
    {
        auto item = drawing();
        ParamData *data = item->params[0];
        // Both lie above their cells' bounds of 100 and 30, and are set before the panel is built
        // so that it has to clamp them itself.
        data->laserPower = 150;
        data->processTimes = 99;
        ParamWidget panel(item.get());
        QCOMPARE(shown(panel, 0), QStringList({"Engrave", "3000", "100", "30"}));
        QVERIFY(store->isSaved);
        // One step down gives 2950. The power and passes cells are not touched, yet 150 and 99
        // turn into 100 and 30, because the edit writes back everything the row shows.
        QTest::keyClick(cell<QSpinBox>(panel, 0, SpeedColumn), Qt::Key_Down);
        QCOMPARE(values(data), QList<int>({PARAM_USE_ENGRAVE, 2950, 100, 30}));
    }

    // A raster row holding use type 1 shows "Engrave", also after a refresh,
    // and its next edit writes engrave.
    void rasterRowWithCut()
    {
        auto item = picture();
        ParamData *data = item->params[0];
        // A picture's use box has no "Cut" entry, so the stored value has nothing to match and the
        // box stays on "Engrave".
        data->useType = PARAM_USE_CUT;
        ParamWidget panel(item.get());
        QCOMPARE(cell<QComboBox>(panel, 0, UseColumn)->currentText(), QStringLiteral("Engrave"));
        // Stored cut and shown engrave must not count as a change, otherwise each refresh would
        // mark the project modified.
        panel.updateParameter();
        QCOMPARE(cell<QComboBox>(panel, 0, UseColumn)->currentText(), QStringLiteral("Engrave"));
        QCOMPARE(data->useType, PARAM_USE_CUT);
        QVERIFY(store->isSaved);
        // The 2 is typed behind the 1 already there, which makes 12. The row is written with the
        // use on show, and that is what turns cut into engrave.
        QTest::keyClick(cell<QLineEdit>(panel, 0, TimesColumn), Qt::Key_2);
        QCOMPARE(data->useType, PARAM_USE_ENGRAVE);
        QCOMPARE(data->processTimes, short(12));
    }

    // After the rows changed behind the panel (a material applied), a refresh
    // shows every new value, writes nothing back and marks the project
    // modified; a second refresh changes nothing.
    void refresh()
    {
        auto item = drawing();
        ParamWidget panel(item.get());
        // In the order of values(): use, speed, power, passes. The middle row keeps its use and
        // has 0 passes, while the last reaches the upper bound of 30.
        const QList<QList<int>> rows = {{PARAM_USE_CUT, 1200, 35, 3}, {PARAM_USE_ENGRAVE, 800, 60, 0}, {PARAM_USE_CUT, 400, 5, 30}};
        for (int r = 0; r < 3; ++r) {
            item->params[r]->useType = PARAM_USE_TYPE(rows[r][0]);
            item->params[r]->speed = short(rows[r][1]);
            item->params[r]->laserPower = short(rows[r][2]);
            item->params[r]->processTimes = short(rows[r][3]);
        }
        panel.updateParameter();
        for (int r = 0; r < 3; ++r) {
            // Guards against a refresh that sets cells as if the user had typed: after the first
            // cell was set, the row would be written back with the old 3000 still in the speed
            // box, and the new 1200 would be lost.
            QCOMPARE(values(item->params[r]), rows[r]);
            QCOMPARE(shown(panel, r), QStringList({rows[r][0] ? "Cut" : "Engrave", QString::number(rows[r][1]),
                                                   QString::number(rows[r][2]), QString::number(rows[r][3])}));
        }
        QVERIFY(!store->isSaved);

        store->isSaved = true;
        // The cells now match the rows, so this refresh finds nothing new and must leave the flag
        // alone.
        panel.updateParameter();
        QVERIFY(store->isSaved);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(values(item->params[r]), rows[r]);
    }

    void abridgedTitle()
    {
        auto item = drawing();
        // Built only to read the label's font, since the widths are meaningful only when measured
        // in the font that the title is drawn with.
        ParamWidget probe(item.get());
        const QFontMetricsF metrics(probe.findChild<QLabel *>(QStringLiteral("ImageName"))->font());
        // The longest name whose formal name still fits into 300 pixels.
        QString name;
        // Ends with a name that fits while one more "m" would not, so the first two cases below
        // lie on either side of the limit.
        while (metrics.horizontalAdvance(name + "m.svg") <= 300)
            name += "m";
        struct Case { QString name; bool whole; };
        for (const Case &c : {Case{name, true}, Case{name + "m", false}, Case{name + name + name, false}}) {
            // The item's name has no extension; the panel adds ".svg". It is changed before the
            // panel is built, as the title is checked without any refresh.
            item->name = c.name;
            ParamWidget panel(item.get());
            const QString text = panel.findChild<QLabel *>(QStringLiteral("ImageName"))->text();
            // The tooltip carries the full name in all three cases, so a shortened title can still
            // be read there.
            QCOMPARE(panel.findChild<QFrame *>(QStringLiteral("ImageNameTitle"))->toolTip(), c.name + ".svg");
            if (c.whole) {
                QCOMPARE(text, c.name + ".svg");
            } else {
                // The four checks pin down the cut: it ends in dots, what precedes them is the
                // start of the full name, the result fits into 300 pixels, and another "m" would
                // no longer fit, so nothing was cut needlessly.
                QVERIFY(text.endsWith("..."));
                QVERIFY((c.name + ".svg").startsWith(text.chopped(3)));
                QVERIFY(metrics.horizontalAdvance(text.chopped(3)) + metrics.horizontalAdvance("...") <= 300);
                QVERIFY(metrics.horizontalAdvance(text.chopped(3) + "m") + metrics.horizontalAdvance("...") > 300);
            }
        }
    }

    void minimize()
    {
        auto item = drawing();
        ParamWidget panel(item.get());
        // Children of a window that is not shown report themselves invisible, so the last check
        // could not pass without this, and the one after the first click would prove nothing.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("MinimizeButton"));
        auto *tableFrame = panel.findChild<QFrame *>(QStringLiteral("TableFrame"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(!tableFrame->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        QVERIFY(tableFrame->isVisible());
    }

    // Moving a row keeps the table, the rows and the item's rows in one order,
    // whether asked directly or by the table; the cells then edit the moved
    // rows, and the project stays saved.
    void moveRowByCall()
    {
        auto item = drawing();
        // Copies the pointers, not the rows, so the later comparisons tell which row object stands
        // where.
        const QList<ParamData *> before = item->params;
        ParamWidget panel(item.get());
        // The first number is the row to move, the second its place once moved: a, b, c becomes c,
        // a, b.
        panel.moveRow(2, 0);
        QCOMPARE(item->params, (QList<ParamData *>{before[2], before[0], before[1]}));
        // Emits the table's own signal, the way a move asked for by the table reaches the panel.
        // Taking c from the top to place 2 restores a, b, c; the next move, 0 to 1, gives b, a, c.
        emit table(panel)->moveRow(0, 2);
        QCOMPARE(item->params, before);
        emit table(panel)->moveRow(0, 1);
        QCOMPARE(item->params, (QList<ParamData *>{before[1], before[0], before[2]}));
        // Carries out pending deleteLater calls now, as the test does not return to the event loop
        // by itself. The checks below then see the table as it stays, not cells that are about to
        // vanish.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(table(panel)->rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(swatchColor(panel, r), item->params[r]->color.name());
        QVERIFY(store->isSaved);

        // Row 0 now stands for before[1]. Clearing its power must write 0 there; a cell still tied
        // to its old position would hit before[0] instead.
        clearCell(cell<QLineEdit>(panel, 0, PowerColumn));
        QCOMPARE(before[1]->laserPower, short(0));
        QCOMPARE(before[0]->laserPower, short(100));
    }

    // The values of a selected row keep the contrast normal text needs
    // against what is drawn behind them.
    void selectedRowIsReadable()
    {
        auto item = drawing();
        VerticalOrderedWidget column;
        auto *panel = new ParamWidget(item.get());
        column.addWidget(panel);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        CustomTableWidget *t = table(*panel);
        t->selectRow(1);
        const QImage shown = t->viewport()->grab().toImage();
        // Starts at the speed column, because the colour swatch and the use box before it hold no
        // line edit to measure.
        for (int c = 2; c < t->columnCount(); ++c) {
            QWidget *cell = t->cellWidget(1, c);
            // Power and passes cells are line edits themselves, while the speed cell is a spin box
            // with its line edit inside.
            auto *edit = qobject_cast<QLineEdit *>(cell) ? qobject_cast<QLineEdit *>(cell)
                                                         : cell->findChild<QLineEdit *>();
            // Given in viewport coordinates, the same as those of the grabbed picture. The sample
            // is taken just inside the cell's left edge, at mid-height.
            const QRect area = t->visualRect(t->model()->index(1, c));
            const QColor behind = shown.pixelColor(area.left() + 3, area.center().y());
            const double ratio = contrastRatio(edit->palette().color(QPalette::Text), behind);
            // The usual accessibility minimum for text of normal size is 4.5 to 1.
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("column %1: %2 on %3, %4:1")
                                                  .arg(c).arg(edit->palette().color(QPalette::Text).name(),
                                                              behind.name()).arg(ratio)));
        }
    }

    // The header texts and the cell widgets fit their columns at the
    // panel's smallest width, for a drawing (engrave and cut) and a picture.
    void columnsFitTheirTexts_data()
    {
        QTest::addColumn<bool>("raster");
        QTest::newRow("drawing") << false;
        QTest::newRow("picture") << true;
    }
    void columnsFitTheirTexts()
    {
        QFETCH(bool, raster);
        auto item = raster ? picture() : drawing();
        VerticalOrderedWidget column;
        auto *panel = new ParamWidget(item.get());
        column.addWidget(panel);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Qt raises a size below the minimum to the minimum, so asking for a width of 1 gives the
        // narrowest column allowed.
        column.resize(1, column.height());
        CustomTableWidget *t = table(*panel);
        // The new width may reach the table only after some passes of the event loop; measuring at
        // once could still see the old, wider columns.
        QTRY_VERIFY(t->width() <= panel->width());
        int sections = 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            const int size = t->horizontalHeader()->sectionSize(c);
            sections += size;
            QVERIFY2(headerTextShownWhole(t->horizontalHeader(), c), qPrintable(QString::number(c)));
            for (int r = 0; r < t->rowCount(); ++r) {
                QWidget *cell = t->cellWidget(r, c);
                // Combo and spin boxes are held to their size hint, which includes their arrows.
                // Plain line edits are judged by whether their text shows whole.
                if (qobject_cast<QComboBox *>(cell) || qobject_cast<QSpinBox *>(cell))
                    QVERIFY2(cell->width() >= cell->sizeHint().width(), qPrintable(QString::number(c)));
                if (auto *edit = qobject_cast<QLineEdit *>(cell))
                    QVERIFY(lineEditTextShownWhole(edit));
            }
        }
        // Fitting cells alone are not enough: columns wider in total than the viewport would push
        // the last ones out of sight.
        QVERIFY(sections <= t->viewport()->width());
    }

    // The picture kept under docs/: a drawing's panel in its column with its
    // second row selected, in a
    // desktop's usual 13-pixel interface font rather than the headless
    // platform's larger default.
    void screenshot()
    {
        const QFont appFont = QApplication::font();
        QFont desktopFont = appFont;
        // Applies to the whole application, so it is set before the panel is built and has to be
        // undone for whatever runs later.
        desktopFont.setPixelSize(13);
        QApplication::setFont(desktopFont);
        // A shared_ptr calls its deleter even for a null pointer, which a unique_ptr would not.
        // The font therefore comes back on every way out, including the early return of a failed
        // QVERIFY, and only after the item and column declared below are destroyed.
        const std::shared_ptr<void> restoreFont(nullptr, [&](void *) { QApplication::setFont(appFont); });
        auto item = drawing();
        item->name = QStringLiteral("workshop_sign");
        // Gives the rows different values, so the picture shows both uses and more than one speed,
        // power and number of passes.
        item->params[1]->useType = PARAM_USE_CUT;
        item->params[1]->speed = 600;
        item->params[2]->laserPower = 45;
        item->params[2]->processTimes = 2;
        VerticalOrderedWidget column;
        auto *panel = new ParamWidget(item.get());
        column.addWidget(panel);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        table(*panel)->selectRow(1);
        const QImage image = column.grab().toImage();
        QVERIFY(!image.isNull());
        // The relative name puts the picture in the directory the test is run from.
        image.save(QStringLiteral("paramWidget.png"));
    }
};

// Supplies a main that creates the QApplication the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstParamWidget)

#include "tst_paramWidget.moc"
