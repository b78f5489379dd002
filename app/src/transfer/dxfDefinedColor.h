#pragma once

#include <QColor>

// The AutoCAD Color Index palette, indexed by colour number 0 to 255.
// Filled by static initialisation and only read afterwards.
namespace DXF_DEFINED_COLOR {
constexpr int Count = 256;
extern const QColor IndexOf[Count];
}
