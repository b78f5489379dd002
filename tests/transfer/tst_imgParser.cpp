/*
 * Checks ImgParser from picture file or stored base64 data through to the pixels it keeps, the
 * project object it writes and the SVG document it makes for the canvas. Many tests build a small
 * picture, save it with write(), load it and read the result back through writeDown(), which is
 * how burnRows() and storedValues() see the parser's pixels. Parsers built with 0 are expected to
 * diffuse the error, those built with 1 or 7 to cut at the mean. Files and stored data are held to
 * the same pixel budget, and the tests share one scratch directory.
 */
#include "transfer/imgParser.h"

#include "support/blankPng.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pictures are written as text rows: 'X' black, '.' white, or any other
// character looked up in the colour table.
QImage pictureOf(const QStringList &rows, const QMap<QChar, QRgb> &colours = {})
{
    // The first row sets the width, so the list must not be empty and the other rows must be as
    // long: a longer one would write outside the picture and a shorter one leave pixels unset.
    QImage image(rows.first().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x) {
            const QChar c = rows.at(y).at(x);
            // A character missing from the table gives 0, which is black at alpha 0.
            const QRgb rgb = c == 'X' ? qRgb(0, 0, 0) : c == '.' ? qRgb(255, 255, 255) : colours.value(c);
            image.setPixel(x, y, rgb);
        }
    }
    return image;
}

QImage flatGrey(int width, int height, int value)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(value, value, value));
    return image;
}

// The picture a parser holds, as the grey values of its stored PNG.
QImage storedPicture(const ImgParser &parser)
{
    // Reading the pixels through writeDown() makes the pixel tests depend on the project format as
    // well; if the PNG cannot be decoded, the picture is null and its rows come out empty.
    QJsonObject obj;
    parser.writeDown(obj);
    QImage image;
    image.loadFromData(QByteArray::fromBase64(obj.value("ImageData").toString().toLatin1()), "PNG");
    return image;
}

// 'X' for burn (0), '.' for leave (255), '?' for anything else.
QStringList burnRows(const ImgParser &parser)
{
    const QImage image = storedPicture(parser);
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const int value = qRed(image.pixel(x, y));
            // The red channel is enough for a grey picture; a '?' shows that a level between 0 and
            // 255 survived, which a reduced picture must not have.
            row += value == 0 ? 'X' : value == 255 ? '.' : '?';
        }
        rows << row;
    }
    return rows;
}

QList<int> storedValues(const ImgParser &parser)
{
    const QImage image = storedPicture(parser);
    QList<int> values;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            values << qRed(image.pixel(x, y));
    }
    return values;
}

QString pngData(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Qt reads GIF but does not write it. This writes a GIF whose LZW stream
// starts the code table afresh every two pixels, so every code is 3 bits wide
// and no compression is needed. Palette: 0 black, 1 white. The logical
// screen is the picture's size unless one is given.
QByteArray gifOf(const QImage &image, const QSize &screen = QSize())
{
    QByteArray gif("GIF89a");
    // GIF stores its 16-bit numbers low byte first: 300 is written as 0x2c 0x01.
    const auto word = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char((value >> 8) & 0xff));
    };
    word(screen.isValid() ? screen.width() : image.width());
    word(screen.isValid() ? screen.height() : image.height());
    // The flag byte announces a global table of four colours, hence the 12 bytes that follow the
    // two zero bytes; the last two colours are filler that no pixel uses.
    gif.append(char(0x81)).append(char(0)).append(char(0));
    gif.append(QByteArray::fromHex("000000ffffff000000000000"));
    gif.append(char(0x2c));
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    gif.append(char(0));

    QByteArray stream;
    quint32 bits = 0;
    int bitCount = 0;
    // Codes are packed from the low bit up. Clear (4), black (0) and white (1) make the nine bits
    // 001 000 100, read from the high end, so the first byte is 0x44 and one bit waits for the
    // next.
    const auto code = [&](int value) {
        bits |= quint32(value) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            stream.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int emitted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A clear code goes before pixels 0, 2, 4 and so on. A third pixel after one clear
            // would fill the 3-bit table and make the reader expect 4-bit codes.
            if (emitted++ % 2 == 0)
                code(4);
            code(qGray(image.pixel(x, y)) >= 128 ? 1 : 0);
        }
    }
    // The end code is followed by a flush of the bits still waiting, padded with zeros to a byte;
    // without it the last codes would be lost.
    code(5);
    if (bitCount > 0)
        stream.append(char(bits & 0xff));

    // The minimum code size of 2 makes 4 the clear code, 5 the end code and 3 bits the first
    // width, which is what code() relies on.
    gif.append(char(2));
    // A data block's length is one byte, so a stream of 600 bytes goes out as blocks of 255, 255
    // and 90; the zero after them ends the list.
    for (int at = 0; at < stream.size(); at += 255) {
        const QByteArray block = stream.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append(char(0)).append(char(0x3b));
    return gif;
}

} // namespace

class TstImgParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsPictureFormats_data();
    void loadsPictureFormats();
    void refusesFilesItCannotRead();
    void scalesWidePictures_data();
    void scalesWidePictures();
    void boundsTallPictures_data();
    void boundsTallPictures();
    void refusesPicturesBeyondTheDecodeBudget();
    void gifScreenIsHeldToTheDecodeBudget_data();
    void gifScreenIsHeldToTheDecodeBudget();
    void greyLevelsAndAlpha_data();
    void greyLevelsAndAlpha();
    void storedGreyLevels();
    void floydSteinberg_data();
    void floydSteinberg();
    void floydSteinbergClamps_data();
    void floydSteinbergClamps();
    void meanThreshold_data();
    void meanThreshold();
    void projectDataRoundTrip();
    void readDataFailures_data();
    void readDataFailures();
    void storedPictureDecodeBudget_data();
    void storedPictureDecodeBudget();
    void copiesAreDeep();
    void interfaceAnswers();
    void canvasDocument();
    void canvasDocumentRenders();
    void canvasDocumentDrawsAsStored_data();
    void canvasDocumentDrawsAsStored();

private:
    QString write(const QImage &image, const QString &name, const char *format = nullptr);
    QTemporaryDir dir;
};

void TstImgParser::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TstImgParser::write(const QImage &image, const QString &name, const char *format)
{
    const QString path = dir.filePath(name);
    QImageWriter writer(path, format);
    // A failed write only warns and the path is returned all the same, so the caller notices it no
    // sooner than when loading.
    if (!writer.write(image))
        qWarning() << "cannot write" << path << writer.errorString();
    return path;
}

void TstImgParser::loadsPictureFormats_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << "png";
    QTest::newRow("jpeg") << "jpg";
    QTest::newRow("bmp") << "bmp";
    QTest::newRow("gif") << "gif";
    QTest::newRow("tiff") << "tiff";
}

void TstImgParser::loadsPictureFormats()
{
    QFETCH(QString, suffix);
    // The TIFF reader is a plug-in; a build machine without it must fail here.
    QVERIFY2(QImageReader::supportedImageFormats().contains(suffix.toLatin1()),
             qPrintable("no image plug-in for " + suffix));

    // Blocks of 8 x 8 pixels, so that JPEG keeps their colours.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(0, 0, 8, 8, Qt::black);
    QString path = dir.filePath("blocks." + suffix);
    if (suffix == "gif") {
        // The file object closes at the end of this block, which puts the bytes on disk before the
        // parser opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gifOf(picture));
    } else {
        QImageWriter writer(path);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }

    // Half black and half white has a mean of 127, so slight JPEG deviations in either block stay
    // on their side of the cut.
    ImgParser parser(1);
    QVERIFY(parser.loadFile(path));
    QCOMPARE(parser.outerSize(), QSizeF(16, 8));
    const QStringList rows = burnRows(parser);
    for (const QString &row : rows)
        QCOMPARE(row, QString("XXXXXXXX........"));
}

