/*
 * Keeps one table of measured frame sizes, keyed by shape, that all blanks share: their size hints
 * read it, and measuring a built frame updates it and notifies the live blanks of that shape.
 */
#include "ui/widgets/paramTableBlank.h"

#include <QHash>
#include <QSet>

namespace {

struct Sizes
{
    QSize hint;
    QSize minimum;
};

// The use-type box of a raster row offers one entry less, which may change
// its width.
quint64 shapeOf(int rows, bool isRaster)
{
    // The raster flag takes the lowest bit, so two shapes never collide: 3 rows give 6, or 7 for
    // raster.
    return (quint64(quint32(rows)) << 1) | (isRaster ? 1 : 0);
}

QHash<quint64, Sizes> &measured()
{
    static QHash<quint64, Sizes> sizes;
    return sizes;
}

QSet<ParamTableBlank *> &blanks()
{
    static QSet<ParamTableBlank *> all;
    return all;
}

} // namespace

ParamTableBlank::ParamTableBlank(int rows, bool isRaster, QWidget *parent)
    : QWidget(parent)
    , shape(shapeOf(rows, isRaster))
{
    blanks().insert(this);
}

ParamTableBlank::~ParamTableBlank()
{
    // The set holds bare pointers; one left behind would have measure() touch a destroyed widget.
    blanks().remove(this);
}

QSize ParamTableBlank::sizeHint() const
{
    return measured().value(shape).hint;
}

QSize ParamTableBlank::minimumSizeHint() const
{
    return measured().value(shape).minimum;
}

bool ParamTableBlank::isKnown(int rows, bool isRaster)
{
    return measured().contains(shapeOf(rows, isRaster));
}

void ParamTableBlank::measure(const QWidget *frame, int rows, bool isRaster)
{
    const quint64 shape = shapeOf(rows, isRaster);
    const Sizes sizes{frame->sizeHint(), frame->minimumSizeHint()};
    const auto known = measured().constFind(shape);
    if (known != measured().constEnd() && known->hint == sizes.hint && known->minimum == sizes.minimum)
        return;
    // Stored before the blanks are notified, since their layouts then ask for the hints again.
    measured().insert(shape, sizes);
    for (ParamTableBlank *blank : qAsConst(blanks())) {
        if (blank->shape == shape)
            blank->updateGeometry();
    }
}
