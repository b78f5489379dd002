#pragma once

#include <QString>

// Addresses fixed when the program is built (CMake cache variables).
namespace BuildSettings {
QString apiBaseAddress();
QString publicIpAddress();
// Host name only; the pages add their own paths.
QString webSiteHost();
QString forumHost();
}
