#pragma once

#include <QColor>
#include <QJsonObject>

enum PARAM_USE_TYPE : int {
    PARAM_USE_ENGRAVE = 0,
    PARAM_USE_CUT = 1,
};

// One processing-parameter row: the colour of the item it applies to, head
// speed, laser power in percent, use and number of passes (0: not processed).
class ParamData
{
public:
    // The argument order differs from the field order.
    ParamData(QColor color, short speed, short laserPower, PARAM_USE_TYPE useType,
              short processTimes);
    explicit ParamData(ParamData *other);
    ParamData(const ParamData &other) = default;
    ParamData &operator=(const ParamData &other) = default;

    // The ranges the parameter panel offers. Rows read from files are brought
    // into them, so that what the panel shows is what the job sends.
    static constexpr short minSpeed = 50;
    static constexpr short maxSpeed = 8000;
    static constexpr short maxLaserPower = 100;
    static constexpr short maxProcessTimes = 30;

    // Overwrites all five fields; missing or mistyped keys read as 0.
    void readData(const QJsonObject &obj);
    void writeDown(QJsonObject &obj) const;
    // Clamps speed, power and passes into the ranges above.
    void keepInPanelRanges();

    short speed = 0;
    short laserPower = 0;
    QColor color;
    PARAM_USE_TYPE useType = PARAM_USE_ENGRAVE;
    short processTimes = 0;
};