void TstImgParser::refusesFilesItCannotRead()
{
    QFile text(dir.filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    ImgParser parser(0);
    QVERIFY(!parser.loadFile(dir.filePath("missing.png")));
    QVERIFY(!parser.loadFile(text.fileName()));
    QCOMPARE(parser.outerSize(), QSizeF(0, 0));

    // A failed load leaves a loaded picture as it was.
    QVERIFY(parser.loadFile(write(pictureOf({"X."}), "two.png")));
    QVERIFY(!parser.loadFile(text.fileName()));
    QCOMPARE(burnRows(parser), QStringList{"X."});

    // A strip so wide and low that scaling leaves no row is not usable.
    QVERIFY(!parser.loadFile(write(flatGrey(2100, 2, 0), "strip.png")));
    QCOMPARE(parser.outerSize(), QSizeF(2, 1));
}

void TstImgParser::scalesWidePictures_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("loaded");
    // The requested size is trunc(w * k) x trunc(h * k), k = 1023 / w, and
    // the aspect ratio is kept within it, so 1023 is not always reached.
    QTest::newRow("1023 wide keeps its size") << QSize(1023, 40) << QSize(1023, 40);
    QTest::newRow("2046 x 1000") << QSize(2046, 1000) << QSize(1023, 500);
    // Here k = 1023 / 1024 asks for 1023 x 767; keeping 4:3 at a height of 767 leaves a width of
    // 1022.67, cut to 1022.
    QTest::newRow("1024 x 768, height truncated") << QSize(1024, 768) << QSize(1022, 767);
    // In floating point 1103 * (1023 / 1103) falls just short of 1023, so 1022 x 92 is asked for,
    // and a height of 92 allows a width of 1014.76.
    QTest::newRow("1103 wide truncates to 1022") << QSize(1103, 100) << QSize(1014, 92);
    QTest::newRow("1234 wide truncates to 1022") << QSize(1234, 1234) << QSize(1022, 1022);
    QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(1022, 767);
}

void TstImgParser::scalesWidePictures()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, loaded);
    ImgParser parser(1);
    QVERIFY(parser.loadFile(write(flatGrey(picture.width(), picture.height(), 255), "wide.png")));
    QCOMPARE(parser.outerSize(), QSizeF(loaded));
}

void TstImgParser::boundsTallPictures_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("loaded");
    QTest::newRow("16383 tall keeps its size") << QSize(3, 16383) << QSize(3, 16383);
    // Scaled as wide pictures are: k = 16383 / h, aspect ratio kept.
    QTest::newRow("20000 tall") << QSize(10, 20000) << QSize(8, 16383);
}

void TstImgParser::boundsTallPictures()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, loaded);
    // One bit per pixel keeps the tall picture small; its colour does not matter, as the size
    // alone is compared.
    QImage image(picture, QImage::Format_Mono);
    image.fill(1);
    const QString path = write(image, "tall.png");
    image = QImage();
    ImgParser parser(0);
    QVERIFY(parser.loadFile(path));
    QCOMPARE(parser.outerSize(), QSizeF(loaded));
}

