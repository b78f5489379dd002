#pragma once

#include <QString>

// What every target needs before its first input: an application object
// (image readers, serial ports and project items want one), the settings the
// readers consult, silent logging, and a scratch folder for readers that take
// a file path.
namespace FuzzSupport {

void initialise(int *argc, char ***argv);
QString scratchDir();

} // namespace FuzzSupport
