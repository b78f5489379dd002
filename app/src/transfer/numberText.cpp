#include "transfer/numberText.h"

#include <cmath>

double NumberText::toDouble(const QString &text, bool *ok)
{
    bool converted = false;
    double value = text.toDouble(&converted);
    if (converted && !std::isfinite(value))
        converted = false;
    if (!converted)
        value = 0.0;
    if (ok)
        *ok = converted;
    return value;
}

bool NumberText::isNumber(const QString &text)
{
    bool ok = false;
    toDouble(text, &ok);
    return ok;
}