void TstImgParser::refusesPicturesBeyondTheDecodeBudget()
{
    // A one-bit PNG of 1000 x 70000 pixels, a few kilobytes: 70 million
    // pixels are not decoded.
    QImage tall(1000, 70000, QImage::Format_Mono);
    tall.fill(1);
    const QString png = write(tall, "tall.png");
    tall = QImage();
    ImgParser tallParser(0);
    // ignoreMessage() also demands the message: the test fails if this warning does not appear, so
    // a refusal for some other reason, such as a decoding error, would not pass.
    QTest::ignoreMessage(QtWarningMsg, "Picture of 1000 x 70000 pixels is too large to load.");
    QVERIFY(!tallParser.loadFile(png));

    // The header of a one-bit BMP of 9000 x 9000 pixels: its reader cannot
    // decode it scaled, and 81 million pixels are not decoded whole. Stored
    // top-down, its height is negative and the rows as many.
    for (const int height : {9000, -9000}) {
        QByteArray bmp("BM");
        // Appends the low bytes of a number, lowest first, as BMP stores them; -9000 cast to
        // quint32 keeps its two's complement form.
        const auto put = [&bmp](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp.append(char((value >> (8 * i)) & 0xff));
        };
        put(62 + 1125 * 9000, 4);
        put(0, 4);
        // Pixel data would start at byte 62: 14 bytes of file header, 40 of picture header and 8
        // for two colours. The file ends there, so a reader that went on to the pixels would find
        // none.
        put(62, 4);
        put(40, 4);
        put(9000, 4);
        put(quint32(height), 4);
        put(1, 2);
        put(1, 2);
        for (int i = 0; i < 6; ++i)
            put(0, 4);
        put(0x000000, 4);
        put(0xffffff, 4);
        QFile file(dir.filePath("huge.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bmp);
        file.close();
        // Shows that Qt accepts the header and reports a top-down height as negative, so the
        // parser has to count rows by magnitude: the warning below says 9000 in both cases.
        QCOMPARE(QImageReader(file.fileName()).size(), QSize(9000, height));

        ImgParser parser(0);
        QTest::ignoreMessage(QtWarningMsg, "Picture of 9000 x 9000 pixels is too large to load.");
        QVERIFY(!parser.loadFile(file.fileName()));
        QCOMPARE(parser.outerSize(), QSizeF(0, 0));
    }
}

// A GIF decodes into a picture of its logical screen, however small its
// frames: a 36-byte file can ask for a gigabyte.
void TstImgParser::gifScreenIsHeldToTheDecodeBudget_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("loads");
    // 16383 x 16383 is 268 million pixels, about 1 GiB at four bytes each. The next two rows pass
    // 8192 x 8192 = 67,108,864 pixels by one column or one row; storedPictureDecodeBudget_data()
    // has that product itself as a size that loads.
    QTest::newRow("16383 x 16383 screen") << QSize(16383, 16383) << false;
    QTest::newRow("8193 x 8192 screen") << QSize(8193, 8192) << false;
    QTest::newRow("8192 x 8193 screen") << QSize(8192, 8193) << false;
    QTest::newRow("40 x 30 screen") << QSize(40, 30) << true;
}

void TstImgParser::gifScreenIsHeldToTheDecodeBudget()
{
    QFETCH(QSize, screen);
    QFETCH(bool, loads);
    // The frame is one pixel in each data row, so the logical screen alone decides the outcome.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    const QByteArray gif = gifOf(pixel, screen);
    QFile file(dir.filePath("screen.gif"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(gif);
    file.close();

    ImgParser parser(0);
    if (!loads) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Picture of %1 x %2 pixels is too large to load.")
                                                          .arg(screen.width())
                                                          .arg(screen.height())));
    }
    QCOMPARE(parser.loadFile(file.fileName()), loads);
    QCOMPARE(parser.outerSize(), loads ? QSizeF(screen) : QSizeF(0, 0));

    // Stored in a project or a browser-edition object: the reader, told to
    // read PNG, takes the GIF by its content all the same.
    ImgParser stored(0);
    if (!loads) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Picture of %1 x %2 pixels is too large to load.")
                                                          .arg(screen.width())
                                                          .arg(screen.height())));
        QTest::ignoreMessage(QtCriticalMsg, "Failed to load Img");
    }
    QCOMPARE(stored.readData(QJsonObject{{"ImageData", QString::fromLatin1(gif.toBase64())}}), loads ? 0 : 603);
    QCOMPARE(stored.outerSize(), loads ? QSizeF(screen) : QSizeF(0, 0));
}

void TstImgParser::greyLevelsAndAlpha_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<bool>("burn");
    // One pixel wide: every pixel is thresholded at 128 and passes on nothing,
    // so the result shows which side of 128 its grey level lies.
    QTest::newRow("black") << qRgb(0, 0, 0) << true;
    QTest::newRow("white") << qRgb(255, 255, 255) << false;
    QTest::newRow("grey 128") << qRgb(128, 128, 128) << false;
    QTest::newRow("grey 127") << qRgb(127, 127, 127) << true;
    // qGray() is (11 r + 16 g + 5 b) / 32 in whole numbers: red gives 2805 / 32 = 87, green 4080 /
    // 32 = 127, and 4 of blue lift that to 4100 / 32 = 128.
    QTest::newRow("red is 87") << qRgb(255, 0, 0) << true;
    QTest::newRow("green is 127") << qRgb(0, 255, 0) << true;
    QTest::newRow("green and blue 4 is 128") << qRgb(0, 255, 4) << false;
    QTest::newRow("green and blue 3 is 127") << qRgb(0, 255, 3) << true;
    // Black that is not fully opaque comes out as leave, even at 254; compare storedGreyLevels(),
    // where alpha has no effect.
    QTest::newRow("black at alpha 254") << qRgba(0, 0, 0, 254) << false;
    QTest::newRow("black at alpha 0") << qRgba(0, 0, 0, 0) << false;
}

void TstImgParser::greyLevelsAndAlpha()
{
    QFETCH(QRgb, colour);
    QFETCH(bool, burn);
    QImage image(1, 3, QImage::Format_ARGB32);
    image.fill(colour);
    ImgParser parser(0);
    QVERIFY(parser.loadFile(write(image, "pixel.png")));
    const QString row = burn ? "X" : ".";
    QCOMPARE(burnRows(parser), (QStringList{row, row, row}));
}

