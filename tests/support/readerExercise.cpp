#include "support/readerExercise.h"

#include "support/pseudoTerminal.h"

#include "common/dataManager.h"
#include "machine/machineLinkOptions.h"
#include "presets/libraryListModel.h"
#include "presets/materialListModel.h"
#include "machine/serialManager.h"
#include "transfer/imgParser.h"
#include "transfer/paramData.h"
#include "transfer/processTime.h"
#include "transfer/svgParser.h"
#include "transfer/svgPath.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <vector>

namespace {

QString writeInput(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// The drawing-wide bounds of the toolpath work, smaller than the program's
// own so that one input stays within the fuzzers' two seconds even with the
// sanitizers: still more than a full work area at the finest pitch.
constexpr double HatchRows = 20000;
constexpr double DashPieces = 20000;
constexpr qint64 FlatPoints = 200000;

// What the program does with a loaded drawing: its canvas text, colour list
// and the G-code for one row per colour (as toGcode makes it).
void drawingThroughProgram(SvgParser &parser)
{
    parser.toByte();
    parser.getStartPoint();
    parser.outerSize();
    std::vector<std::unique_ptr<ParamData>> rows;
    QList<ParamData *> rowList;
    for (const QColor &color : parser.colorMap()) {
        rows.push_back(std::make_unique<ParamData>(color, 3000, 100, PARAM_USE_ENGRAVE, 1));
        rowList.append(rows.back().get());
    }
    SvgTransform placement;
    placement.setMatrix(1, 0, 0, 1, 0, 0);
    SvgParser::ColorSubpointMap map;
    parser.getSubPoints(&map, placement, HatchRows, DashPieces, FlatPoints);
    SvgParser::optimizeAll(map);
    QStringList gcode;
    SvgParser::makeGCodeStr(gcode, map, rowList);
}

} // namespace

namespace ReaderExercise {

void svgDocument(const QByteArray &bytes, const QString &dir)
{
    SvgParser parser;
    if (parser.loadFile(writeInput(dir, QStringLiteral("input.svg"), bytes)))
        drawingThroughProgram(parser);
}

void pathData(const QByteArray &bytes)
{
    SvgPath path;
    path.loadPath(QString::fromUtf8(bytes), SVG_UNIT_NONE, 90.0);
    ST_SVG_BBOX box;
    path.getBBox(&box);
    QList<QList<QPointF>> lines;
    // The flattening tolerance of G-code making: 0.1 mm, squared, in pixels.
    const double pixel = UnitTransfer::SvgPixelto(0.1, SVG_UNIT_MM, 90.0);
    qint64 budget = FlatPoints;
    path.getSubPoint(&lines, SvgTransform(), 90.0, pixel * pixel, QPointF(), &budget);
    path.getPathStr();
}

void dxfDrawing(const QByteArray &bytes, const QString &dir)
{
    SvgParser parser;
    if (parser.loadFile(writeInput(dir, QStringLiteral("input.dxf"), bytes)))
        drawingThroughProgram(parser);
}

void picture(const QByteArray &bytes, const QString &dir)
{
    ImgParser parser(0);
    if (!parser.loadFile(writeInput(dir, QStringLiteral("input"), bytes)))
        return;
    parser.toByte();
    ParamData row(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
    parser.toGcode(1, 0, 0, 1, 0, 0, {&row});
}

void gcodeEstimate(const QByteArray &bytes)
{
    ProcessTime estimate(QString::fromUtf8(bytes));
    estimate.calc();
}

namespace {

// Loads one file into a project store of its own and, when it loads, writes
// the project back as native data; the store then frees every item it made.
template<typename Load>
void loadAndWriteBack(Load load)
{
    DataManager store;
    if (load(store) == 0)
        store.getProjectData();
    store.dataClear();
    store.freeClearedItems();
}

} // namespace

void projectFile(const QByteArray &bytes, const QString &dir)
{
    const QString path = writeInput(dir, QStringLiteral("input.vnp"), bytes);
    loadAndWriteBack([&](DataManager &store) { return store.loadProject(path); });
}

void browserProject(const QByteArray &bytes, const QString &dir)
{
    const QString path = writeInput(dir, QStringLiteral("input.vnw"), bytes);
    loadAndWriteBack([&](DataManager &store) { return store.loadBrowserProject(path); });
}

namespace {

void readAllRows(const ListModelCore &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        model.data(index, 0);
        model.data(index, 1);
        model.data(index, 256);
    }
}

} // namespace

void presetLibrary(const QByteArray &bytes)
{
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    LibraryListModel library;
    library.setData(document);
    readAllRows(library);
    for (const QJsonValue &machine : document.value(QStringLiteral("MaterialData")).toArray()) {
        MaterialListModel materials;
        materials.setData(machine.toObject());
        readAllRows(materials);
    }
}

FirmwareExchange::FirmwareExchange() : terminal(std::make_unique<PseudoTerminal>())
{
    MachineLinkOptions options;
    options.portLister = [] { return QList<SerialPortEntry>(); };
    options.clock = [this] { return clockMsecs; };
    manager = std::make_unique<SerialManager>(options);
    if (terminal->isValid())
        manager->connect(SerialPortEntry(terminal->slavePath(), QStringLiteral("STM32 Virtual ComPort")));
}

FirmwareExchange::~FirmwareExchange() = default;

bool FirmwareExchange::isValid() const
{
    return terminal->isValid() && manager->is_connected();
}

void FirmwareExchange::run(const QByteArray &bytes)
{
    if (!isValid())
        return;
    manager->cancel_queue();
    manager->reset_status();
    manager->queue_gcode_line(QStringLiteral("G0X1.00Y2.00\nG1X3.00Y4.00\n"));
    // One step reads at most a few hundred bytes: the firmware's text arrives
    // in pieces of that size, each followed by the step that takes it.
    const int piece = 200;
    for (int from = 0; from < bytes.size(); from += piece) {
        terminal->write(bytes.mid(from, piece));
        clockMsecs += 1500;
        manager->send_queue_as_ready();
        terminal->readAvailable(0);
    }
    manager->getState();
    manager->get_queue_percentage_done();
}

} // namespace ReaderExercise
