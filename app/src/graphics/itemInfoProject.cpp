// The item object of a project file.
#include "graphics/itemInfo.h"

#include "common/sysParam.h"
#include "graphics/storedItemLimits.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"

#include <QJsonArray>
#include <QtDebug>

#include <new>

namespace {

// A position, size or angle the program cannot use refuses the item, as
// unreadable data does: a hand-edited 1e300 or a size of 0 would otherwise
// reach the canvas, the editor bar and the job.
bool usableGeometry(const QJsonObject &obj)
{
    using namespace StoredItemLimits;
    // A missing key or a value that is not a number reads as 0, so an object without Width is
    // refused just as one with a Width of 0 is.
    const auto number = [&obj](const char *key) { return obj.value(QLatin1String(key)).toDouble(0); };
    return isPosition(number("PosX")) && isPosition(number("PosY")) && isSize(number("Width"))
        && isSize(number("Height")) && isAngle(number("Rotation"));
}

} // namespace

// The keys are the file format: setup() and createFrame() look up the same spellings,
// "ImageExtention" and "DetailPAth" included, so a key changed on one side only is read back as
// missing.
void ItemInfo::writeDown(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("ImageName"), name);
    // Type 0 stands for no parser; createFrame() takes only 1 and 2, so an item written so is
    // refused when read.
    obj.insert(QStringLiteral("ImageType"), parser ? parser->parserType() : 0);
    obj.insert(QStringLiteral("ImageExtention"), suffix);
    QJsonObject data;
    if (parser)
        parser->writeDown(data);
    obj.insert(QStringLiteral("ImageData"), data);
    // Without a frame, position and size are written as zeros, which usableGeometry() turns down
    // on reading.
    const QRectF rect = frame ? frame->curRect : QRectF();
    obj.insert(QStringLiteral("PosX"), rect.x());
    obj.insert(QStringLiteral("PosY"), rect.y());
    obj.insert(QStringLiteral("Width"), rect.width());
    obj.insert(QStringLiteral("Height"), rect.height());
    obj.insert(QStringLiteral("Rotation"), frame ? frame->angle : 0.0);
    QJsonArray rows;
    for (const ParamData *row : params) {
        QJsonObject rowObject;
        row->writeDown(rowObject);
        rows.append(rowObject);
    }
    obj.insert(QStringLiteral("DetailPAth"), rows);
}

// A failure returns at once and undoes nothing: name, suffix and perhaps the parser and frame are
// already set, so the caller must not use the item unless it gets LOAD_STATE_SUCCESS.
EN_LOAD_STATE ItemInfo::setup(const QJsonObject &obj)
{
    name = obj.value(QStringLiteral("ImageName")).toString();
    suffix = obj.value(QStringLiteral("ImageExtention")).toString();
    filePath.clear();
    copyIndex = -1;
    // This comes before the geometry because the frame written to below is made in it, by
    // makeFrame().
    const EN_LOAD_STATE result = createFrame(QJsonObject(obj));
    if (result != LOAD_STATE_SUCCESS) {
        qCritical() << QStringLiteral("Failed to create frame");
        return result;
    }
    if (!usableGeometry(obj)) {
        qCritical() << QStringLiteral("The item's position, size or rotation is out of range.");
        return LOAD_STATE_READ_FAILED;
    }
    frame->curRect = QRectF(obj.value(QStringLiteral("PosX")).toDouble(),
                            obj.value(QStringLiteral("PosY")).toDouble(),
                            obj.value(QStringLiteral("Width")).toDouble(),
                            obj.value(QStringLiteral("Height")).toDouble());
    frame->angle = obj.value(QStringLiteral("Rotation")).toDouble();
    placedAsStored = true;
    // A missing or non-array value gives an empty array, so the item still loads, with no rows
    // added.
    const QJsonArray rows = obj.value(QStringLiteral("DetailPAth")).toArray();
    // The count is checked before the first row is allocated, so an oversized list adds none.
    if (rows.size() > StoredItemLimits::MaxParamRows) {
        qCritical() << QStringLiteral("There are too many parameter rows.");
        return LOAD_STATE_READ_FAILED;
    }
    for (const QJsonValue &value : rows) {
        // The row starts from fixed values, and readData() then works on top of them; an entry
        // that is not an object reaches it as an empty one.
        auto *row = new ParamData(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
        row->readData(value.toObject());
        // A hand-edited or older file may hold values the panel cannot show;
        // the job must send what the panel shows.
        row->keepInPanelRanges();
        params.append(row);
    }
    return LOAD_STATE_SUCCESS;
}

EN_LOAD_STATE ItemInfo::createFrame(QJsonObject obj)
{
    // Missing, text or fractional types, such as 1.5, become 0 and are refused below.
    const int type = obj.value(QStringLiteral("ImageType")).toInt(0);
    if (type == 1)
        parser = new ImgParser(SysParam::getInstance()->getRasterDealType());
    else if (type == 2)
        parser = new SvgParser();
    // Stored data may describe more than memory holds: running out is a
    // failed item, not the end of the program.
    try {
        const QJsonValue data = obj.value(QStringLiteral("ImageData"));
        // The type is tested first so that readData() is called only on a parser made just above;
        // any result but 0 is a failure.
        if ((type != 1 && type != 2) || parser->readData(data.toObject()) != 0) {
            qCritical() << QStringLiteral("Failed to read data.");
            return LOAD_STATE_READ_FAILED;
        }
        // Numbers are checked before makeFrame() works from the drawing.
        if (!StoredItemLimits::usableDrawingData(data, parser)) {
            qCritical() << QStringLiteral("The drawing holds a number out of range.");
            qCritical() << QStringLiteral("Failed to read data.");
            return LOAD_STATE_READ_FAILED;
        }
        makeFrame();
    } catch (const std::bad_alloc &) {
        qCritical() << QStringLiteral("Not enough memory to read the data.");
        qCritical() << QStringLiteral("Failed to read data.");
        return LOAD_STATE_READ_FAILED;
    }
    return LOAD_STATE_SUCCESS;
}
