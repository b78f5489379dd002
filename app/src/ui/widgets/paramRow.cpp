/*
 * Ties the cells of one parameter row to its ParamData. The constructor fills the cells from the
 * data and only then connects their change signals; after that, an edit in a cell runs changed(),
 * which writes the whole row back and marks the project modified. In the other direction,
 * updateParam() shows data changed elsewhere with those signals blocked. Cells hold values within
 * their ranges, so out-of-range data looks clamped on screen and stays as it is until the next
 * edit.
 */
#include "ui/widgets/paramRow.h"

#include "common/dataManager.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>

namespace {

const char speedBoxStyle[] =
    "QSpinBox\n{\nbackground-color: transparent;\nborder: 1px solid transparent;\n}\n"
    "QSpinBox::up-arrow\n{\nimage: url(:/uiIcon/src/ui/resource/icon/up_arrow.png);\nwidth:7px; height:7px;\n\n}\n"
    "QSpinBox::down-arrow\n{\nimage: url(:/uiIcon/src/ui/resource/icon/down_arrow.png);\n}\n"
    "QSpinBox::down-arrow:disabled\n{\nimage: url(:/uiIcon/src/ui/resource/icon/down_arrow_disabled.png);\n}\n"
    "QSpinBox::up-arrow:disabled\n{\nimage: url(:/uiIcon/src/ui/resource/icon/up_arrow_disabled.png);\n}";

// The same translated text serves to add the entry and to find it again in setType(), so both must
// come from here.
QString engraveText()
{
    return QCoreApplication::translate("QComboBox", "Engrave");
}

QString cutText()
{
    return QCoreApplication::translate("QComboBox", "Cut");
}

QLineEdit *numberEdit(int top, int value, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new ParamRow::rangeValidator(top, edit));
    // Clamped here because the validator restrains typing, not setText().
    edit->setText(QString::number(std::clamp(value, 0, top)));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    return edit;
}

// An empty cell counts as 0; a number a project file brought in beyond the
// range is written back as the nearest bound.
short numberOf(const QLineEdit *edit, int top)
{
    return static_cast<short>(std::clamp(edit->text().toInt(), 0, top));
}

}

// Qt's boxes take the focus from the wheel too (Qt::WheelFocus) and step at
// once. Without it, an unfocused box ignores the wheel, which then goes on to
// the widgets around it, up to the panel list's scroll area.
ParamRow::comboBox::comboBox(bool isRaster, QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    addItem(engraveText());
    if (!isRaster)
        addItem(cutText());
}

void ParamRow::comboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void ParamRow::comboBox::setType(PARAM_USE_TYPE type)
{
    // A raster box has no cut entry, so findText() gives -1 for it and the selection stays, which
    // in a new box is the engrave entry.
    const int index = findText(type == PARAM_USE_CUT ? cutText() : engraveText());
    if (index >= 0)
        setCurrentIndex(index);
}

PARAM_USE_TYPE ParamRow::comboBox::currentType() const
{
    // Anything but the cut text reads as engrave, so a raster box can only report engrave.
    return currentText() == cutText() ? PARAM_USE_CUT : PARAM_USE_ENGRAVE;
}

ParamRow::spinBox::spinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ParamRow::spinBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore();
}

ParamRow::lineColor::lineColor(QWidget *parent)
    : QWidget(parent)
{
}

void ParamRow::lineColor::setColor(QColor color)
{
    // name() gives #rrggbb, so the swatch does not show a colour's transparency.
    setStyleSheet(QStringLiteral("margin-left:50%; margin-right:50%; background-color:") + color.name());
}

// A plain QWidget subclass draws no style-sheet background of its own.
void ParamRow::lineColor::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

ParamRow::rangeValidator::rangeValidator(int top, QObject *parent)
    : QValidator(parent)
    , top(top)
{
}

QValidator::State ParamRow::rangeValidator::validate(QString &input, int &) const
{
    // Intermediate lets the user clear the cell before typing a new number.
    if (input.isEmpty())
        return Intermediate;
    // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
    // overflow.
    if (input.size() > 9)
        return Invalid;
    for (const QChar c : input) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    }
    // A number above the top is refused at the keystroke: with a top of 100, a 5 typed after 10
    // would make 105 and is not taken.
    return input.toInt() <= top ? Acceptable : Invalid;
}

