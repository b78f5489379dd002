/*
 * Defines the single change count that the whole program shares.
 */
#include "graphics/canvasRevision.h"

quint64 CanvasRevision::count = 0;
