/*
 * Replays stored inputs through the readers in ReaderExercise, one test row for a file.
 * inputs_data() turns the folder tree into rows of reader name and path, and inputs() loads the
 * bytes and picks the reader by the folder's name. The row itself compares no output; the point is
 * that the call returns. initTestCase() must run first, as it sets the shared SysParam values and
 * checks the scratch directory that several readers are given.
 */
#include "support/readerExercise.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/sysParam.h"

// Every input that once crashed a reader, hung it or exhausted its memory is
// kept under data/fuzz-regressions/<reader>/ and must now be read safely.
class TstFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // SysParam is one shared instance, so these two settings hold for the rows that follow;
        // nothing here puts them back.
        SysParam::getInstance()->setEffectiveFill(true);
        SysParam::getInstance()->setFillPitch(0.2);
        // The readers log their refusals; the files are meant to provoke them.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }

    // A null handler brings back Qt's default one, so messages after the last row are shown again.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void inputs_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("path");
        const QDir root(QStringLiteral(VANDRO_TEST_DATA_DIR "/fuzz-regressions"));
        for (const QString &reader : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir folder(root.filePath(reader));
            // A new input needs no code: a file x in pathData/ becomes the row pathData/x.
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(reader + '/' + name)) << reader << folder.filePath(name);
        }
    }

    void inputs()
    {
        QFETCH(QString, reader);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        if (reader == QLatin1String("svgDocument")) {
            ReaderExercise::svgDocument(bytes, dir.path());
        } else if (reader == QLatin1String("pathData")) {
            ReaderExercise::pathData(bytes);
        } else if (reader == QLatin1String("dxfDrawing")) {
            ReaderExercise::dxfDrawing(bytes, dir.path());
        } else if (reader == QLatin1String("picture")) {
            ReaderExercise::picture(bytes, dir.path());
        } else if (reader == QLatin1String("gcodeEstimate")) {
            ReaderExercise::gcodeEstimate(bytes);
        } else if (reader == QLatin1String("projectFile")) {
            ReaderExercise::projectFile(bytes, dir.path());
        } else if (reader == QLatin1String("browserProject")) {
            ReaderExercise::browserProject(bytes, dir.path());
        } else if (reader == QLatin1String("presetLibrary")) {
            ReaderExercise::presetLibrary(bytes);
        } else if (reader == QLatin1String("firmwareStatus")) {
            ReaderExercise::FirmwareExchange exchange;
            QVERIFY(exchange.isValid());
            exchange.run(bytes);
        } else {
            // A folder without a branch above fails here, so its inputs are not passed over in
            // silence.
            QFAIL(qPrintable("no reader for the folder " + reader));
        }
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TstFuzzRegressions)
#include "tst_fuzzRegressions.moc"
