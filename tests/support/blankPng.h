#pragma once

#include <QByteArray>

// A one-bit PNG of the given size whose pixels are all black, made without
// holding the picture in memory: a picture of a billion pixels compresses to
// a few hundred kilobytes, as a hostile file would bring it.
QByteArray blankPng(int width, int height);

// A GIF of one black pixel on a logical screen of the given size: 35 bytes
// whatever the screen, which the GIF reader decodes whole.
QByteArray pixelGif(int screenWidth, int screenHeight);
