#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "support/paramPanelFixture.h"
#include "ui/widgets/paramPanelsInView.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ParamPanelFixture;

namespace {

// Twelve panels: the title colours run through their six twice, so two lists
// built one after the other show the same colours.
constexpr int PanelCount = 12;

// A panel list as the main window's form has it: a column in a scroll area
// of fixed size, with or without the builder of the panels in view.
struct PanelList
{
    QScrollArea area;
    VerticalOrderedWidget *column = new VerticalOrderedWidget;
    QList<ParamWidget *> panels;

    PanelList(const std::vector<std::unique_ptr<ItemInfo>> &items, ParamWidget::TableBuild build)
    {
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));
        area.setWidget(column);
        if (build == ParamWidget::TableBuild::WhenNeeded)
            new ParamPanelsInView(&area);
        QList<QWidget *> added;
        for (const auto &item : items) {
            panels.append(new ParamWidget(item.get(), column, build));
            added.append(panels.last());
        }
        column->addWidgets(added);
        area.resize(460, 500);
        area.show();
    }

    QScrollBar *bar() { return area.verticalScrollBar(); }

    int builtCount() const
    {
        return int(std::count_if(panels.begin(), panels.end(), [](ParamWidget *panel) { return panel->hasTable(); }));
    }

    bool inView(const ParamWidget *panel) const
    {
        return panel->geometry().intersects(QRect(-column->pos(), area.viewport()->size()));
    }
};

} // namespace

