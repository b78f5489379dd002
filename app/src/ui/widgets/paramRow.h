#pragma once

#include "transfer/paramData.h"

#include <QColor>
#include <QComboBox>
#include <QObject>
#include <QSpinBox>
#include <QValidator>
#include <QWidget>

class QLineEdit;
class QPaintEvent;
class QWheelEvent;

// The five cell widgets of one parameter-table row, bound to one ParamData:
// every edit is written back at once and marks the project modified.
class ParamRow : public QObject
{
    Q_OBJECT

public:
    // The boxes of a row take wheel steps only while they hold the keyboard
    // focus from a click or Tab; over any other box the wheel scrolls the
    // panel list, so a wheel turned to scroll never changes a row on its way.

    // The use-type cell; a raster item offers "Engrave" only.
    class comboBox : public QComboBox
    {
    public:
        explicit comboBox(bool isRaster, QWidget *parent = nullptr);
        void setType(PARAM_USE_TYPE type);
        PARAM_USE_TYPE currentType() const;

    protected:
        void wheelEvent(QWheelEvent *event) override;
    };

    // The head-speed cell.
    class spinBox : public QSpinBox
    {
    public:
        explicit spinBox(QWidget *parent = nullptr);

    protected:
        void wheelEvent(QWheelEvent *event) override;
    };

    // The colour cell; its object name "PathColor" marks it as a drag handle.
    class lineColor : public QWidget
    {
    public:
        explicit lineColor(QWidget *parent = nullptr);
        void setColor(QColor color);

    protected:
        void paintEvent(QPaintEvent *event) override;
    };

    // Accepts a text only while it is empty or a whole number within
    // [0, top]; an out-of-range number is refused outright rather than
    // let through as an intermediate state.
    class rangeValidator : public QValidator
    {
    public:
        rangeValidator(int top, QObject *parent);
        State validate(QString &input, int &pos) const override;

    private:
        int top;
    };

    // The cell widgets are made inside cellParent when one is given: the
    // table's viewport, where the table puts them anyway. Made elsewhere and
    // moved there, each would take its style a second time.
    ParamRow(bool isRaster, ParamData *data, QObject *parent = nullptr, QWidget *cellParent = nullptr);

    // The cell widget of a table column (0 colour, 1 use, 2 speed, 3 power,
    // 4 passes); null for any other column.
    QWidget *getWidget(short column) const;
    ParamData *getData() const { return data; }

    // What the cells of a row show: the values of a ParamData as the boxes
    // hold them (speed, power and passes within their ranges; a raster row
    // engraves).
    struct Shown
    {
        int speed;
        int laserPower;
        int processTimes;
        PARAM_USE_TYPE useType;
        bool operator==(const Shown &other) const;
        bool operator!=(const Shown &other) const { return !(*this == other); }
    };
    static Shown shownFor(const ParamData &data, bool isRaster);

    int setBackParam();
    void updateParam();
    // Shows the values without writing them back; true when a cell changed
    // what it shows.
    bool show(const Shown &values);

    static constexpr int minSpeed = ParamData::minSpeed;
    static constexpr int maxSpeed = ParamData::maxSpeed;
    static constexpr int maxPower = ParamData::maxLaserPower;
    static constexpr int maxTimes = ParamData::maxProcessTimes;

public slots:
    void changed();

private:
    QSpinBox *speedBox = nullptr;
    QLineEdit *powerEdit = nullptr;
    QLineEdit *timesEdit = nullptr;
    comboBox *useTypeBox = nullptr;
    lineColor *colorSwatch = nullptr;
    ParamData *data = nullptr;
};
