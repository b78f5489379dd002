#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/paramWidget.h"

#include "support/contrast.h"
#include "support/paramPanelFixture.h"
#include "support/simulatedPortList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using namespace ParamPanelFixture;

namespace {

constexpr int PanelCount = 8;

// The widget of the window under a global point, as the window hands the
// platform's mouse events on.
QWidget *widgetAt(QWidget *window, const QPoint &global)
{
    QWidget *widget = window->childAt(window->mapFromGlobal(global));
    return widget ? widget : window;
}

// One notch of the wheel (downwards) with the pointer resting at a global
// point, delivered as the platform delivers it: to the widget under the
// pointer, from where it goes up to the first widget that takes it.
void turnWheel(QWidget *window, const QPoint &global)
{
    QWidget *target = widgetAt(window, global);
    QWheelEvent event(target->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

void clickAt(QWidget *window, const QPoint &global)
{
    QWidget *target = widgetAt(window, global);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(global));
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The line edit that shows a cell's value: the cell itself or the spin box's.
QLineEdit *valueEdit(QWidget *cell)
{
    if (auto *edit = qobject_cast<QLineEdit *>(cell))
        return edit;
    return cell->findChild<QLineEdit *>();
}

// The contrast of the text drawn on the selection of a picture: the text's
// own pixels are those within the selection that differ most from it. 0 when
// no selection is drawn.
double selectedTextContrast(const QImage &picture, const QColor &selection, QColor *text)
{
    QRect area;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == selection)
                area |= QRect(x, y, 1, 1);
        }
    }
    if (area.width() < 3 || area.height() < 8)
        return 0;
    double ratio = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (contrastRatio(pixel, selection) > ratio) {
                ratio = contrastRatio(pixel, selection);
                *text = pixel;
            }
        }
    }
    return ratio;
}

} // namespace

