/*
 * Checks that small JSON libraries built in memory turn into the expected list entries, tags,
 * icons and parameter rows. The helpers build those documents from the inside out: a rectangle is
 * written as SVG, parsed and written down as JSON, wrapped as a named and tagged element, then put
 * into a library object for setData. Results are read back through the model roles or straight
 * from dataList. The preset language is shared by the whole process and decides which keys are
 * read, so it is set again before each test and handed back to the system locale at the end.
 */
#include "presets/libraryListModel.h"
#include "presets/libraryListedData.h"
#include "presets/materialListModel.h"
#include "presets/materialListedData.h"
#include "presets/presetLanguage.h"
#include "transfer/svgParser.h"

#include "support/svgFixture.h"

#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// The preset-library entries and their list models, filled from small
// library documents made here.
class TstListModel : public QObject
{
    Q_OBJECT

private:
    // Holds the SVG files that rectangleData writes; the folder and its contents go when the test
    // object is destroyed.
    QTemporaryDir dir;

    // A rectangle of the given size in drawing pixels, as the library stores it.
    QJsonObject rectangleData(double width, double height)
    {
        SvgParser parser;
        const QString body = QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" "
                                            "fill=\"#000000\" stroke=\"none\"/>")
                                 .arg(width)
                                 .arg(height);
        // The page has the same size as the rectangle, so the black fill reaches the edges and any
        // inner pixel of an icon can be tested for black.
        const QByteArray text = SvgFixture::document(
            body, QStringLiteral("width=\"%1\" height=\"%2\"").arg(width).arg(height));
        // A failed load gives an empty object, which drawing() leaves out, so the entry then has
        // no ImageData at all.
        if (!SvgFixture::load(&parser, dir, text))
            return QJsonObject();
        QJsonObject data;
        parser.writeDown(data);
        return data;
    }

    // The default suffix matches the English locale that init() sets, so tests that don't mention
    // a language find their names and tags.
    static QJsonObject drawing(const QString &name, const QString &tag,
                               const QJsonObject &data = QJsonObject(),
                               const QString &suffix = QStringLiteral("_en"))
    {
        QJsonObject element{{QStringLiteral("ImageName") + suffix, name},
                            {QStringLiteral("AttributionTag") + suffix, tag}};
        // Without data the key is absent rather than present and empty, which suits tests that
        // look at names and tags alone.
        if (!data.isEmpty())
            element.insert(QStringLiteral("ImageData"), data);
        return element;
    }

    static QJsonObject library(const QJsonArray &drawings)
    {
        return QJsonObject{{QStringLiteral("FileType"), QStringLiteral("Library")},
                           {QStringLiteral("Image"), drawings}};
    }

    // Goes through Qt::UserRole as a view would, so the entry pointer is checked on its way
    // through QVariant and not just in dataList.
    static ListedDataCore *entryAt(const ListModelCore &model, int row)
    {
        return model.data(model.index(row), Qt::UserRole).value<ListedDataCore *>();
    }

