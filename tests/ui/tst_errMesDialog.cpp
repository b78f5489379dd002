#include "ui/dialogs/errMesDialog.h"

#include "support/modalDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QHelpEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>

// The "Notification" list of failed files and items.
class TstErrMesDialog : public QObject
{
    Q_OBJECT

private:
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
        dialog.setStrings({{"b.svg", "load failed"}, {"a.png", "too small"}});
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg"}));
        QCOMPARE(column(table, 1), (QStringList{"too small", "load failed"}));

        // Upper case sorts before lower case, as the names' code units order them.
        dialog.setStrings({{"logo.dxf", "unsupported file"}, {"Z.png", "load failed"}});
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg", "Z.png", "logo.dxf"}));
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("unsupported file"));
        QCOMPARE(table->item(0, 0)->flags(), QTableWidgetItem().flags());
    }

    // A name or reason too long for its column is shown shortened; hovering
    // over the cell shows it whole.
    void longTextsReadWholeOnHover()
    {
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
            QVERIFY(table->columnWidth(column) < table->fontMetrics().horizontalAdvance(cell->text()));
            const QPoint centre = table->visualItemRect(cell).center();
            QHelpEvent hover(QEvent::ToolTip, centre, table->viewport()->mapToGlobal(centre));
            QCoreApplication::sendEvent(table->viewport(), &hover);
            QTRY_COMPARE(QToolTip::text(), column == 0 ? name : reason);
            QToolTip::hideText();
        }
    }

    void okAccepts()
    {
        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{"frame.svg", "load failed"}, {"workshop_sign_final.dxf", "unsupported file"},
                           {"photo.png", "too small"},
                           {"plan.dxf", "unsupported file"}});
        bool pressed = false;
        bool shotSaved = false;
        whenModalShown([&](QWidget *modal) {
            if (modal != &dialog)
                return false;
            const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
            QDir().mkpath(folder);
            shotSaved = dialog.grab().save(folder + "/errMesDialog.png");
            QTest::mouseClick(dialog.findChild<QPushButton *>("OkButton"), Qt::LeftButton);
            pressed = true;
            return true;
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(pressed);
        QVERIFY(shotSaved);
    }
};

QTEST_MAIN(TstErrMesDialog)
#include "tst_errMesDialog.moc"