void TstImgParser::storedGreyLevels()
{
    // Stored pictures keep their grey levels and ignore alpha.
    const QImage image = pictureOf({"rgbw", "kt.."}, {{'r', qRgb(255, 0, 0)},
                                                      {'g', qRgb(0, 255, 0)},
                                                      {'b', qRgb(0, 0, 255)},
                                                      {'w', qRgb(100, 100, 100)},
                                                      {'k', qRgba(0, 0, 0, 0)},
                                                      {'t', qRgba(200, 200, 200, 100)}});
    QJsonObject obj{{"ImageData", pngData(image)}};
    ImgParser parser(0);
    QCOMPARE(parser.readData(obj), 0);
    // Blue gives 1275 / 32 = 39. The transparent black k stays 0 and the partly transparent t
    // stays 200, where an import would turn black at alpha 0 into leave.
    QCOMPARE(storedValues(parser), (QList<int>{87, 127, 39, 100, 0, 200, 255, 255}));
}

void TstImgParser::floydSteinberg_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("grey");
    QTest::addColumn<QStringList>("rows");
    // The rows follow from sending 7, 3, 5 and 1 sixteenths of the error to the right, lower left,
    // below and lower right, with the first and last column and the last row sending nothing. In
    // the 3 x 3 case the middle of the top row, 100, burns with error 100; its right neighbour
    // rises to 143 and is left, and the pixel below it rises to 131 and is left too.
    QTest::newRow("one pixel wide") << QSize(1, 4) << 100 << QStringList{"X", "X", "X", "X"};
    QTest::newRow("3 x 3 grey 100") << QSize(3, 3) << 100 << QStringList{"XX.", "X.X", "XXX"};
    QTest::newRow("4 x 4 grey 100") << QSize(4, 4) << 100 << QStringList{"XX.X", "XXX.", "X.X.", "XXXX"};
}

void TstImgParser::floydSteinberg()
{
    QFETCH(QSize, size);
    QFETCH(int, grey);
    QFETCH(QStringList, rows);
    ImgParser parser(0);
    QVERIFY(parser.loadFile(write(flatGrey(size.width(), size.height(), grey), "grey.png")));
    QCOMPARE(burnRows(parser), rows);
}

void TstImgParser::floydSteinbergClamps_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QStringList>("rows");
    // The error of the middle pixel would push its neighbours past 255 or
    // below 0; clamped at once, they keep their side of the threshold.
    QTest::newRow("above 255") << pictureOf({".g.", "..."}, {{'g', qRgb(100, 100, 100)}})
                               << QStringList{".X.", "..."};
    // Grey 150 is left with error -105, which takes 45 from a black neighbour; without the clamp a
    // byte would wrap -45 to 211 and leave it. In the case before, 255 + 43 would wrap to 42 and
    // burn.
    QTest::newRow("below 0") << pictureOf({"XgX", "XXX"}, {{'g', qRgb(150, 150, 150)}})
                             << QStringList{"X.X", "XXX"};
}

void TstImgParser::floydSteinbergClamps()
{
    QFETCH(QImage, picture);
    QFETCH(QStringList, rows);
    ImgParser parser(0);
    QVERIFY(parser.loadFile(write(picture, "clamp.png")));
    QCOMPARE(burnRows(parser), rows);
}

void TstImgParser::meanThreshold_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QStringList>("rows");
    // A value equal to the mean counts as leave, so a flat 100 is all leave. By that rule alone
    // flat black, with its mean of 0, would be left too; it is expected to burn, so it is an
    // exception to keep.
    QTest::newRow("flat grey is all leave") << flatGrey(3, 2, 100) << QStringList{"...", "..."};
    QTest::newRow("all black is all burn") << flatGrey(3, 2, 0) << QStringList{"XXX", "XXX"};
    // Mean of 0, 100, 200, 255 is 138 (truncated).
    QTest::newRow("mixed") << pictureOf({"abcd"}, {{'a', qRgb(0, 0, 0)},
                                                   {'b', qRgb(100, 100, 100)},
                                                   {'c', qRgb(200, 200, 200)},
                                                   {'d', qRgb(255, 255, 255)}})
                           << QStringList{"XX.."};
    // Mean of 137, 138, 140 is 138: a value equal to the mean is leave.
    QTest::newRow("at the mean") << pictureOf({"abc"}, {{'a', qRgb(137, 137, 137)},
                                                        {'b', qRgb(138, 138, 138)},
                                                        {'c', qRgb(140, 140, 140)}})
                                 << QStringList{"X.."};
}

