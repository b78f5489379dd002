/*
 * Plays mouse drags on colour swatches and panel titles, then compares the items' parameter lists,
 * the cells on show and the store's image order with what each drop should leave. The tests load
 * their items from files that initTestCase writes into one temporary directory, so that step has
 * to come first. The store is one instance shared by the whole process, so a test that adds items
 * to it takes them out again before they are destroyed. main prepares the platform before it
 * creates the application and then hands the test object to QtTest.
 */
#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "support/mouseDrag.h"
#include "support/paramPanelFixture.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace ParamPanelFixture;

// Reordering by real drags through the platform's drag loop: a row by its
// colour swatch within a panel, a panel by its title within the column.
class TstParamWidgetDrag : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    DataManager *store = DataManager::getInstance();

    std::unique_ptr<ItemInfo> drawing() { return loadItem(dir, QStringLiteral("colours.svg")); }
    std::unique_ptr<ItemInfo> picture() { return loadItem(dir, QStringLiteral("photo.png")); }

    // Goes by way of the window because mapTo and mapFrom work only along a chain of parents. Both
    // widgets must therefore lie in the same window; of may be that window itself.
    static QPoint centerIn(QWidget *widget, QWidget *of)
    {
        return of->mapFrom(widget->window(), widget->mapTo(widget->window(), widget->rect().center()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(writeFiles(dir));
        QVERIFY(drawing());
        // The row numbers and orders in dragSwatch_data count on exactly three parameters, 0 to 2.
        QCOMPARE(drawing()->params.size(), 3);
    }

    // Runs before each test and each data row, so a drag that marks the project as changed shows
    // up in the later checks of isSaved.
    void init() { store->isSaved = true; }

    // Real drags of a swatch through the platform's drag loop, within one
    // panel and across two panels of a column.
    void dragSwatch_data()
    {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("toPanel");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<QList<int>>("order");
        // The order column lists old row numbers in their new places: row 2 dropped on row 0 gives
        // {2, 0, 1}, so the expected list is before[2], before[0], before[1].
        QTest::newRow("last on first") << 2 << 0 << 0 << int(ColorColumn) << QList<int>{2, 0, 1};
        QTest::newRow("first on last") << 0 << 0 << 2 << int(ColorColumn) << QList<int>{1, 2, 0};
        QTest::newRow("on itself") << 1 << 0 << 1 << int(ColorColumn) << QList<int>{0, 1, 2};
        // Only a swatch takes the drop: a speed cell in the very same target row leaves the order
        // alone.
        QTest::newRow("on a speed cell") << 2 << 0 << 0 << int(SpeedColumn) << QList<int>{0, 1, 2};
        QTest::newRow("on another panel's swatch") << 2 << 1 << 0 << int(ColorColumn) << QList<int>{0, 1, 2};
    }
    void dragSwatch()
    {
        QFETCH(int, fromRow);
        QFETCH(int, toPanel);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        QFETCH(QList<int>, order);
        auto first = drawing();
        auto second = drawing();
        // The lists hold pointers, so comparing them later proves that the same objects moved, not
        // that equal values were written over them.
        const QList<ParamData *> before = first->params;
        const QList<ParamData *> secondBefore = second->params;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *column = new VerticalOrderedWidget;
        layout->addWidget(column);
        ParamWidget *panels[2] = {new ParamWidget(first.get()), new ParamWidget(second.get())};
        column->addWidget(panels[0]);
        column->addWidget(panels[1]);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        CustomTableWidget *source = table(*panels[0]);
        QWidget *from = source->cellWidget(fromRow, ColorColumn);
        QWidget *to = table(*panels[toPanel])->cellWidget(toRow, toColumn);
        dragWithMouse(&window, centerIn(from, &window), centerIn(to, &window));
        // Widgets given up through deleteLater during the drop are destroyed here, before the
        // cells are looked up again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QList<ParamData *> expected;
        for (int i : order)
            expected << before[i];
        QCOMPARE(first->params, expected);
        QCOMPARE(second->params, secondBefore);
        // Reads the swatches back as well, since a panel could reorder its data and still show the
        // old colours.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(swatchColor(*panels[0], r), first->params[r]->color.name());
            QCOMPARE(swatchColor(*panels[1], r), second->params[r]->color.name());
        }
        QVERIFY(store->isSaved);

        // The swatches are live again: a later press on a non-swatch cell and
        // an edit behave as ever.
        clearCell(cell<QLineEdit>(*panels[0], 0, TimesColumn));
        // An emptied times cell counts as zero. Reaching params[0] also proves that row 0 is tied
        // to the parameter now standing first.
        QCOMPARE(first->params[0]->processTimes, short(0));
    }

    void rightButtonOnSwatchStartsNoDrag()
    {
        auto item = drawing();
        const QList<ParamData *> before = item->params;
        ParamWidget panel(item.get());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWindow *window = panel.windowHandle();
        const QPoint start = centerIn(table(panel)->cellWidget(2, ColorColumn), &panel);
        const QPoint end = centerIn(table(panel)->cellWidget(0, ColorColumn), &panel);
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, start);
        QTest::mouseMove(window, end);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, end);
        // Leaves the event loop time to deliver whatever the press may have queued before the
        // order is compared.
        QTest::qWait(20);
        QCOMPARE(item->params, before);
    }

    // Dragging a panel's title in the column changes the processing order
    // through the column's signal, as the main window wires it.
    void dragPanelTitle()
    {
        auto first = drawing();
        auto second = picture();
        first->name = QStringLiteral("first");
        second->name = QStringLiteral("second");
        store->appendItems({first.get(), second.get()});
        // A shared_ptr runs its deleter even for a null pointer, so the items leave the store on
        // every way out, a failed check included. Being declared after the items and before the
        // window, it acts once the panels are gone and while the items still exist.
        const std::shared_ptr<void> leaveStore(nullptr, [&](void *) { store->removeItems({first.get(), second.get()}); });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *column = new VerticalOrderedWidget;
        layout->addWidget(column);
        auto *firstPanel = new ParamWidget(first.get());
        auto *secondPanel = new ParamWidget(second.get());
        column->addWidget(firstPanel);
        column->addWidget(secondPanel);
        connect(column, &VerticalOrderedWidget::changeOrder, this,
                [this](int prev, int curr) { store->changeOrder(prev, curr); });
        QSignalSpy changed(column, SIGNAL(changeOrder(int, int)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QWidget *from = firstPanel->findChild<QWidget *>(QStringLiteral("ImageNameTitle"));
        QWidget *to = secondPanel->findChild<QWidget *>(QStringLiteral("ImageName"));
        dragWithMouse(&window, centerIn(from, &window), centerIn(to, &window));

        QCOMPARE(changed.count(), 1);
        // The arguments are the panel's old and new index: the panel at 0 ends at 1.
        QCOMPARE(changed.at(0), (QList<QVariant>{0, 1}));
        // The qualified call reaches the layout() of QWidget, whatever the column class declares
        // under that name.
        QCOMPARE(column->QWidget::layout()->itemAt(0)->widget(), secondPanel);
        QCOMPARE(column->QWidget::layout()->itemAt(1)->widget(), firstPanel);
        // The list adds each file's suffix to the name set above, and its new order shows that the
        // signal reached the store.
        QCOMPARE(store->imageNameList(), QStringList({"second.png", "first.svg"}));
        QVERIFY(store->isSaved);
    }
};

int main(int argc, char **argv)
{
    // Has to precede QApplication, whose constructor loads the platform plugin; later changes to
    // that choice have no effect.
    useDragCapablePlatform();
    QApplication app(argc, argv);
    TstParamWidgetDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paramWidgetDrag.moc"
