/*
 * Checks the dialog that lists failed files with their reasons in a two-column table. Rows come
 * from setStrings(), which sorts the entries of one call and appends them below the rows already
 * there. The tests read the table back, hover over shortened cells, and try to edit cells with
 * mouse and keyboard. The last one runs the dialog modally and closes it with its OK button.
 * Widgets are found by object name, so those names must stay as they are.
 */
#include "ui/dialogs/errMesDialog.h"

#include "support/modalDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>

// The "Notification" list of failed files and items.
class TstErrMesDialog : public QObject
{
    Q_OBJECT

private:
    // Reads one column from top to bottom. Each row must have an item in that column, as the
    // pointer is used unchecked.
    static QStringList column(const QTableWidget *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }

private slots:
    void form()
    {
        // The title given to the constructor has no effect; the window is called "Notification"
        // regardless.
        ErrMesDialog dialog("ignored title", nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("ErrMesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Notification"));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("image"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("reason"));
        QVERIFY(!table->showGrid());
        QVERIFY(!table->verticalHeader()->isVisible() || table->verticalHeader()->isHidden());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        QCOMPARE(dialog.findChild<QPushButton *>("OkButton")->text(), QStringLiteral("OK"));
    }

    void rowsInNameOrderAndAppended()
    {
        ErrMesDialog dialog("Notification", nullptr);
        // Given in reverse, so the order of the rows shows the sorting. The reason has to move
        // along with its name.
        dialog.setStrings({{"b.svg", "load failed"}, {"a.png", "too small"}});
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg"}));
        QCOMPARE(column(table, 1), (QStringList{"too small", "load failed"}));

        // Upper case sorts before lower case, as the names' code units order them.
        dialog.setStrings({{"logo.dxf", "unsupported file"}, {"Z.png", "load failed"}});
        // Sorting covers one call and not the whole table: Z.png would come before a.png by code
        // units, yet it stays below the earlier rows.
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg", "Z.png", "logo.dxf"}));
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("unsupported file"));
        // Default item flags include editing, so it is not the flags of an item that keep cells
        // from being changed.
        QCOMPARE(table->item(0, 0)->flags(), QTableWidgetItem().flags());
    }

    // A name or reason too long for its column is shown shortened; hovering
    // over the cell shows it whole.
    void longTextsReadWholeOnHover()
    {
        // The long run of letters makes the text wider than its column in any usual font.
        const QString name = QStringLiteral("/home/user/drawings/") + QString(60, QLatin1Char('n'))
            + QStringLiteral("/workshop_sign_final_version.svg");
        const QString reason = QStringLiteral("load failed: ") + QString(40, QLatin1Char('r'));
        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{name, reason}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        for (int column : {0, 1}) {
            QTableWidgetItem *cell = table->item(0, column);
            // Makes sure that the cell really is cut off; otherwise the hover would prove little.
            QVERIFY(table->columnWidth(column) < table->fontMetrics().horizontalAdvance(cell->text()));
            const QPoint centre = table->visualItemRect(cell).center();
            // The event goes to the viewport, which is the widget under the pointer in an item
            // view. It carries the position both locally and on the screen.
            QHelpEvent hover(QEvent::ToolTip, centre, table->viewport()->mapToGlobal(centre));
            QCoreApplication::sendEvent(table->viewport(), &hover);
            QTRY_COMPARE(QToolTip::text(), column == 0 ? name : reason);
            // Hidden so that the second column's check does not start with the first one's tooltip
            // still showing.
            QToolTip::hideText();
        }
    }

    // The list is a report: neither typing on a chosen cell, nor a double
    // click or F2 before typing, changes a name or a reason.
    void typingChangesNoCell_data()
    {
        QTest::addColumn<int>("columnIndex");
        QTest::addColumn<QString>("opening");
        // An empty opening means that typing starts right after the cell is selected.
        QTest::newRow("name, typed at once") << 0 << QString();
        QTest::newRow("reason, typed at once") << 1 << QString();
        QTest::newRow("name, after a double click") << 0 << QStringLiteral("double click");
        QTest::newRow("reason, after F2") << 1 << QStringLiteral("F2");
    }
    void typingChangesNoCell()
    {
        QFETCH(int, columnIndex);
        QFETCH(QString, opening);

        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{"pe25.dxf", "unsupported file"}, {"logo.png", "too small"}});
        dialog.show();
        dialog.activateWindow();
        // Key handling depends on focus, so the window has to be active before anything is typed.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        // Rows are sorted by name, so row 1 is pe25.dxf although it was given first.
        QTableWidgetItem *cell = table->item(1, columnIndex);
        const QString before = cell->text();
        const QPoint centre = table->visualItemRect(cell).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        // If the click had not selected the cell, the keys would go elsewhere and the test would
        // pass without testing anything.
        QCOMPARE(table->currentItem(), cell);
        // Tries the two usual ways of opening a cell editor. With neither, the keys go straight to
        // the table.
        if (opening == QLatin1String("double click"))
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        else if (opening == QLatin1String("F2"))
            QTest::keyClick(table->viewport(), Qt::Key_F2);

        // Each key goes where the user's would: to a cell editor once one is open.
        const auto typeInto = [table] {
            // Looked up again for each key, because the first key might itself open an editor that
            // must receive the next ones.
            QLineEdit *editor = table->findChild<QLineEdit *>();
            return editor && editor->isVisible() ? static_cast<QWidget *>(editor) : table;
        };
        QTest::keyClick(typeInto(), Qt::Key_4);
        QTest::keyClick(typeInto(), Qt::Key_0);
        // Return would commit the typed 40 if an editor had opened.
        QTest::keyClick(typeInto(), Qt::Key_Return);
        // Lets pending events run before the cells are read, so a late change would still be
        // noticed.
        QCoreApplication::processEvents();
        QCOMPARE(cell->text(), before);
        // Both columns are compared in full, so a change that landed in a neighbouring cell is
        // caught too.
        QCOMPARE(column(table, 0), (QStringList{"logo.png", "pe25.dxf"}));
        QCOMPARE(column(table, 1), (QStringList{"too small", "unsupported file"}));
        QLineEdit *editor = table->findChild<QLineEdit *>();
        // An editor object may exist, but it must not be on show.
        QVERIFY(!editor || !editor->isVisible());
    }

    void okAccepts()
    {
        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{"frame.svg", "load failed"}, {"workshop_sign_final.dxf", "unsupported file"},
                           {"photo.png", "too small"},
                           {"plan.dxf", "unsupported file"}});
        bool pressed = false;
        bool shotSaved = false;
        // Must be set up before exec(), which blocks until the dialog closes. The handler runs
        // inside that modal loop.
        whenModalShown([&](QWidget *modal) {
            // Some other modal window is ignored, so the picture and the click concern this dialog
            // alone.
            if (modal != &dialog)
                return false;
            const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
            // Saving does not create folders, so the path is made first. An existing folder is no
            // error.
            QDir().mkpath(folder);
            // The picture has to be taken before the click on OK, which closes the dialog.
            shotSaved = dialog.grab().save(folder + "/errMesDialog.png");
            QTest::mouseClick(dialog.findChild<QPushButton *>("OkButton"), Qt::LeftButton);
            pressed = true;
            return true;
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // Checked out here because a failing QVERIFY returns without a value, which the handler,
        // returning bool, cannot do.
        QVERIFY(pressed);
        QVERIFY(shotSaved);
    }
};

// The dialog is a widget and needs the QApplication that this main sets up.
QTEST_MAIN(TstErrMesDialog)
#include "tst_errMesDialog.moc"