void TstImgParser::meanThreshold()
{
    QFETCH(QImage, picture);
    QFETCH(QStringList, rows);
    ImgParser parser(7);
    QVERIFY(parser.loadFile(write(picture, "mean.png")));
    QCOMPARE(burnRows(parser), rows);
}

void TstImgParser::projectDataRoundTrip()
{
    ImgParser parser(0);
    QVERIFY(parser.loadFile(write(flatGrey(4, 4, 100), "grey4.png")));
    QJsonObject obj;
    parser.writeDown(obj);
    QCOMPARE(obj.keys(), QStringList{"ImageData"});
    QVERIFY(!obj.value("ImageData").toString().startsWith("data:"));

    ImgParser restored(1);
    QCOMPARE(restored.readData(obj), 0);
    QCOMPARE(restored.outerSize(), QSizeF(4, 4));
    QCOMPARE(burnRows(restored), burnRows(parser));

    // A stored picture within the import limits is not reduced again.
    ImgParser narrow(0);
    QCOMPARE(narrow.readData(QJsonObject{{"ImageData", pngData(flatGrey(1000, 2, 100))}}), 0);
    QCOMPARE(narrow.outerSize(), QSizeF(1000, 2));
    // Either reduction would leave 0 or 255 here, so an untouched 100 shows that none was applied.
    QCOMPARE(storedValues(narrow).first(), 100);

    // One beyond them (the browser edition stores pictures as given) is
    // scaled and reduced as an imported picture is.
    const QImage grey = flatGrey(1100, 2, 100);
    ImgParser imported(0);
    QVERIFY(imported.loadFile(write(grey, "wide.png")));
    ImgParser wide(0);
    QCOMPARE(wide.readData(QJsonObject{{"ImageData", pngData(grey)}}), 0);
    QCOMPARE(wide.outerSize(), imported.outerSize());
    QVERIFY(wide.outerSize().width() < 1024);
    QCOMPARE(storedValues(wide), storedValues(imported));
}

void TstImgParser::readDataFailures_data()
{
    QTest::addColumn<QJsonObject>("obj");
    QImage jpeg = flatGrey(8, 8, 0);
    QByteArray jpegBytes;
    QBuffer buffer(&jpegBytes);
    buffer.open(QIODevice::WriteOnly);
    jpeg.save(&buffer, "JPEG");

    QTest::newRow("no ImageData") << QJsonObject{};
    QTest::newRow("not a string") << QJsonObject{{"ImageData", 42}};
    QTest::newRow("not base64 of a picture") << QJsonObject{{"ImageData", "@@@ not base64 @@@"}};
    // Forty base64 characters are 30 bytes, which end inside the PNG's first chunk: signature and
    // header chunk take 33.
    QTest::newRow("truncated PNG") << QJsonObject{{"ImageData", pngData(flatGrey(8, 8, 0)).left(40)}};
    QTest::newRow("JPEG instead of PNG") << QJsonObject{{"ImageData", QString::fromLatin1(jpegBytes.toBase64())}};
}

void TstImgParser::readDataFailures()
{
    QFETCH(QJsonObject, obj);
    ImgParser parser(0);
    // A picture is loaded first so that the test can see it dropped: after a failed readData() the
    // parser is empty, whereas a failed loadFile() keeps what it had.
    QVERIFY(parser.loadFile(write(flatGrey(2, 2, 0), "black.png")));
    QTest::ignoreMessage(QtCriticalMsg, "Failed to load Img");
    QCOMPARE(parser.readData(obj), 603);
    QCOMPARE(parser.outerSize(), QSizeF(0, 0));
}

// A stored picture is outside input like an imported one: its stated size is
// checked before anything is decoded. The program stores at most 1023 x 16383
// pixels, so no file it wrote is refused.
void TstImgParser::storedPictureDecodeBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("the program's own limits") << QSize(1023, 16383) << true << QSize(1023, 16383);
    // Within the budget but beyond the import limits: held to them.
    QTest::newRow("8192 x 8192") << QSize(8192, 8192) << true << QSize(1023, 1023);
    // The height is one row over; k = 16383 / 16384 makes the width 1022.94, cut to 1022.
    QTest::newRow("1023 x 16384") << QSize(1023, 16384) << true << QSize(1022, 16383);
    // QSize() fills the column in rows where nothing loads; the test then expects 0 x 0 and does
    // not use it.
    QTest::newRow("one row beyond the budget") << QSize(8192, 8193) << false << QSize();
    QTest::newRow("12000 x 12000") << QSize(12000, 12000) << false << QSize();
    QTest::newRow("30000 x 30000") << QSize(30000, 30000) << false << QSize();
}

