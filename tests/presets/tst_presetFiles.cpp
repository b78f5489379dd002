/*
 * Checks the content of the delivered preset files in an English, a Japanese and a third locale. A
 * file is found by way of the application's path, parsed, and given to a list model: the drawings
 * as a whole document, the materials one machine type at a time. The entries that come out must
 * have names, tags, usable drawings and sensible parameter values. The locale has to be set before
 * the model is filled, and is put back after each run.
 */
#include "common/sysParam.h"
#include "presets/libraryListModel.h"
#include "presets/libraryListedData.h"
#include "presets/materialListModel.h"
#include "presets/materialListedData.h"
#include "presets/presetLanguage.h"
#include "transfer/svgParser.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// The two preset libraries that the build puts in the "data" folder beside the
// executable, read as the main window reads them.
class TstPresetFiles : public QObject
{
    Q_OBJECT

private:
    static QJsonObject presetFile(const QString &name)
    {
        // VANDRO_APP_PATH names the executable, so the data folder is looked up beside it and not
        // in the working directory.
        QFile file(QFileInfo(VANDRO_APP_PATH).absolutePath() + "/data/" + name);
        // A file that cannot be opened gives an empty object, which the caller's FileType
        // comparison then reports.
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // The parser's message is printed here because the result of a broken file is just an
        // empty object, which says nothing about the cause.
        if (error.error != QJsonParseError::NoError)
            qWarning() << name << error.errorString();
        return document.object();
    }

    // Returns the first MaterialData element whose LaserType equals the label exactly, or an empty
    // object when none does.
    static QJsonObject machineModel(const QJsonObject &file, const QString &label)
    {
        for (const QJsonValue &entry : file.value("MaterialData").toArray()) {
            if (entry.toObject().value("LaserType").toString() == label)
                return entry.toObject();
        }
        return QJsonObject();
    }

private slots:
    // Runs after a failed row as well, since a failing QVERIFY merely returns from the test
    // function.
    void cleanup() { PresetLanguage::useSystemLocale(); }

    // Shared rows for both tests below. German stands for the languages without a suffix of their
    // own, which read the plain keys.
    void languages_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English);
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese);
        QTest::newRow("other") << QLocale(QLocale::German);
    }

    void imageLibrary_data() { languages_data(); }

    void imageLibrary()
    {
        QFETCH(QLocale, locale);
        PresetLanguage::setLocale(locale);
        const QJsonObject file = presetFile("ImgPreset.vnpi");
        QCOMPARE(file.value("FileType"), QJsonValue("Library"));

        LibraryListModel model;
        model.setData(file);
        QVERIFY(model.rowCount() >= 8);
        QVERIFY(model.tagList.size() >= 2);
        // An entry without a tag in the current language would have put an empty string here.
        QVERIFY(!model.tagList.contains(QString()));
        for (ListedDataCore *entry : model.dataList) {
            auto *drawing = static_cast<LibraryListedData *>(entry);
            QVERIFY2(!drawing->name.isEmpty(), qPrintable(drawing->tag));
            QVERIFY(!drawing->icon().isNull());
            // The icon's longer side is scaled to 40, so one of the two must match: a 200 x 100
            // drawing gives 40 x 20.
            QVERIFY(drawing->icon().width() == 40 || drawing->icon().height() == 40);
            // A placed drawing gets one parameter row per colour, so an empty map would leave it
            // without rows.
            QVERIFY(!drawing->parser->colorMap().isEmpty());
            const QSizeF size = drawing->parser->outerSize();
            QVERIFY2(size.width() > 0 && size.height() > 0, qPrintable(drawing->name));
        }
        // The model lists unreadable drawings too, so the data is read once more with a fresh
        // parser to see its result code, 0 for success.
        for (const QJsonValue &element : file.value("Image").toArray()) {
            SvgParser parser;
            QCOMPARE(parser.readData(element.toObject().value("ImageData").toObject()), 0);
        }
    }

    void parameterLibrary_data() { languages_data(); }

    void parameterLibrary()
    {
        QFETCH(QLocale, locale);
        PresetLanguage::setLocale(locale);
        const QJsonObject file = presetFile("PrmPreset.vnpp");
        QCOMPARE(file.value("FileType"), QJsonValue("Materials"));

        SysParam *param = SysParam::getInstance();
        // The label comes from SysParam, so the test fails if a machine type and the LaserType
        // text in the file drift apart.
        for (quint16 type = 0; type <= 4; ++type) {
            param->setLaserType(type);
            const QString label = param->getLaserTypeString();
            const QJsonObject entry = machineModel(file, label);
            QVERIFY2(!entry.isEmpty(), qPrintable(label));

            MaterialListModel model;
            // The model takes the element of a single machine, with its own ProcessParameter
            // array, and not the whole file.
            model.setData(entry);
            QVERIFY2(model.rowCount() >= 8, qPrintable(label));
            QVERIFY(!model.tagList.contains(QString()));
            for (ListedDataCore *listed : model.dataList) {
                auto *material = static_cast<MaterialListedData *>(listed);
                QVERIFY(!material->name.isEmpty());
                // Zero is accepted; it is also what a missing Thick reads as.
                QVERIFY(material->thick >= 0);
                for (const ParamData &row : {material->engraveParam, material->cutParam}) {
                    QVERIFY2(row.speed > 0 && row.speed <= 10000, qPrintable(material->name));
                    // A missing power reads as 0, so the lower limit also catches a forgotten key.
                    QVERIFY(row.laserPower > 0 && row.laserPower <= 100);
                    QVERIFY(row.processTimes >= 0 && row.processTimes <= 10);
                }
                // A cut row may have 0 times, but an engrave row needs at least one.
                QVERIFY(material->engraveParam.processTimes >= 1);
            }
        }
    }
};

QTEST_MAIN(TstPresetFiles)
#include "tst_presetFiles.moc"
