/*
 * Builds a project item from an image file or from another item, places its frame on the canvas
 * and keeps its G-code up to date. Setup chooses a parser, wraps it in a picture and a frame
 * through makeFrame, then fills params with fresh rows or with copies of the other item's rows.
 * The placement and copy methods all work on frame->curRect and do nothing until a setup has made
 * the frame. transformToGcode snapshots what the parser reads and runs it again only when that
 * differs from the snapshot behind the present text.
 */
#include "graphics/itemInfo.h"

#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/storedItemLimits.h"
#include "graphics/vectorImageItem.h"
#include "graphics/workAreaCheck.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QtDebug>

#include <cstring>
#include <memory>
#include <utility>

// createFrame lowers a file's suffix before it looks here, so an upper-case entry would never
// match.
const QStringList RasterSuffixList = {QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                      QStringLiteral("bmp"),  QStringLiteral("png"),
                                      QStringLiteral("gif"),  QStringLiteral("tiff"),
                                      QStringLiteral("tif")};
const QStringList VectorSuffixList = {QStringLiteral("svg"), QStringLiteral("dxf")};

ItemInfo::ItemInfo() = default;

ItemInfo::~ItemInfo()
{
    qDeleteAll(params);
}

QString ItemInfo::formalName() const
{
    return name + QLatin1Char('.') + suffix;
}

EN_LOAD_STATE ItemInfo::setup(const QString &path, const ParamData &defaultRow)
{
    filePath = path;
    // The last dot parts name from suffix and the dots before it are dropped: "/tmp/a.b.svg" gives
    // name "ab" and suffix "svg". Without a dot the suffix keeps the value it had.
    const QStringList parts = path.split(QLatin1Char('/')).last().split(QLatin1Char('.'));
    if (parts.size() > 1) {
        suffix = parts.last();
        name = parts.mid(0, parts.size() - 1).join(QString());
    } else {
        name = parts.first();
    }
    // A negative index marks an item that is no copy; setCheckedCopied then renames it without
    // moving it.
    copyIndex = -1;
    EN_LOAD_STATE result = createFrame(path);
    if (result == LOAD_STATE_SUCCESS && !createParam(defaultRow))
        result = LOAD_STATE_LOAD_FAILED;
    // After a failure only the name is emptied; filePath and suffix stay as set above.
    if (result != LOAD_STATE_SUCCESS)
        name.clear();
    return result;
}

EN_LOAD_STATE ItemInfo::setup(const ItemInfo &other)
{
    filePath = other.filePath;
    suffix = other.suffix;
    name = other.name;
    copyIndex = 1;
    const EN_LOAD_STATE result = createFrame(other.parser);
    // On failure no frame was made, so this return must come before the lines that dereference it.
    if (result != LOAD_STATE_SUCCESS)
        return result;
    // makeFrame has put the new frame at the parser's start point; the other item's rectangle and
    // angle replace that, so the copy begins exactly over its source.
    if (other.frame) {
        frame->curRect = other.frame->curRect;
        frame->angle = other.frame->angle;
    }
    frame->setAnchorCenter();
    frame->updateScale();
    // Rows are copied by value because each item deletes its own in the destructor; shared
    // pointers would be deleted twice.
    for (const ParamData *row : other.params)
        params.append(new ParamData(*row));
    return LOAD_STATE_SUCCESS;
}

EN_LOAD_STATE ItemInfo::createFrame(QString path)
{
    const QString type = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // Without a dot lastIndexOf gives -1 and type becomes the whole path, so a file named just
    // "png" would pass as a raster image but for this test.
    const bool hasDot = path.contains(QLatin1Char('.'));
    if (hasDot && RasterSuffixList.contains(type)) {
        parser = new ImgParser(SysParam::getInstance()->getRasterDealType());
    } else if (hasDot && VectorSuffixList.contains(type)) {
        parser = new SvgParser();
    } else {
        qInfo() << QStringLiteral("Unsupported image type.");
        return LOAD_STATE_UNSUPPORTED;
    }
    // A failed load leaves parser set and frame null, which is why later methods test the frame.
    if (!parser->loadFile(path)) {
        qWarning() << QStringLiteral("Fail to load image %1.").arg(path);
        return LOAD_STATE_LOAD_FAILED;
    }
    makeFrame();
    return LOAD_STATE_SUCCESS;
}