void TstImgParser::storedPictureDecodeBudget()
{
    QFETCH(QSize, size);
    QFETCH(bool, loads);
    const QJsonObject obj{{"ImageData", QString::fromLatin1(blankPng(size.width(), size.height()).toBase64())}};
    ImgParser parser(0);
    if (!loads) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Picture of %1 x %2 pixels is too large to load.")
                                                          .arg(size.width())
                                                          .arg(size.height())));
        QTest::ignoreMessage(QtCriticalMsg, "Failed to load Img");
    }
    QFETCH(QSize, stored);
    QCOMPARE(parser.readData(obj), loads ? 0 : 603);
    QCOMPARE(parser.outerSize(), loads ? QSizeF(stored) : QSizeF(0, 0));
}

void TstImgParser::copiesAreDeep()
{
    const QString grey = write(flatGrey(3, 3, 100), "grey3.png");
    auto *original = new ImgParser(0);
    QVERIFY(original->loadFile(grey));
    // The copies are made before the original is deleted and read after it, so pixels still shared
    // through a bare pointer would show.
    const ImgParser copy(*original);
    ImgParser assigned(1);
    assigned = *original;
    // Self-assignment must not free the pixels it is about to copy.
    assigned = assigned;
    delete original;
    QCOMPARE(burnRows(copy), (QStringList{"XX.", "X.X", "XXX"}));
    QCOMPARE(burnRows(assigned), burnRows(copy));

    // The copy takes over the reduction method: mean threshold here.
    const ImgParser meanEmpty(1);
    ImgParser meanCopy(meanEmpty);
    QCOMPARE(meanCopy.outerSize(), QSizeF(0, 0));
    QVERIFY(meanCopy.loadFile(grey));
    QCOMPARE(burnRows(meanCopy), (QStringList{"...", "...", "..."}));
}

void TstImgParser::interfaceAnswers()
{
    ImgParser parser(0);
    ParserCore &core = parser;
    QCOMPARE(core.parserType(), 1);
    QCOMPARE(core.dpi(), 90.0);
    QCOMPARE(core.getStartPoint(), QPointF(0, 0));
    QCOMPARE(core.colorMap(), QList<QColor>{QColor(Qt::black)});
    QCOMPARE(core.outerSize(), QSizeF(0, 0));
}

