#include "graphics/itemInfo.h"

#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/vectorImageItem.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QtDebug>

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
    const QStringList parts = path.split(QLatin1Char('/')).last().split(QLatin1Char('.'));
    if (parts.size() > 1) {
        suffix = parts.last();
        name = parts.mid(0, parts.size() - 1).join(QString());
    } else {
        name = parts.first();
    }
    copyIndex = -1;
    const EN_LOAD_STATE result = createFrame(path);
    if (result != LOAD_STATE_SUCCESS) {
        name.clear();
        return result;
    }
    createParam(defaultRow);
    return result;
}

EN_LOAD_STATE ItemInfo::setup(const ItemInfo &other)
{
    filePath = other.filePath;
    suffix = other.suffix;
    name = other.name;
    copyIndex = 1;
    const EN_LOAD_STATE result = createFrame(other.parser);
    if (result != LOAD_STATE_SUCCESS)
        return result;
    if (other.frame) {
        frame->curRect = other.frame->curRect;
        frame->angle = other.frame->angle;
    }
    frame->setAnchorCenter();
    frame->updateScale();
    for (const ParamData *row : other.params)
        params.append(new ParamData(*row));
    return LOAD_STATE_SUCCESS;
}

EN_LOAD_STATE ItemInfo::createFrame(QString path)
{
    const QString type = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const bool hasDot = path.contains(QLatin1Char('.'));
    if (hasDot && RasterSuffixList.contains(type)) {
        parser = new ImgParser(SysParam::getInstance()->getRasterDealType());
    } else if (hasDot && VectorSuffixList.contains(type)) {
        parser = new SvgParser();
    } else {
        qInfo() << QStringLiteral("Unsupported image type.");
        return LOAD_STATE_UNSUPPORTED;
    }
    if (!parser->loadFile(path)) {
        qWarning() << QStringLiteral("Fail to load image %1.").arg(path);
        return LOAD_STATE_LOAD_FAILED;
    }
    makeFrame();
    return LOAD_STATE_SUCCESS;
}

EN_LOAD_STATE ItemInfo::createFrame(ParserCore *source)
{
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
    frame = new GraphicsFlexibleFrame(new VectorImageItem(parser));
    frame->itemInfo = this;
    frame->curRect.moveTopLeft(parser->getStartPoint());
    if (parser->parserType() == 1)
        frame->hideRotateGrip();
}

void ItemInfo::createParam(const ParamData &defaultRow)
{
    for (const QColor &colour : parser->colorMap()) {
        auto *row = new ParamData(defaultRow);
        row->color = colour;
        params.append(row);
    }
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
    if (!scene || !frame)
        return;
    const QRectF area = scene->sceneRect();
    const double W = area.width();
    const double H = area.height();
    QRectF &rect = frame->curRect;
    if (!area.contains(frame->placedShape())) {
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
    if (frame->type() == GraphicsFlexibleFrame::Type)
        frame->setToScene(scene);
}

bool ItemInfo::inWorkArea(QRectF area) const
{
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
    params.move(from, to);
}

void ItemInfo::setCheckedCopied(QString newName, int n)
{
    name = newName;
    if (copyIndex < 0)
        return;
    copyIndex = n;
    if (frame)
        frame->curRect.translate(10.0 * n, 10.0 * n);
}

void ItemInfo::setCopiedPos(int n)
{
    if (frame)
        frame->curRect.translate(10.0 * n, 10.0 * n);
}

void ItemInfo::transformToGcode()
{
    if (!parser || !frame)
        return;
    gcode = parser->toGcode(frame->transformParam0(), frame->transformParam1(),
                            frame->transformParam2(), frame->transformParam3(),
                            frame->transformParam4(), frame->transformParam5(),
                            QList<ParamData *>(params));
}

bool ItemInfo::isRaster() const
{
    return frame && frame->rotateGripHidden;
}

void ItemInfo::applyProcessRange(QRectF *range) const
{
    if (!range || !frame)
        return;
    const QRectF shape = frame->placedShape();
    if (!range->contains(shape))
        *range = *range | shape;
}

bool ItemInfo::isSkipData() const
{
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
    default:
        return QString();
    }
}