EN_LOAD_STATE ItemInfo::createFrame(ParserCore *source)
{
    // The copy gets a parser of its own, of the same kind as the source. A null source fails both
    // casts and ends as unsupported.
    if (auto *vector = dynamic_cast<SvgParser *>(source))
        parser = new SvgParser(*vector);
    else if (auto *raster = dynamic_cast<ImgParser *>(source))
        parser = new ImgParser(*raster);
    else
        return LOAD_STATE_UNSUPPORTED;
    makeFrame();
    return LOAD_STATE_SUCCESS;
}

void ItemInfo::makeFrame()
{
    // Should memory run out on the way, nothing of the frame or its picture
    // stays behind: the picture is the frame's from the moment it is its
    // child, the frame the item's once it is whole.
    std::unique_ptr<VectorImageItem> picture(new VectorImageItem(parser));
    std::unique_ptr<GraphicsFlexibleFrame> made(new GraphicsFlexibleFrame());
    try {
        made->setCenteredItem(picture.get());
    } catch (...) {
        // Once parented, the picture is deleted by the frame's destructor, and made is destroyed
        // before picture. Keeping it here as well would delete it twice.
        if (picture->parentItem() == made.get())
            picture.release();
        throw;
    }
    picture.release();
    frame = made.release();
    frame->itemInfo = this;
    frame->curRect.moveTopLeft(parser->getStartPoint());
    if (parser->parserType() == 1)
        frame->hideRotateGrip();
}

bool ItemInfo::createParam(const ParamData &defaultRow)
{
    const QList<QColor> colours = parser->colorMap();
    // A project item holds no more rows than this: an item of more would be
    // saved into a project that does not open again.
    if (colours.size() > StoredItemLimits::MaxParamRows) {
        qCritical() << QStringLiteral("There are too many parameter rows.");
        return false;
    }
    for (const QColor &colour : colours) {
        // Each row starts as a copy of defaultRow and differs from it in colour only. Rows are
        // appended, so those already in params stay.
        auto *row = new ParamData(defaultRow);
        row->color = colour;
        params.append(row);
    }
    return true;
}

void ItemInfo::setPosX(double x)
{
    if (frame)
        frame->curRect.moveLeft(x);
}

void ItemInfo::setPosY(double y)
{
    if (frame)
        frame->curRect.moveTop(y);
}

void ItemInfo::setItemToScene(QGraphicsScene *scene)
{
    // Returning here leaves placedAsStored set, so the allowance for stored geometry waits for a
    // call that has both a scene and a frame.
    if (!scene || !frame)
        return;
    const QRectF area = scene->sceneRect();
    const double W = area.width();
    const double H = area.height();
    QRectF &rect = frame->curRect;
    // A frame read from a project was saved where the work-area check let
    // it stand, slack beyond the edges included: moved now, the reopened job
    // would burn elsewhere than the saved one.
    const bool stored = std::exchange(placedAsStored, false);
    const QRectF shape = frame->placedShape();
    const bool kept = area.contains(shape) || (stored && WorkAreaCheck::acceptedArea(area).contains(shape));
    if (!kept) {
        // Shrinking comes before moving, so that W - width and H - height below are not negative.
        // With a 400 by 300 area, an 800 by 300 frame gets the factor min(0.5, 1) = 0.5 and
        // becomes 400 by 150, its proportions kept.
        if (rect.width() > W || rect.height() > H) {
            const double factor = std::min(W / rect.width(), H / rect.height());
            rect.setSize(QSizeF(rect.width() * factor, rect.height() * factor));
        }
        if (rect.x() < 0)
            rect.moveLeft(0);
        if (rect.y() < 0)
            rect.moveTop(0);
        if (rect.x() + rect.width() > W)
            rect.moveLeft(W - rect.width());
        if (rect.y() + rect.height() > H)
            rect.moveTop(H - rect.height());
    }
    if (frame->type() != GraphicsFlexibleFrame::Type)
        return;
    frame->setToScene(scene);
    // The paint that shows the item comes after the rest of the import
    // (panels, the estimate's job text); its pixels are rendered meanwhile.
    if (frame->centredItem && frame->centredItem->type() == VectorImageItem::Type)
        static_cast<VectorImageItem *>(frame->centredItem)->prepareFirstPaint();
}