// Panels whose tables are built once they come into the list's view: they
// must look and behave as panels built whole from the start.
class TstParamPanelsInView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    DataManager *store = DataManager::getInstance();

    // Drawings of three colours and pictures of one, in turn.
    std::vector<std::unique_ptr<ItemInfo>> items()
    {
        std::vector<std::unique_ptr<ItemInfo>> made;
        for (int i = 0; i < PanelCount; ++i)
            made.push_back(loadItem(dir, i % 2 ? QStringLiteral("photo.png") : QStringLiteral("colours.svg")));
        return made;
    }

    static QStringList shown(ParamWidget &panel, int row)
    {
        return {cell<QComboBox>(panel, row, UseColumn)->currentText(),
                QString::number(cell<QSpinBox>(panel, row, SpeedColumn)->value()),
                cell<QLineEdit>(panel, row, PowerColumn)->text(), cell<QLineEdit>(panel, row, TimesColumn)->text()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(writeFiles(dir));
        QVERIFY(loadItem(dir, QStringLiteral("colours.svg")));
        QVERIFY(loadItem(dir, QStringLiteral("photo.png")));
    }

    void init() { store->isSaved = true; }

    // Only the panels in view have their titles and tables; scrolling builds
    // the ones it brings into view before anything is painted, and collapsing
    // panels builds those that move up into view.
    void tablesFollowTheView()
    {
        const auto made = items();
        PanelList list(made, ParamWidget::TableBuild::WhenNeeded);
        QVERIFY(QTest::qWaitForWindowExposed(&list.area));
        QCoreApplication::processEvents();
        QVERIFY(list.bar()->maximum() > 0);
        for (ParamWidget *panel : list.panels) {
            QCOMPARE(panel->hasTable(), list.inView(panel));
            // Out of view a panel is one bare widget, its title unbuilt too.
            QCOMPARE(panel->findChildren<QWidget *>().isEmpty(), !list.inView(panel));
        }
        QVERIFY(list.builtCount() < PanelCount);

        list.bar()->setValue(list.bar()->maximum());
        for (ParamWidget *panel : list.panels) {
            if (list.inView(panel))
                QVERIFY(panel->hasTable());
        }
        QVERIFY(!list.panels[PanelCount / 2]->hasTable());

        list.bar()->setValue(0);
        // Each collapse moves the next panel up into view, title and all.
        for (int i = 0; i < 4; ++i) {
            QTRY_VERIFY(list.panels[i]->hasTable());
            QTest::mouseClick(list.panels[i]->findChild<QPushButton *>(QStringLiteral("MinimizeButton")),
                              Qt::LeftButton);
        }
        // The layout after the last collapse and the builds it brings may
        // each take a pass of the event loop.
        for (ParamWidget *panel : list.panels)
            QTRY_VERIFY(!list.inView(panel) || panel->hasTable());
    }

    // A list whose panels were built as they came into view has the same
    // length and draws the same pixels, titles and tables, at the top, in the
    // middle and at the end, as one whose panels were built whole at once.
    void drawsAsPanelsBuiltWhole()
    {
        const auto made = items();
        PanelList lazy(made, ParamWidget::TableBuild::WhenNeeded);
        PanelList whole(made, ParamWidget::TableBuild::Now);
        QVERIFY(QTest::qWaitForWindowExposed(&lazy.area));
        QVERIFY(QTest::qWaitForWindowExposed(&whole.area));
        QCoreApplication::processEvents();
        QCOMPARE(lazy.bar()->maximum(), whole.bar()->maximum());
        QVERIFY(lazy.builtCount() < PanelCount);
        for (const int value : {0, whole.bar()->maximum() / 2, whole.bar()->maximum()}) {
            lazy.bar()->setValue(value);
            whole.bar()->setValue(value);
            QCoreApplication::processEvents();
            const QImage seen = lazy.area.viewport()->grab().toImage();
            QCOMPARE(seen, whole.area.viewport()->grab().toImage());
        }
        QCOMPARE(lazy.bar()->maximum(), whole.bar()->maximum());
    }

    // A refresh of a panel without its table marks the project modified
    // exactly when a panel with its table shows a new value; built later, the
    // table shows what the built one shows, also when the values changed with
    // no refresh since.
    void refreshBeforeTheTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("useType");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("marked");
        QTest::newRow("unchanged") << "colours.svg" << 8500 << int(PARAM_USE_ENGRAVE) << true << false;
        QTest::newRow("new speed") << "colours.svg" << 1200 << int(PARAM_USE_ENGRAVE) << true << true;
        QTest::newRow("speed beyond the shown bound") << "colours.svg" << 9500 << int(PARAM_USE_ENGRAVE) << true
                                                      << false;
        QTest::newRow("drawing cuts") << "colours.svg" << 8500 << int(PARAM_USE_CUT) << true << true;
        QTest::newRow("picture cuts") << "photo.png" << 8500 << int(PARAM_USE_CUT) << true << false;
        QTest::newRow("new speed, no refresh") << "colours.svg" << 1200 << int(PARAM_USE_ENGRAVE) << false
                                               << false;
    }

    void refreshBeforeTheTable()
    {
        QFETCH(QString, file);
        QFETCH(int, speed);
        QFETCH(int, useType);
        QFETCH(bool, refresh);
        QFETCH(bool, marked);
        const ParamData row{Qt::black, 8500, 100, PARAM_USE_ENGRAVE, 1};
        auto wholeItem = loadItem(dir, file, row);
        auto lazyItem = loadItem(dir, file, row);
        ParamWidget whole(wholeItem.get());
        ParamWidget lazy(lazyItem.get(), nullptr, ParamWidget::TableBuild::WhenNeeded);
        QVERIFY(!lazy.hasTable());
        QVERIFY(store->isSaved);

        for (ItemInfo *item : {wholeItem.get(), lazyItem.get()}) {
            for (ParamData *data : item->params) {
                data->speed = short(speed);
                data->useType = PARAM_USE_TYPE(useType);
            }
        }
        if (refresh) {
            whole.updateParameter();
            QCOMPARE(!store->isSaved, marked);
            store->isSaved = true;
            lazy.updateParameter();
            QCOMPARE(!store->isSaved, marked);
            store->isSaved = true;
            lazy.updateParameter();
            QVERIFY(store->isSaved);
        }
        QVERIFY(!lazy.hasTable());
        QCOMPARE(table(lazy)->rowCount(), table(whole)->rowCount());
        for (int i = 0; i < table(whole)->rowCount(); ++i)
            QCOMPARE(shown(lazy, i), shown(whole, i));
        QVERIFY(store->isSaved);
    }

    // Moving a row through the panel builds its table first.
    void rowMoveBuildsTheTable()
    {
        auto item = loadItem(dir, QStringLiteral("colours.svg"));
        ParamWidget built(item.get());
        ParamWidget panel(item.get(), nullptr, ParamWidget::TableBuild::WhenNeeded);
        QVERIFY(!panel.hasTable());
        const QList<ParamData *> before = item->params;
        QSignalSpy moved(&panel, &ParamWidget::rowMoved);
        panel.moveRow(2, 0);
        QVERIFY(panel.hasTable());
        QCOMPARE(moved.size(), 1);
        QCOMPARE(item->params, QList<ParamData *>({before[2], before[0], before[1]}));
        QCOMPARE(swatchColor(panel, 0), before[2]->color.name());
        QVERIFY(store->isSaved);
    }
};

QTEST_MAIN(TstParamPanelsInView)
#include "tst_paramPanelsInView.moc"
