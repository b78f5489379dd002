#include "support/mouseDrag.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// The column of panels, with stand-ins shaped as the column expects a panel:
// a "ParamWidget" holding an "ImageNameTitle" frame with a label, over a body.
class TstVerticalOrderedWidget : public QObject
{
    Q_OBJECT

private:
    struct Column
    {
        // Owns the column and the panels as their parent, so destroying a Column takes everything
        // with it.
        QWidget window;
        VerticalOrderedWidget *column = nullptr;
        // Stays in creation order whatever is dragged; title(), label(), body() and order() all
        // index into it.
        QList<QWidget *> panels;

        explicit Column(int count)
        {
            auto *windowLayout = new QVBoxLayout(&window);
            column = new VerticalOrderedWidget;
            windowLayout->addWidget(column);
            for (int i = 0; i < count; ++i) {
                auto *panel = new QWidget;
                panel->setObjectName(QStringLiteral("ParamWidget"));
                // A fixed size keeps the positions predictable: 300 wide, with a title of 40 at
                // the top and the body in what is left of the 90.
                panel->setFixedSize(300, 90);
                auto *panelLayout = new QVBoxLayout(panel);
                panelLayout->setContentsMargins(0, 0, 0, 0);
                auto *title = new QFrame;
                title->setObjectName(QStringLiteral("ImageNameTitle"));
                title->setFixedHeight(40);
                auto *titleLayout = new QHBoxLayout(title);
                titleLayout->setContentsMargins(20, 0, 20, 0);
                auto *label = new QLabel(QStringLiteral("panel %1").arg(i));
                label->setObjectName(QStringLiteral("ImageName"));
                titleLayout->addWidget(label);
                // The stretch holds the label at the left, so the title's centre, at half of 300,
                // lies on the frame and not on the label. Drags by title and by label thus start
                // on different widgets.
                titleLayout->addStretch();
                panelLayout->addWidget(title);
                auto *body = new QFrame;
                body->setObjectName(QStringLiteral("TableFrame"));
                panelLayout->addWidget(body);
                column->addWidget(panel);
                panels << panel;
            }
            window.show();
            // The window has to be on screen before the drags, which send their mouse events to
            // real positions.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }

        QWidget *title(int i) const { return panels[i]->findChild<QWidget *>(QStringLiteral("ImageNameTitle")); }
        QWidget *label(int i) const { return panels[i]->findChild<QWidget *>(QStringLiteral("ImageName")); }
        QWidget *body(int i) const { return panels[i]->findChild<QWidget *>(QStringLiteral("TableFrame")); }

        // Panel indexes in column order, as the layout holds them.
        QList<int> order() const
        {
            QList<int> result;
            // Turns each widget back into its creation index; one that isn't among the panels
            // would give -1.
            for (int i = 0; i < column->QWidget::layout()->count(); ++i)
                result << panels.indexOf(column->QWidget::layout()->itemAt(i)->widget());
            return result;
        }

        void drag(QWidget *from, QWidget *to, QPoint toPos = QPoint(-1, -1))
        {
            // The point (-1, -1) stands for the centre of the target, as it can't lie inside a
            // widget.
            const QPoint end = toPos == QPoint(-1, -1) ? to->rect().center() : toPos;
            // Both ends are mapped up to the window and down into the column, because the panel
            // parts and the column share only a chain of parents.
            dragWithMouse(column, column->mapFrom(from->window(), from->mapTo(from->window(), from->rect().center())),
                          column->mapFrom(to->window(), to->mapTo(to->window(), end)));
        }
    };

private slots:
    void construction()
    {
        VerticalOrderedWidget column;
        auto *layout = qobject_cast<QVBoxLayout *>(column.QWidget::layout());
        QVERIFY(layout);
        QCOMPARE(layout->objectName(), QStringLiteral("paramLayout"));
        // With this constraint the column always has the size its layout asks for, so it grows and
        // shrinks with its panels.
        QCOMPARE(layout->sizeConstraint(), QLayout::SetFixedSize);
        QCOMPARE(layout->spacing(), 10);
        QCOMPARE(layout->contentsMargins(), QMargins(5, 5, 5, 5));
        QVERIFY(column.acceptDrops());

        auto *panel = new QWidget;
        column.addWidget(panel);
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), panel);
        QCOMPARE(layout->itemAt(0)->alignment(), Qt::AlignTop);
        // Without stretch and aligned to the top, a panel keeps its own height and takes no spare
        // room.
        QCOMPARE(layout->stretch(0), 0);
    }

    // Panels added at once to a shown column are shown and laid out in the
    // order given, before the event loop runs; added to a hidden column they
    // show with it, hidden panels stay hidden.
    void addedPanelsStandInOrder_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown column") << true;
        QTest::newRow("hidden column") << false;
    }

    void addedPanelsStandInOrder()
    {
        QFETCH(bool, shown);
        Column c(2);
        if (!shown)
            c.column->hide();
        QList<QWidget *> added;
        for (int i = 0; i < 4; ++i) {
            // Already a child of the column but not yet in its layout; addWidgets has to put it
            // there.
            auto *panel = new QWidget(c.column);
            // The heights run from 50 to 53, so a panel in the wrong place would shift those below
            // it.
            panel->setFixedSize(300, 50 + i);
            added << panel;
        }
        // Hidden on purpose before it is added: addWidgets must not show it, yet it still takes
        // its place in the layout.
        added[2]->hide();
        c.column->addWidgets(added);
        if (!shown)
            c.column->show();
        QCOMPARE(c.column->QWidget::layout()->count(), 6);
        // The two panels from the helper hold places 0 and 1, so the added ones start at 2.
        for (int i = 0; i < added.size(); ++i)
            QCOMPARE(c.column->QWidget::layout()->itemAt(2 + i)->widget(), added[i]);
        QVERIFY(added[0]->isVisible() && added[1]->isVisible() && added[3]->isVisible());
        QVERIFY(!added[2]->isVisible());
        // bottom() is the last row of pixels inside, so 1 leads past it and 10 is the spacing.
        // Panel 1 covers 105 to 194, which puts the first added panel at 205.
        QCOMPARE(added[0]->y(), c.panels[1]->geometry().bottom() + 1 + 10);
        QCOMPARE(added[1]->y(), added[0]->geometry().bottom() + 1 + 10);
        // The hidden panel takes neither height nor spacing, so the fourth follows the second
        // directly: 265 plus 51 plus 10 is 326.
        QCOMPARE(added[3]->y(), added[1]->geometry().bottom() + 1 + 10);
    }

    // Drags through the platform's drag loop: title to title moves the panel
    // and reports it; anything else leaves the column as it was.
    void dragTitle_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("fromPart");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("toPart");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QList<int>>("signal");
        const QList<int> none;
        // order lists creation indexes from top to bottom, and signal holds the old and the new
        // index.
        QTest::newRow("first title on second title") << 0 << "title" << 1 << "title" << QList<int>{1, 0, 2} << QList<int>{0, 1};
        QTest::newRow("last title on first label") << 2 << "title" << 0 << "label" << QList<int>{2, 0, 1} << QList<int>{2, 0};
        // The moved panel takes the index its target had, so going down it lands behind the
        // target: {1, 2, 0}. Going up, as in the row above, it lands before it.
        QTest::newRow("label on last title") << 0 << "label" << 2 << "title" << QList<int>{1, 2, 0} << QList<int>{0, 2};
        // A drop on its own title is still reported, with equal indexes, so receivers must accept
        // a move that changes nothing.
        QTest::newRow("own title") << 1 << "title" << 1 << "title" << QList<int>{0, 1, 2} << QList<int>{1, 1};
        QTest::newRow("on a body") << 0 << "title" << 1 << "body" << QList<int>{0, 1, 2} << none;
        QTest::newRow("from a body") << 0 << "body" << 1 << "title" << QList<int>{0, 1, 2} << none;
    }
    void dragTitle()
    {
        QFETCH(int, from);
        QFETCH(QString, fromPart);
        QFETCH(int, to);
        QFETCH(QString, toPart);
        QFETCH(QList<int>, order);
        QFETCH(QList<int>, signal);

        Column c(3);
        QSignalSpy changed(c.column, SIGNAL(changeOrder(int, int)));
        auto part = [&c](int i, const QString &name) {
            // Any name other than "title" or "label" means the body.
            return name == "title" ? c.title(i) : name == "label" ? c.label(i) : c.body(i);
        };
        c.drag(part(from, fromPart), part(to, toPart));

        QCOMPARE(c.order(), order);
        // An empty signal list means that no report may come at all, which is stricter than
        // comparing the order alone.
        if (signal.isEmpty()) {
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toInt(), signal[0]);
            QCOMPARE(changed.at(0).at(1).toInt(), signal[1]);
        }
    }

    void rightButtonStartsNoDrag()
    {
        Column c(2);
        QSignalSpy changed(c.column, SIGNAL(changeOrder(int, int)));
        QWindow *window = c.window.windowHandle();
        const QPoint start = c.title(0)->mapTo(&c.window, c.title(0)->rect().center());
        const QPoint end = c.title(1)->mapTo(&c.window, c.title(1)->rect().center());
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, start);
        QTest::mouseMove(window, end);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, end);
        // A short turn of the event loop lets any drag that did start finish before the order is
        // read.
        QTest::qWait(20);
        QCOMPARE(c.order(), (QList<int>{0, 1}));
        QCOMPARE(changed.count(), 0);
    }
};

int main(int argc, char **argv)
{
    // QTEST_MAIN leaves no room for a step ahead of the application object, and the platform must
    // be settled by then, so main is written out.
    useDragCapablePlatform();
    QApplication app(argc, argv);
    TstVerticalOrderedWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_verticalOrderedWidget.moc"