bool ItemInfo::inWorkArea(QRectF area) const
{
    // Unlike setItemToScene, this allows no slack beyond the edges, even for a frame read from a
    // project.
    return frame && area.contains(frame->placedShape());
}

void ItemInfo::removeItemFromScene(QGraphicsScene *scene)
{
    if (scene && frame && frame->type() == GraphicsFlexibleFrame::Type)
        frame->removeFromScene(scene);
}

void ItemInfo::switchParam(int from, int to)
{
    if (from < 0 || to < 0 || from >= params.size() || to >= params.size())
        return;
    // This is a move, not a swap: rows A, B, C with from 0 and to 2 become B, C, A. The order
    // counts as a G-code input, so the next transformToGcode writes the text anew.
    params.move(from, to);
}

void ItemInfo::setCheckedCopied(QString newName, int n)
{
    name = newName;
    if (copyIndex < 0)
        return;
    copyIndex = n;
    // The shift is added to the present position, so repeated calls add up: n = 2 moves the frame
    // by 20 both ways each time.
    if (frame)
        frame->curRect.translate(10.0 * n, 10.0 * n);
}

void ItemInfo::setCopiedPos(int n)
{
    if (frame)
        frame->curRect.translate(10.0 * n, 10.0 * n);
}

namespace {

// Exactly the same number: -0.0 and 0.0 may print differently.
bool sameBits(double a, double b)
{
    // Comparing bytes also makes a NaN equal to an identical NaN, which == would not.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// QColor's operator== is fuzzy for HSL colours; here the stored components
// of the colour's own spec are compared.
bool sameColour(const QColor &a, const QColor &b)
{
    // The same red held as RGB and as HSV counts as different; that costs a needless rewrite but
    // never keeps stale text.
    if (a.spec() != b.spec())
        return false;
    // Zeroed, so the fifth slot compares equal for the specs that fill only four.
    qreal pa[5] = {};
    qreal pb[5] = {};
    switch (a.spec()) {
    case QColor::Hsv:
        a.getHsvF(&pa[0], &pa[1], &pa[2], &pa[3]);
        b.getHsvF(&pb[0], &pb[1], &pb[2], &pb[3]);
        break;
    case QColor::Hsl:
        a.getHslF(&pa[0], &pa[1], &pa[2], &pa[3]);
        b.getHslF(&pb[0], &pb[1], &pb[2], &pb[3]);
        break;
    case QColor::Cmyk:
        a.getCmykF(&pa[0], &pa[1], &pa[2], &pa[3], &pa[4]);
        b.getCmykF(&pb[0], &pb[1], &pb[2], &pb[3], &pb[4]);
        break;
    case QColor::ExtendedRgb:
        a.getRgbF(&pa[0], &pa[1], &pa[2], &pa[3]);
        b.getRgbF(&pb[0], &pb[1], &pb[2], &pb[3]);
        break;
    // Plain RGB is stored in 16-bit components, which rgba64 returns without rounding.
    default:
        return a.rgba64() == b.rgba64();
    }
    for (int i = 0; i < 5; ++i) {
        if (!sameBits(pa[i], pb[i]))
            return false;
    }
    return true;
}

bool sameRow(const ParamData &a, const ParamData &b)
{
    // A further field of ParamData that the parser's toGcode reads has to be compared here too, or
    // changing it would leave the old text in place.
    return sameColour(a.color, b.color) && a.speed == b.speed && a.laserPower == b.laserPower
        && a.useType == b.useType && a.processTimes == b.processTimes;
}

} // namespace

// Needs a parser and a frame; transformToGcode checks both before it calls.
bool ItemInfo::takeGcodeInputs(GcodeInputs *inputs) const
{
    inputs->parserStamp = parser->contentStamp();
    inputs->settingsRevision = SysParam::getInstance()->getRevision();
    inputs->transform = {frame->transformParam0(), frame->transformParam1(),
                         frame->transformParam2(), frame->transformParam3(),
                         frame->transformParam4(), frame->transformParam5()};
    inputs->rows.clear();
    inputs->rows.reserve(size_t(params.size()));
    for (const ParamData *row : params) {
        // The transform is already filled by now, and transformToGcode passes it to the parser
        // even when this returns false.
        if (!row)
            return false;
        inputs->rows.push_back(*row);
    }
    return true;
}

bool ItemInfo::sameGcodeInputs(const GcodeInputs &a, const GcodeInputs &b)
{
    if (a.parserStamp != b.parserStamp || a.settingsRevision != b.settingsRevision
        || a.rows.size() != b.rows.size())
        return false;
    for (size_t i = 0; i < a.transform.size(); ++i) {
        if (!sameBits(a.transform[i], b.transform[i]))
            return false;
    }
    // Rows are compared by position; the equal sizes checked above keep the index within both
    // lists.
    for (size_t i = 0; i < a.rows.size(); ++i) {
        if (!sameRow(a.rows[i], b.rows[i]))
            return false;
    }
    return true;
}

void ItemInfo::transformToGcode()
{
    if (!parser || !frame)
        return;
    // Asked for at every change of the job, while mostly one item of many has
    // changed: an item whose inputs are all as before keeps its text.
    GcodeInputs inputs;
    const bool complete = takeGcodeInputs(&inputs);
    if (complete && writtenGcodeValid && sameGcodeInputs(inputs, writtenGcodeInputs))
        return;
    // The old lines go first, unless a job still being read holds them: a
    // picture's lines run to megabytes, and the new ones take their memory.
    writtenGcodeValid = false;
    gcode = QStringList();
    gcode = parser->toGcode(inputs.transform[0], inputs.transform[1], inputs.transform[2],
                            inputs.transform[3], inputs.transform[4], inputs.transform[5],
                            QList<ParamData *>(params));
    // Set only after toGcode has returned: had it thrown, the flag would still be false and the
    // next call would write the text again.
    writtenGcodeValid = complete;
    writtenGcodeInputs = std::move(inputs);
}

void ItemInfo::releaseGcode()
{
    // The flag must go with the lines, or transformToGcode would find unchanged inputs and return
    // with gcode still empty.
    writtenGcodeValid = false;
    gcode = QStringList();
}

bool ItemInfo::isRaster() const
{
    // Answers from the frame's hidden rotate grip, which makeFrame asks for when the parser's type
    // is 1, and not from the parser itself.
    return frame && frame->rotateGripHidden;
}

void ItemInfo::applyProcessRange(QRectF *range) const
{
    if (!range || !frame)
        return;
    const QRectF shape = frame->placedShape();
    // A null range contains nothing and, united with the shape, becomes the shape. Otherwise it
    // grows to hold both: 10 by 10 at (0, 0) with 10 by 10 at (20, 5) gives 30 by 15 at (0, 0).
    if (!range->contains(shape))
        *range = *range | shape;
}

bool ItemInfo::isSkipData() const
{
    // One row with a positive count is enough to keep the item in the job; an item without rows is
    // skipped.
    for (const ParamData *row : params) {
        if (row->processTimes > 0)
            return false;
    }
    return true;
}

QString ItemInfo::getLoadStateStr(EN_LOAD_STATE state)
{
    switch (state) {
    case LOAD_STATE_LOAD_FAILED:
    case LOAD_STATE_READ_FAILED:
        return QCoreApplication::translate("QObject", "load failed");
    case LOAD_STATE_UNSUPPORTED:
        return QCoreApplication::translate("QObject", "unsupported file");
    case LOAD_STATE_TOO_SMALL:
        return QCoreApplication::translate("QObject", "too small");
    // Success and LOAD_STATE_NONE end here too, so an empty string means there is nothing to
    // report.
    default:
        return QString();
    }
}