// The cells are children of cellParent, not of this row, and data is kept as a plain pointer, so
// the data must stay alive as long as the row uses it.
ParamRow::ParamRow(bool isRaster, ParamData *data, QObject *parent, QWidget *cellParent)
    : QObject(parent)
    , data(data)
{
    colorSwatch = new lineColor(cellParent);
    colorSwatch->setColor(data->color);
    // CustomTableWidget recognises a swatch by this name when a drag starts and when it is
    // dropped; under another name, rows could no longer be dragged.
    colorSwatch->setObjectName(QStringLiteral("PathColor"));
    colorSwatch->setCursor(Qt::PointingHandCursor);

    speedBox = new spinBox(cellParent);
    speedBox->setStyleSheet(QLatin1String(speedBoxStyle));
    speedBox->setSingleStep(50);
    // The range comes before the value: with a spin box's default range of 0 to 99, a speed of 500
    // would be cut to 99.
    speedBox->setRange(minSpeed, maxSpeed);
    speedBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speedBox->setFrame(false);
    speedBox->setValue(data->speed);
    // Connected after the value is set, since changed() reads all the cells and the later ones do
    // not exist yet. Filling a row also must not mark the project modified.
    connect(speedBox, SIGNAL(valueChanged(int)), this, SLOT(changed()));

    powerEdit = numberEdit(maxPower, data->laserPower, cellParent);
    connect(powerEdit, SIGNAL(textChanged(QString)), this, SLOT(changed()));

    useTypeBox = new comboBox(isRaster, cellParent);
    useTypeBox->setType(data->useType);
    useTypeBox->setFrame(false);
    connect(useTypeBox, SIGNAL(currentIndexChanged(int)), this, SLOT(changed()));

    timesEdit = numberEdit(maxTimes, data->processTimes, cellParent);
    connect(timesEdit, SIGNAL(textChanged(QString)), this, SLOT(changed()));
}

// The column numbers are the cells' order from left to right; a column outside 0 to 4 gives null,
// which the caller must expect.
QWidget *ParamRow::getWidget(short column) const
{
    switch (column) {
    case 0:
        return colorSwatch;
    case 1:
        return useTypeBox;
    case 2:
        return speedBox;
    case 3:
        return powerEdit;
    case 4:
        return timesEdit;
    default:
        return nullptr;
    }
}

int ParamRow::setBackParam()
{
    // The box's value, not its text: a half-typed speed below the range is
    // not a speed.
    data->speed = static_cast<short>(speedBox->value());
    data->laserPower = numberOf(powerEdit, maxPower);
    data->processTimes = numberOf(timesEdit, maxTimes);
    // A raster row whose data says cut shows engrave, and an edit of any of its cells stores
    // engrave here.
    data->useType = useTypeBox->currentType();
    return 0;
}

bool ParamRow::Shown::operator==(const Shown &other) const
{
    return speed == other.speed && laserPower == other.laserPower && processTimes == other.processTimes
           && useType == other.useType;
}

// Works out what a row would show for the data without building its cells. It must follow the same
// limits as the cells and show(): for a raster row, data set to cut comes out as engrave.
ParamRow::Shown ParamRow::shownFor(const ParamData &data, bool isRaster)
{
    return {std::clamp<int>(data.speed, minSpeed, maxSpeed), std::clamp<int>(data.laserPower, 0, maxPower),
            std::clamp<int>(data.processTimes, 0, maxTimes),
            !isRaster && data.useType == PARAM_USE_CUT ? PARAM_USE_CUT : PARAM_USE_ENGRAVE};
}

void ParamRow::updateParam()
{
    // Only a visible change counts: when the data goes from one value above the top to another,
    // the cell stays at the bound and the project is not marked by this call.
    if (show({data->speed, data->laserPower, data->processTimes, data->useType}))
        DataManager::getInstance()->modified();
}

// The change signals are blocked: writing back the first new value would
// otherwise store the old values of the other cells over new ones.
bool ParamRow::show(const Shown &values)
{
    bool changedShown = false;
    {
        const QSignalBlocker blockSpeed(speedBox);
        const int speed = speedBox->value();
        speedBox->setValue(values.speed);
        // Compared after setting, because the box clamps the value it is given.
        changedShown |= speedBox->value() != speed;
    }
    auto showNumber = [&changedShown](QLineEdit *edit, int value, int top) {
        const QSignalBlocker block(edit);
        const QString text = QString::number(std::clamp(value, 0, top));
        // Equal text is left alone, since setText() would move the cursor and drop the cell's undo
        // history.
        if (edit->text() != text) {
            edit->setText(text);
            changedShown = true;
        }
    };
    showNumber(powerEdit, values.laserPower, maxPower);
    showNumber(timesEdit, values.processTimes, maxTimes);
    {
        const QSignalBlocker blockType(useTypeBox);
        const int index = useTypeBox->currentIndex();
        useTypeBox->setType(values.useType);
        // Stays equal when setType() finds no entry, as with cut in a raster row.
        changedShown |= useTypeBox->currentIndex() != index;
    }
    return changedShown;
}

// The data is written first, so that whoever reacts to modified() finds the new values.
void ParamRow::changed()
{
    setBackParam();
    DataManager::getInstance()->modified();
}