private slots:
    // Qt Test calls this before each data row too, so a locale set by one row does not leak into
    // the next.
    void init() { PresetLanguage::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { PresetLanguage::useSystemLocale(); }

    void tagsInFirstSeenOrder_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("tagList");
        QTest::newRow("A B A") << QStringList{"A", "B", "A"} << QStringList{"A", "B"};
        // An empty tag is listed like any other: the second one is dropped as a duplicate, giving
        // A and the empty string.
        QTest::newRow("empty tag kept") << QStringList{"A", "", "A", ""} << QStringList{"A", ""};
        QTest::newRow("case differs") << QStringList{"Wood", "wood"} << QStringList{"Wood", "wood"};
    }

    void tagsInFirstSeenOrder()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, tagList);
        QJsonArray drawings;
        // Names are numbered by position, d0, d1, d2, so a row that moved would show even where
        // tags repeat.
        for (int i = 0; i < tags.size(); ++i)
            drawings.append(drawing(QStringLiteral("d%1").arg(i), tags.at(i)));
        LibraryListModel model;
        model.setData(library(drawings));

        QCOMPARE(QStringList(model.tagList), tagList);
        // A repeated tag shortens tagList but not the rows: A, B, A gives two tags and three
        // entries.
        QCOMPARE(model.rowCount(), tags.size());
        for (int i = 0; i < tags.size(); ++i) {
            QCOMPARE(model.data(model.index(i), Qt::DisplayRole).toString(),
                     QStringLiteral("d%1").arg(i));
            QCOMPARE(entryAt(model, i)->tag, tags.at(i));
        }
    }

    void rolesAndTypes()
    {
        LibraryListModel library;
        // The local model hides the helper of the same name, hence the this-> in front of the
        // call.
        library.setData(this->library({drawing("star", "Shapes", rectangleData(200, 100))}));
        MaterialListModel materials;
        materials.setData(QJsonObject{
            {"ProcessParameter", QJsonArray{QJsonObject{{"MaterialName_en", "Birch"}}}}});

        // A model and its entries report the same number, 1 for drawings and 2 for materials,
        // while a plain ListedDataCore reports 0.
        QCOMPARE(library.listType(), 1);
        QCOMPARE(materials.listType(), 2);
        QCOMPARE(library.dataList.first()->dataType(), 1);
        QCOMPARE(materials.dataList.first()->dataType(), 2);
        QCOMPARE(ListedDataCore("n", "t").dataType(), 0);

        const QModelIndex first = library.index(0);
        QCOMPARE(library.data(first, Qt::DisplayRole).toString(), QStringLiteral("star"));
        const QVariant icon = library.data(first, Qt::DecorationRole);
        QCOMPARE(icon.userType(), qMetaTypeId<QIcon>());
        QVERIFY(!icon.value<QIcon>().isNull());
        const QVariant entry = library.data(first, Qt::UserRole);
        // The type name is checked in both directions, because code may look the pointer type up
        // by its string as well as by its id.
        QCOMPARE(QMetaType::typeName(entry.userType()), "ListedDataCore*");
        QCOMPARE(QMetaType::type("ListedDataCore*"), entry.userType());
        QCOMPARE(entry.value<ListedDataCore *>(), library.dataList.first());

        // Role 2 is Qt::EditRole. Roles other than the three above give an invalid variant, and so
        // do an invalid index and row 1 of this one-row model.
        QVERIFY(!library.data(first, 2).isValid());
        QVERIFY(!library.data(first, Qt::UserRole + 1).isValid());
        QVERIFY(!library.data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(!library.data(library.index(1), Qt::DisplayRole).isValid());
        QCOMPARE(library.rowCount(), 1);
        // An entry has no children; the list stays flat when a view asks for rows below it.
        QCOMPARE(library.rowCount(first), 0);
    }

    // The longer side becomes 40 and the other follows in proportion, for small drawings as well
    // as large ones.
    void iconFitsForty_data()
    {
        QTest::addColumn<QSizeF>("drawing");
        QTest::addColumn<QSize>("icon");
        QTest::newRow("200 x 100") << QSizeF(200, 100) << QSize(40, 20);
        QTest::newRow("100 x 200") << QSizeF(100, 200) << QSize(20, 40);
        QTest::newRow("small square grows") << QSizeF(12, 12) << QSize(40, 40);
        // 149.6 x 99.6 counts as 150 x 100; the height is then 100 * 40 / 150 = 26.67, which is
        // cut to 26 and not rounded up to 27.
        QTest::newRow("sides rounded first") << QSizeF(149.6, 99.6) << QSize(40, 26);
        // 1 * 40 / 1000 would come to 0, so the short side is held at one pixel.
        QTest::newRow("hairline keeps a pixel") << QSizeF(1000, 1) << QSize(40, 1);
        // Unusable sizes give a default QSize, which is invalid, and not a 0 x 0 one. A height of
        // 0.4 belongs here because it rounds to 0 before scaling, unlike the hairline's 1.
        QTest::newRow("no size") << QSizeF(0, 0) << QSize();
        QTest::newRow("rounds to nothing") << QSizeF(100, 0.4) << QSize();
        // Infinity and NaN have no integer value, so they must be turned away before the sides are
        // rounded.
        QTest::newRow("not finite") << QSizeF(qInf(), 10) << QSize();
        QTest::newRow("not a number") << QSizeF(qQNaN(), 10) << QSize();
    }

    void iconFitsForty()
    {
        QFETCH(QSizeF, drawing);
        QFETCH(QSize, icon);
        QCOMPARE(LibraryListedData::iconSizeFor(drawing), icon);
    }

    void iconIsTheDrawing()
    {
        LibraryListedData entry("bar", "Shapes");
        entry.setData(QJsonObject{{"ImageData", rectangleData(200, 100)}});
        // One SVG unit is one unit of outerSize, so the sizes given to rectangleData can be
        // compared directly.
        QCOMPARE(entry.parser->outerSize(), QSizeF(200, 100));
        const QImage image = entry.icon().toImage();
        QCOMPARE(image.size(), QSize(40, 20));
        // Pixel (20, 10) is the middle of the 40 x 20 icon. Opacity is checked besides the colour,
        // since a fully transparent pixel can have a grey value of 0 too.
        QCOMPARE(qAlpha(image.pixel(20, 10)), 255);
        QCOMPARE(qGray(image.pixel(20, 10)), 0);
    }

    // A thumbnail of a huge drawing costs a thumbnail's memory, not the drawing's.
    void hugeDrawingRendersAtIconSize()
    {
        LibraryListedData entry("plate", "Shapes");
        // At four bytes a pixel the full drawing would need about 7.2 GB (60000 * 30000 * 4), so
        // it has to be drawn straight at icon size.
        entry.setData(QJsonObject{{"ImageData", rectangleData(60000, 30000)}});
        QCOMPARE(entry.icon().size(), QSize(40, 20));
        QCOMPARE(qAlpha(entry.icon().toImage().pixel(20, 10)), 255);
    }

    void unreadableDrawingStillListed()
    {
        LibraryListModel model;
        // The first element has drawing data that cannot be read, the second has no keys at all,
        // and the third is good. Neither of the first two may stop the reading or shift the rows.
        model.setData(library({drawing("broken", "Shapes",
                                       QJsonObject{{"PathList", QJsonArray()}}),
                               QJsonObject{}, drawing("good", "Shapes", rectangleData(10, 10))}));
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.dataList.at(0)->icon().isNull());
        QCOMPARE(model.dataList.at(1)->name, QString());
        QCOMPARE(model.dataList.at(1)->tag, QString());
        QVERIFY(model.dataList.at(1)->icon().isNull());
        QCOMPARE(model.dataList.at(2)->icon().size(), QSize(40, 40));
        // The element without keys adds the empty tag, and the second Shapes adds nothing.
        QCOMPARE(QStringList(model.tagList), QStringList({"Shapes", ""}));
    }

    // A document without its Image or ProcessParameter array is read as an empty list and not as
    // an error.
    void absentArrayGivesNoEntries()
    {
        LibraryListModel library;
        library.setData(QJsonObject{{"FileType", "Library"}});
        MaterialListModel materials;
        materials.setData(QJsonObject{{"LaserType", "LitoA"}});
        QCOMPARE(library.rowCount(), 0);
        QCOMPARE(materials.rowCount(), 0);
        QVERIFY(library.tagList.isEmpty());
    }

    // The language alone decides the suffix, not the country. Languages other than English and
    // Japanese get an empty one, which means the keys without a suffix.
    void languageSuffix_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English US") << QLocale(QLocale::English, QLocale::UnitedStates) << "_en";
        QTest::newRow("English UK") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "_en";
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "_ja";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "";
        QTest::newRow("C") << QLocale::c() << "";
    }

    void languageSuffix()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, suffix);
        QCOMPARE(PresetLanguage::suffixOf(locale), suffix);
    }

    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::Canada) << "Star" << "Shapes";
        // The Japanese text is given as UTF-8 bytes, so it does not depend on the encoding the
        // compiler assumes for the source.
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QString::fromUtf8("\xe6\x98\x9f")
                                  << QString::fromUtf8("\xe5\x9b\xb3\xe5\xbd\xa2");
        QTest::newRow("French reads the plain keys") << QLocale(QLocale::French, QLocale::France)
                                                     << "Etoile" << "Formes";
    }

    void namesFollowTheLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, name);
        QFETCH(QString, tag);
        // Replaces the locale from init(), and has to come before setData, which picks the keys by
        // it.
        PresetLanguage::setLocale(locale);
        QJsonObject element{{"ImageName_en", "Star"},
                            {"AttributionTag_en", "Shapes"},
                            {"ImageName_ja", QString::fromUtf8("\xe6\x98\x9f")},
                            {"AttributionTag_ja", QString::fromUtf8("\xe5\x9b\xb3\xe5\xbd\xa2")},
                            {"ImageName", "Etoile"},
                            {"AttributionTag", "Formes"}};
        LibraryListModel model;
        model.setData(library({element}));
        QCOMPARE(model.dataList.first()->name, name);
        QCOMPARE(model.dataList.first()->tag, tag);

        // Carries the same texts as the drawing, so one pair of expected values serves both
        // models; the name key differs, the tag key is shared.
        QJsonObject material{{"MaterialName_en", "Star"},
                             {"AttributionTag_en", "Shapes"},
                             {"MaterialName_ja", QString::fromUtf8("\xe6\x98\x9f")},
                             {"AttributionTag_ja", QString::fromUtf8("\xe5\x9b\xb3\xe5\xbd\xa2")},
                             {"MaterialName", "Etoile"},
                             {"AttributionTag", "Formes"}};
        MaterialListModel materials;
        materials.setData(QJsonObject{{"ProcessParameter", QJsonArray{material}}});
        QCOMPARE(materials.dataList.first()->name, name);
        QCOMPARE(materials.dataList.first()->tag, tag);
    }

    // There is no falling back to English: German reads the plain keys, finds none, and both
    // entries stay in the list with empty names and a single empty tag.
    void otherLanguageWithEnglishOnlyFileGivesEmptyNames()
    {
        PresetLanguage::setLocale(QLocale(QLocale::German, QLocale::Germany));
        LibraryListModel model;
        model.setData(library({drawing("Star", "Shapes"), drawing("Heart", "Shapes")}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.dataList.at(0)->name, QString());
        QCOMPARE(model.dataList.at(1)->name, QString());
        QCOMPARE(QStringList(model.tagList), QStringList({""}));
    }

    void materialRows_data()
    {
        QTest::addColumn<QJsonObject>("parameter");
        QTest::addColumn<QList<int>>("engrave");
        QTest::addColumn<QList<int>>("cut");
        // The expected lists hold speed, laser power and times in that order. ProccessTimes, with
        // its double c, is the key as the reader looks it up.
        const QJsonObject engrave{{"Speed", 6000}, {"LaserPower", 40}, {"ProccessTimes", 1}};
        const QJsonObject cut{{"Speed", 400}, {"LaserPower", 95}, {"ProccessTimes", 3}};
        QTest::newRow("both") << QJsonObject{{"Engrave", engrave}, {"Cut", cut}}
                              << QList<int>{6000, 40, 1} << QList<int>{400, 95, 3};
        // Values are kept within the parameter panel's ranges: a missing
        // speed reads 0 and is shown, and sent, as the lowest speed 50.
        QTest::newRow("no Cut") << QJsonObject{{"Engrave", engrave}}
                                << QList<int>{6000, 40, 1} << QList<int>{50, 0, 0};
        QTest::newRow("no Parameter values") << QJsonObject{} << QList<int>{50, 0, 0}
                                             << QList<int>{50, 0, 0};
        // 2.5 is not a whole number and "50" is a string, so both read as 0. 70000 and -40000 do
        // not fit the short fields: cut to 16 bits they would become 4464 and 25536, so the limits
        // have to be applied before the value is stored.
        QTest::newRow("missing and odd values")
            << QJsonObject{{"Engrave", QJsonObject{{"Speed", 2.5}, {"LaserPower", "50"}}},
                           {"Cut", QJsonObject{{"Speed", 70000}, {"ProccessTimes", -40000}}}}
            << QList<int>{50, 0, 0} << QList<int>{8000, 0, 0};
        // The ranges are 50 to 8000 for speed, 0 to 100 for laser power and 0 to 30 for times.
        QTest::newRow("beyond the panel's ranges")
            << QJsonObject{{"Engrave", QJsonObject{{"Speed", 20000}, {"LaserPower", 150}, {"ProccessTimes", 99}}},
                           {"Cut", QJsonObject{{"Speed", -100}, {"LaserPower", -5}, {"ProccessTimes", -2}}}}
            << QList<int>{8000, 100, 30} << QList<int>{50, 0, 0};
    }

    void materialRows()
    {
        QFETCH(QJsonObject, parameter);
        QFETCH(QList<int>, engrave);
        QFETCH(QList<int>, cut);
        MaterialListModel model;
        model.setData(QJsonObject{
            {"LaserType", "LitoA"},
            {"ProcessParameter",
             QJsonArray{QJsonObject{{"MaterialName_en", "Birch"}, {"AttributionTag_en", "Wood"},
                                    {"Thick", 3.5}, {"Parameter", parameter}}}}});
        QCOMPARE(model.rowCount(), 1);
        // The cast relies on a material model holding nothing but MaterialListedData entries.
        auto *material = static_cast<MaterialListedData *>(model.dataList.first());
        QCOMPARE(material->thick, 3.5);

        // 7 is no known use; param() answers it with the cut row, as the third expected list says.
        const ParamData rows[] = {material->param(PARAM_USE_ENGRAVE),
                                  material->param(PARAM_USE_CUT),
                                  material->param(static_cast<PARAM_USE_TYPE>(7))};
        const QList<int> expected[] = {engrave, cut, cut};
        for (int i = 0; i < 3; ++i) {
            // The extra parentheses keep the commas inside the braces from being taken as separate
            // macro arguments.
            QCOMPARE((QList<int>{rows[i].speed, rows[i].laserPower, rows[i].processTimes}),
                     expected[i]);
            // Colour and use come from the entry, never from the file.
            QCOMPARE(rows[i].color, QColor(Qt::black));
            // This holds for the cut row as well, so useType cannot tell which of the two rows was
            // returned.
            QCOMPARE(rows[i].useType, PARAM_USE_ENGRAVE);
        }
    }

    // These values belong to a material made by its constructor. Once setData has run with an
    // empty Parameter object, both rows read 50, 0, 0 instead.
    void materialDefaults()
    {
        MaterialListedData material("Felt", "Textile", 2);
        for (const ParamData &row : {material.engraveParam, material.cutParam}) {
            QCOMPARE(row.color, QColor(Qt::black));
            // The fields are shorts, and QCOMPARE wants the same type on both sides.
            QCOMPARE(row.speed, short(3000));
            QCOMPARE(row.laserPower, short(100));
            QCOMPARE(row.useType, PARAM_USE_ENGRAVE);
            QCOMPARE(row.processTimes, short(1));
        }
        MaterialListModel model;
        model.setData(QJsonObject{{"ProcessParameter", QJsonArray{QJsonObject{}}}});
        QCOMPARE(static_cast<MaterialListedData *>(model.dataList.first())->thick, 0.0);
    }
};

// Supplies main() with the application object that pixmaps and icons need. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstListModel)
#include "tst_listModel.moc"
