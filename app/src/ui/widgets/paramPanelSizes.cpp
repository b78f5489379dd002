/*
 * Keeps one measured size per panel shape, shared by the whole program, and the list of panels
 * still waiting to be built. A built panel reports its size through measure(), which stores it and
 * makes the waiting panels of that shape lay out again.
 */
#include "ui/widgets/paramPanelSizes.h"

#include <QHash>
#include <QWidget>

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
    // The low bit is the raster flag, the row count sits above it: 3 rows give 7 for raster and 6
    // otherwise.
    return (quint64(quint32(rows)) << 1) | (isRaster ? 1 : 0);
}

QHash<quint64, Sizes> &measured()
{
    static QHash<quint64, Sizes> sizes;
    return sizes;
}

QHash<QWidget *, quint64> &unbuilt()
{
    static QHash<QWidget *, quint64> panels;
    return panels;
}

} // namespace

bool ParamPanelSizes::isKnown(int rows, bool isRaster)
{
    return measured().contains(shapeOf(rows, isRaster));
}

QSize ParamPanelSizes::hint(int rows, bool isRaster)
{
    // An unmeasured shape yields an invalid QSize (-1, -1); isKnown() tells beforehand.
    return measured().value(shapeOf(rows, isRaster)).hint;
}

QSize ParamPanelSizes::minimum(int rows, bool isRaster)
{
    return measured().value(shapeOf(rows, isRaster)).minimum;
}

void ParamPanelSizes::measure(const QWidget *panel, int rows, bool isRaster)
{
    const quint64 shape = shapeOf(rows, isRaster);
    const Sizes sizes{panel->sizeHint(), panel->minimumSizeHint()};
    const auto known = measured().constFind(shape);
    if (known != measured().constEnd() && known->hint == sizes.hint && known->minimum == sizes.minimum)
        return;
    // Stored before the panels are told, so that their new layout finds the new size.
    measured().insert(shape, sizes);
    for (auto it = unbuilt().constBegin(); it != unbuilt().constEnd(); ++it) {
        if (it.value() == shape)
            it.key()->updateGeometry();
    }
}

void ParamPanelSizes::addUnbuilt(QWidget *panel, int rows, bool isRaster)
{
    unbuilt().insert(panel, shapeOf(rows, isRaster));
}

// The map holds plain pointers, so a panel must be removed before it is destroyed.
void ParamPanelSizes::removeUnbuilt(QWidget *panel)
{
    unbuilt().remove(panel);
}