void TstImgParser::canvasDocument()
{
    ImgParser parser(1);
    QVERIFY(parser.loadFile(write(pictureOf({"X.X", "..."}), "doc.png")));
    const QByteArray bytes = parser.toByte();
    QVERIFY(bytes.startsWith("<svg"));

    QDomDocument document;
    QVERIFY(document.setContent(bytes));
    const QDomElement svg = document.documentElement();
    QCOMPARE(svg.tagName(), QString("svg"));
    // The counts are exact, so an added attribute or element breaks this test even if the document
    // still draws.
    QCOMPARE(svg.attributes().count(), 1);
    QCOMPARE(svg.attribute("viewBox"), QString("0 0 3 2"));
    QCOMPARE(svg.childNodes().count(), 1);
    const QDomElement image = svg.firstChildElement();
    QCOMPARE(image.tagName(), QString("image"));
    QCOMPARE(image.attributes().count(), 5);
    QCOMPARE(image.attribute("x"), QString("0"));
    QCOMPARE(image.attribute("y"), QString("0"));
    QCOMPARE(image.attribute("width"), QString("3"));
    QCOMPARE(image.attribute("height"), QString("2"));
    const QString prefix = "data:image/png;base64,";
    const QString href = image.attribute("xlink:href");
    QVERIFY(href.startsWith(prefix));
    QImage png;
    QVERIFY(png.loadFromData(QByteArray::fromBase64(href.mid(prefix.size()).toLatin1()), "PNG"));
    QCOMPARE(png.size(), QSize(3, 2));
    // The mean of two black and four white pixels is 170, so the reduced picture equals the one
    // drawn.
    QCOMPARE(png.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(png.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(png.pixel(2, 1), qRgb(255, 255, 255));
}

void TstImgParser::canvasDocumentRenders()
{
    ImgParser parser(1);
    QVERIFY(parser.loadFile(write(pictureOf({"X.X", "..."}), "render.png")));
    QSvgRenderer renderer(parser.toByte());
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(3, 2));

    // Ten canvas pixels for each picture pixel, so picture pixel (x, y) has its middle at (10x +
    // 5, 10y + 5).
    QImage canvas(30, 20, QImage::Format_ARGB32);
    // A transparent canvas has grey 0 and would pass as dark, so it takes the light checks and the
    // alpha check to show that the picture was painted.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    renderer.render(&painter);
    painter.end();
    // Smooth scaling blurs the edges; the middle of each pixel keeps its side.
    const auto dark = [&canvas](int x, int y) { return qGray(canvas.pixel(x, y)) < 64; };
    const auto light = [&canvas](int x, int y) { return qGray(canvas.pixel(x, y)) > 192; };
    QVERIFY(dark(5, 5));
    QVERIFY(light(15, 5));
    QVERIFY(dark(25, 5));
    QVERIFY(light(5, 15));
    QVERIFY(light(25, 15));
    QCOMPARE(qAlpha(canvas.pixel(15, 15)), 255);
}

namespace {

// The picture embedded in a canvas document, decoded as the renderer keeps it.
QImage embeddedPicture(const QByteArray &document)
{
    QDomDocument parsed;
    // A document that does not parse gives a null image, which fails the format check of the
    // caller.
    if (!parsed.setContent(document))
        return QImage();
    const QString href = parsed.documentElement().firstChildElement().attribute("xlink:href");
    QImage image;
    // The format is left as decoded, since the test tells the grey and colour pictures apart by
    // it.
    image.loadFromData(QByteArray::fromBase64(href.section(',', 1).toLatin1()), "PNG");
    return image;
}

QImage rendered(const QByteArray &document, const QSize &size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QSvgRenderer renderer(document);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    return canvas;
}

} // namespace

void TstImgParser::canvasDocumentDrawsAsStored_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("at its size") << QSize(5, 3);
    QTest::newRow("enlarged 4 times") << QSize(20, 12);
    QTest::newRow("enlarged 2.6 times, unevenly") << QSize(13, 9);
    QTest::newRow("reduced") << QSize(3, 2);
}

// The canvas keeps the picture as grey levels, one byte a pixel, and draws
// exactly what the colour picture of the project file would draw: stored
// grey levels too, at any scale.
void TstImgParser::canvasDocumentDrawsAsStored()
{
    QFETCH(QSize, size);
    // Levels 1 and 254 are next to burn and leave; a reduction or rounding on the way would alter
    // them.
    const QImage stored = pictureOf({"XabX.", "c.Xd.", "XXeab"}, {{'a', qRgb(1, 1, 1)},
                                                              {'b', qRgb(100, 100, 100)},
                                                              {'c', qRgb(128, 128, 128)},
                                                              {'d', qRgb(200, 200, 200)},
                                                              {'e', qRgb(254, 254, 254)}});
    // The picture goes in through readData() because loadFile() would reduce the greys to burn and
    // leave.
    ImgParser parser(0);
    QCOMPARE(parser.readData(QJsonObject{{"ImageData", pngData(stored)}}), 0);
    const QByteArray document = parser.toByte();

    const QImage kept = embeddedPicture(document);
    QCOMPARE(kept.format(), QImage::Format_Grayscale8);
    QCOMPARE(kept.size(), stored.size());
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x)
            QCOMPARE(kept.pixel(x, y), stored.pixel(x, y));
    }

    // The same document with the project file's picture in it.
    QJsonObject obj;
    parser.writeDown(obj);
    QByteArray asStored = document;
    // Seven is the length of the marker with its comma; the data ends at the closing quote of the
    // attribute.
    const QByteArray greyData = document.mid(document.indexOf("base64,") + 7).split('"').first();
    asStored.replace(greyData, obj.value("ImageData").toString().toLatin1());
    // If the replacement found nothing, both documents would be the same and the last comparison
    // would prove nothing.
    QVERIFY(asStored != document);
    QCOMPARE(embeddedPicture(asStored).format(), QImage::Format_ARGB32);
    QCOMPARE(rendered(document, size), rendered(asStored, size));
}

QTEST_MAIN(TstImgParser)
#include "tst_imgParser.moc"
