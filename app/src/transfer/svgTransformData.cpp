/*
 * Saves the six coefficients under numbered keys and restores them; both arrays must list the
 * fields in the same order.
 */
#include "transfer/svgTransform.h"

namespace {

QString coefficientKey(int index)
{
    return QStringLiteral("Transform_%1").arg(index);
}

} // namespace

void SvgTransform::writeDown(QJsonObject &obj) const
{
    const double values[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i)
        obj.insert(coefficientKey(i), values[i]);
}

void SvgTransform::readData(const QJsonObject &obj)
{
    double *const fields[6] = {&a, &b, &c, &d, &e, &f};
    // A missing or non-numeric entry becomes 0, even for a and d.
    for (int i = 0; i < 6; ++i)
        *fields[i] = obj.value(coefficientKey(i)).toDouble(0);
}
