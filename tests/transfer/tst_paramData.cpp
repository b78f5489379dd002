/*
 * Checks how a ParamData row is written to and read from a JSON object, and how it is copied. One
 * test fixes the stored key names and value types, and a table of JSON texts fixes what reading
 * does with missing, odd and out-of-range values. The round trip joins both directions: writeDown
 * fills an object, and readData loads it into a row that starts with different values. Qt Test
 * runs a test once for each row of the function with the same name plus _data.
 */
#include "transfer/paramData.h"

#include <QJsonDocument>
#include <QtTest>

class TstParamData : public QObject
{
    Q_OBJECT

private slots:
    void writeKeys();
    void readRow_data();
    void readRow();
    void roundTrip_data();
    void roundTrip();
    void copyFromPointer();
};

void TstParamData::writeKeys()
{
    const ParamData row(QColor(0x12, 0xab, 0xef), 3000, 80, PARAM_USE_CUT, 2);
    QJsonObject obj;
    row.writeDown(obj);

    // QJsonObject returns its keys sorted, so this list is alphabetical. ProccessTimes is the
    // stored spelling, and changing it would leave the pass count of existing data unread.
    QCOMPARE(obj.keys(), (QStringList{"Color", "LaserPower", "ProccessTimes", "Speed", "UseType"}));
    QVERIFY(obj.value("Speed").isDouble());
    QCOMPARE(obj.value("Speed").toInt(), 3000);
    QCOMPARE(obj.value("LaserPower").toInt(), 80);
    QCOMPARE(obj.value("ProccessTimes").toInt(), 2);
    // The colour is stored as lower-case #rrggbb text, which has no place for alpha.
    QCOMPARE(obj.value("Color").toString(), QString("#12abef"));
    QCOMPARE(obj.value("UseType").toInt(), 1);
}

void TstParamData::readRow_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("laserPower");
    QTest::addColumn<int>("processTimes");
    QTest::addColumn<int>("useType");
    QTest::addColumn<QString>("color");

    QTest::newRow("empty object") << QByteArray("{}") << 0 << 0 << 0 << 0 << QString();
    QTest::newRow("full row")
        << QByteArray(R"({"Speed":1200,"LaserPower":55,"ProccessTimes":3,"UseType":1,"Color":"#FF0000"})")
        << 1200 << 55 << 3 << 1 << QString("#ff0000");
    // Speed is cut toward zero, so 2999.9 gives 2999 and -2.7 gives -2. A pass count that isn't
    // whole is dropped instead: 2.5 gives 0, not 2.
    QTest::newRow("speed truncated") << QByteArray(R"({"Speed":2999.9})") << 2999 << 0 << 0 << 0
                                     << QString();
    QTest::newRow("negative speed truncated toward zero") << QByteArray(R"({"Speed":-2.7})") << -2
                                                          << 0 << 0 << 0 << QString();
    QTest::newRow("passes not whole") << QByteArray(R"({"ProccessTimes":2.5})") << 0 << 0 << 0 << 0
                                      << QString();
    QTest::newRow("speed as string") << QByteArray(R"({"Speed":"3000"})") << 0 << 0 << 0 << 0
                                     << QString();
    QTest::newRow("misspelt key not read") << QByteArray(R"({"ProcessTimes":4})") << 0 << 0 << 0
                                           << 0 << QString();
    QTest::newRow("colour name") << QByteArray(R"({"Color":"red"})") << 0 << 0 << 0 << 0
                                 << QString("#ff0000");
    // The fields are 16-bit, so values are clamped to -32768..32767 and don't wrap: a plain cast
    // would turn 100000 into -31072.
    QTest::newRow("speed beyond 16 bits clamped") << QByteArray(R"({"Speed":100000})") << 32767
                                                  << 0 << 0 << 0 << QString();
    QTest::newRow("power below 16 bits clamped") << QByteArray(R"({"LaserPower":-1e9})") << 0
                                                 << -32768 << 0 << 0 << QString();
    QTest::newRow("passes beyond 16 bits clamped") << QByteArray(R"({"ProccessTimes":70000})") << 0
                                                   << 0 << 32767 << 0 << QString();
    // 1e12 doesn't fit an int either, so the clamp has to happen before any narrowing to int.
    QTest::newRow("passes beyond int clamped") << QByteArray(R"({"ProccessTimes":1e12})") << 0 << 0
                                               << 32767 << 0 << QString();
}

void TstParamData::readRow()
{
    QFETCH(QByteArray, json);
    QFETCH(int, speed);
    QFETCH(int, laserPower);
    QFETCH(int, processTimes);
    QFETCH(int, useType);
    QFETCH(QString, color);

    // The row starts with a valid colour and nonzero numbers, so a key missing from the JSON shows
    // up as a reset field and not as a leftover.
    ParamData row(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
    row.readData(QJsonDocument::fromJson(json).object());
    QCOMPARE(int(row.speed), speed);
    QCOMPARE(int(row.laserPower), laserPower);
    QCOMPARE(int(row.processTimes), processTimes);
    QCOMPARE(int(row.useType), useType);
    // An invalid QColor reports its name as #000000, so a missing colour is checked with isValid;
    // comparing names couldn't tell it from black.
    if (color.isEmpty())
        QVERIFY(!row.color.isValid());
    else
        QCOMPARE(row.color.name(), color);
}

void TstParamData::roundTrip_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("readBack");

    QTest::newRow("opaque") << QColor(10, 20, 30) << QColor(10, 20, 30);
    // Alpha 128 is lost because only #rrggbb is written, so the colour read back has alpha 255.
    QTest::newRow("half transparent comes back opaque") << QColor(10, 20, 30, 128)
                                                        << QColor(10, 20, 30);
}

void TstParamData::roundTrip()
{
    QFETCH(QColor, color);
    QFETCH(QColor, readBack);

    const ParamData row(color, 2500, 42, PARAM_USE_CUT, 7);
    QJsonObject obj;
    row.writeDown(obj);
    // Each starting value differs from the one written, so a field that readData skipped would
    // fail its comparison.
    ParamData back(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
    back.readData(obj);
    QCOMPARE(back.speed, short(2500));
    QCOMPARE(back.laserPower, short(42));
    QCOMPARE(back.useType, PARAM_USE_CUT);
    QCOMPARE(back.processTimes, short(7));
    QCOMPARE(back.color, readBack);
}

void TstParamData::copyFromPointer()
{
    ParamData row(Qt::red, 1000, 30, PARAM_USE_CUT, 4);
    const ParamData copy(&row);
    QCOMPARE(copy.color, QColor(Qt::red));
    QCOMPARE(copy.speed, short(1000));
    QCOMPARE(copy.laserPower, short(30));
    QCOMPARE(copy.useType, PARAM_USE_CUT);
    QCOMPARE(copy.processTimes, short(4));
}

// A core application is enough here, because QColor works without a GUI application.
QTEST_GUILESS_MAIN(TstParamData)
#include "tst_paramData.moc"
