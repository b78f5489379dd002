#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class PseudoTerminal;
class SerialManager;

// Feeds one input from outside to one reader and then through what the
// program does with that reader's result. The fuzz targets and the tests of
// their findings run exactly these, so every input a fuzzer found is checked
// again by the normal sanitizer build.
namespace ReaderExercise {

// An SVG document loaded from dir, then its canvas text, its colour list and
// its G-code with one row per colour.
void svgDocument(const QByteArray &bytes, const QString &dir);
// Path data alone: read, bounded, flattened and written back as text.
void pathData(const QByteArray &bytes);
// A DXF drawing loaded from dir through its conversion, then as a drawing.
void dxfDrawing(const QByteArray &bytes, const QString &dir);
// A picture loaded from dir (format found from its content), then its canvas
// text and its raster G-code.
void picture(const QByteArray &bytes, const QString &dir);
// A job text through the processing-time estimate.
void gcodeEstimate(const QByteArray &bytes);
// A project file loaded from dir into a project store of its own, then
// written back as project data.
void projectFile(const QByteArray &bytes, const QString &dir);
// A browser-edition project imported from dir into a project store of its
// own, then written back as native project data.
void browserProject(const QByteArray &bytes, const QString &dir);
// A preset library file: the image library and the parameter library of
// every machine model, as lists, with every row's texts and icons.
void presetLibrary(const QByteArray &bytes);

// Firmware bytes through the exchange step of a link on a pseudo-terminal.
class FirmwareExchange
{
public:
    FirmwareExchange();
    ~FirmwareExchange();
    bool isValid() const;
    void run(const QByteArray &bytes);

private:
    std::unique_ptr<PseudoTerminal> terminal;
    std::unique_ptr<SerialManager> manager;
    qint64 clockMsecs = 1000000;
};

} // namespace ReaderExercise
