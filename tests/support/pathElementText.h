#pragma once

#include "transfer/svgPathEle.h"

#include <QList>
#include <QString>
#include <QStringList>

// A path element as exact text (17 significant digits), so that element lists
// compare with readable failures.
QString describe(const SvgPathEle &ele);
QStringList describe(const QList<SvgPathEle> &elements);