// The parameter panels of the real window, used with the mouse wheel and the
// keyboard as a user does.
class TstMainDialogPanels : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exeDir;
    QTemporaryDir dir;
    SimulatedPortList ports;
    DataManager *data = nullptr;
    std::unique_ptr<MainDialog> window;

    QScrollBar *listScrollBar() const
    {
        return window->findChild<QScrollArea *>(QStringLiteral("ParamDisplayArea"))->verticalScrollBar();
    }
    // The panel at the top of the list.
    ParamWidget *firstPanel() const { return window->findChildren<ParamWidget *>().value(0); }

    // Use type, speed, power and passes of every row of the project.
    QList<QList<int>> projectRows() const
    {
        QList<QList<int>> rows;
        for (const ItemInfo *item : data->ImageItem()) {
            for (const ParamData *row : item->params)
                rows.append({row->useType, row->speed, row->laserPower, row->processTimes});
        }
        return rows;
    }
    // What the use-type and speed cells of every panel show.
    QStringList shownRows() const
    {
        QStringList shown;
        for (ParamWidget *panel : window->findChildren<ParamWidget *>()) {
            for (int row = 0; row < table(*panel)->rowCount(); ++row)
                shown << cell<QComboBox>(*panel, row, UseColumn)->currentText() + QLatin1Char(' ')
                             + QString::number(cell<QSpinBox>(*panel, row, SpeedColumn)->value());
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        param->setNotifyUpgrade(false);
        param->setLaserType(1);
        MainDialog::setMachineLinkOptions(ports.options());
        QVERIFY(writeFiles(dir));
        data = DataManager::getInstance();
    }

    // The window with more panels than its list shows at once, as a drop
    // leaves them.
    void init()
    {
        MainDialog::resetFinalized();
        SysParam::getInstance()->setCurrentProject(QString());
        data->isSaved = true;
        window = std::make_unique<MainDialog>(nullptr);
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        MainScene *scene = qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
        QStringList files;
        for (int i = 0; i < PanelCount; ++i)
            files << dir.filePath(QStringLiteral("colours.svg"));
        emit scene->dropFiles(files);
        QCOMPARE(window->findChildren<ParamWidget *>().size(), PanelCount);
        QTRY_VERIFY(listScrollBar()->maximum() > 0);
        QCOMPARE(listScrollBar()->value(), 0);
        data->isSaved = true;
    }

    void cleanup()
    {
        data->isSaved = true;
        window->close();
        window.reset();
        data->dataClear();
        data->freeClearedItems();
    }

    // Four notches with the pointer resting on a box of the first row. The
    // wheel steps the box only while it has the keyboard focus from a click
    // or Tab; otherwise it scrolls the list and leaves every row of the
    // project as it was, whichever box the list brings under the pointer.
    void wheelChangesOnlyAFocusedBox_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("focus"); // how the box got the focus, if it did
        QTest::addColumn<QString>("shown"); // what the box shows afterwards, if it changed
        QTest::newRow("speed, unfocused") << int(SpeedColumn) << "none" << "";
        QTest::newRow("use type, unfocused") << int(UseColumn) << "none" << "";
        QTest::newRow("speed, another cell focused") << int(SpeedColumn) << "other cell" << "";
        QTest::newRow("speed, focused by a click") << int(SpeedColumn) << "click" << "2800";
        QTest::newRow("speed, focused by Shift+Tab") << int(SpeedColumn) << "backtab" << "2800";
        QTest::newRow("use type, focused by Shift+Tab") << int(UseColumn) << "backtab" << "Cut";
    }

    void wheelChangesOnlyAFocusedBox()
    {
        QFETCH(int, column);
        QFETCH(QString, focus);
        QFETCH(QString, shown);
        ParamWidget *panel = firstPanel();
        QWidget *box = table(*panel)->cellWidget(0, column);
        const QPoint pointer = centreOf(box);

        QWidget *power = table(*panel)->cellWidget(0, PowerColumn);
        if (focus == QLatin1String("click")) {
            clickAt(window.get(), pointer);
        } else if (focus == QLatin1String("other cell")) {
            clickAt(window.get(), centreOf(power));
        } else if (focus == QLatin1String("backtab")) {
            // Back from the power cell, one cell at a time.
            clickAt(window.get(), centreOf(power));
            for (int step = column; step < PowerColumn; ++step)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QCOMPARE(box->hasFocus(), !shown.isEmpty());
        const QList<QList<int>> rowsBefore = projectRows();
        const QStringList shownBefore = shownRows();

        for (int notch = 0; notch < 4; ++notch)
            turnWheel(window.get(), pointer);

        if (shown.isEmpty()) {
            QCOMPARE(projectRows(), rowsBefore);
            QCOMPARE(shownRows(), shownBefore);
            QVERIFY(data->isSaved);
            QVERIFY(listScrollBar()->value() > 0);
        } else {
            QCOMPARE(listScrollBar()->value(), 0);
            const ParamData *row = data->ImageItem().first()->params.first();
            if (column == SpeedColumn) {
                QCOMPARE(qobject_cast<QSpinBox *>(box)->text(), shown);
                QCOMPARE(row->speed, short(shown.toInt()));
            } else {
                QCOMPARE(qobject_cast<QComboBox *>(box)->currentText(), shown);
                QCOMPARE(row->useType, PARAM_USE_CUT);
            }
            QVERIFY(!data->isSaved);
        }
    }

    // The value of a cell selected for typing over is drawn in a colour
    // that keeps the contrast normal text needs against the selection.
    void selectedValueIsReadable_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("speed") << int(SpeedColumn);
        QTest::newRow("power") << int(PowerColumn);
        QTest::newRow("passes") << int(TimesColumn);
    }

    void selectedValueIsReadable()
    {
        QFETCH(int, column);
        QLineEdit *edit = valueEdit(table(*firstPanel())->cellWidget(0, column));
        QVERIFY(edit);
        QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!edit->text().isEmpty());
        QCOMPARE(edit->selectedText(), edit->text());

        const QColor selection = edit->palette().color(QPalette::Highlight);
        QColor text;
        const double ratio = selectedTextContrast(edit->grab().toImage(), selection, &text);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2, %3:1").arg(text.name(), selection.name())
                                              .arg(ratio)));
    }
};

QTEST_MAIN(TstMainDialogPanels)
#include "tst_mainDialogPanels.moc"
