// Writes every icon of the program into the icon folder, and optionally a
// contact sheet of all of them. Each drawing is SVG body text on a 24 x 24 grid
// (the arrows and menu indicator use their own small grids); line art is drawn
// with round caps and joins so the icons read as one family. Pictures that are
// shown at 24 or 18 pixels are written at twice that size so they stay crisp
// on high-density screens; Qt scales them down smoothly elsewhere.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <QVector>

#include <cstdio>

namespace {

// A tone picks the ink colour in inkOf. In writeSheet, Light also selects the blue tile with white
// caption, while the other three tones share the grey tile.
enum class Tone { Dark, Light, ArrowEnabled, ArrowDisabled };

// The entries in drawings() fill this struct by position, so reordering or inserting a field means
// changing every entry of the table.
struct IconDrawing
{
    // Besides naming the output inside the icon folder, this text steers the code: an ending of
    // .svg makes writeIcon store the SVG text instead of a picture, and for an entry without a
    // body its beginning decides which drawing bodyOf builds.
    const char* fileName;
    // Becomes the viewBox, so the coordinates in body run from 0 to this value. writeSheet also
    // takes the value 24 as the sign of an ordinary icon and treats other sizes as small arrows.
    int gridSize;     // size of the drawing's own coordinate grid
    // Width and height alike. A picture of 48 is meant to be shown at 24 and one of 36 at 18,
    // while the 7 and 9 pixel arrows are written at their shown size.
    int pixelSize;    // size of the written picture
    Tone tone;
    // May be null, in which case bodyOf generates the elements from the file name.
    const char* body; // SVG elements; "INK" stands for the tone's colour
};

// The switch has no default, so a compiler can warn when a new tone is left out. The black after
// it is reached only by a value outside the enumeration.
const char* inkOf(Tone tone)
{
    switch (tone) {
    case Tone::Dark: return "#202020";
    case Tone::Light: return "#ffffff";
    case Tone::ArrowEnabled: return "#5a5a5a";
    case Tone::ArrowDisabled: return "#bdbdbd";
    }
    return "#000000";
}

// Shapes used by several icons.
const char* const kArrowLeft = "<path d='M19 12H5M11 6l-6 6 6 6'/>";
const char* const kArrowUp = "<path d='M12 19V5M6 11l6-6 6 6'/>";
const char* const kArrowRight = "<path d='M5 12h14M13 6l6 6-6 6'/>";
const char* const kArrowDown = "<path d='M12 5v14M6 13l6 6 6-6'/>";
// The explicit fill is needed because svgOf wraps every body in a group with fill='none'. Without
// it only the outline would show.
const char* const kPlay = "<path d='M8 5.5v13l10.5-6.5z' fill='INK'/>";
const char* const kStop = "<rect x='6.5' y='6.5' width='11' height='11' rx='1.5' fill='INK'/>";
// Shared by both zoom icons; bodyOf puts the plus or minus around the centre (10, 10). The handle
// starts about 6.4 units from that centre, within the ring's stroke, which covers 5 to 7, so the
// two join without a gap.
const char* const kLens = "<circle cx='10' cy='10' r='6'/><path d='M14.5 14.5 20 20'/>";

// The one table behind both the icon files and the contact sheet. Its order is the order of
// writing and of the tiles, and a new entry is picked up by both without further changes.
const QVector<IconDrawing>& drawings()
{
    // Built on the first call and kept until the program ends, so the returned reference, and
    // references to its entries, stay usable between calls.
    static const QVector<IconDrawing> list = {
        // Utility bar.
        {"ic_insert_drive_file_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M6.5 3h7.5l5 5v12a1 1 0 0 1-1 1h-11.5a1 1 0 0 1-1-1v-16a1 1 0 0 1 1-1z'/>"
         "<path d='M13.5 3v5.5h5.5'/><path d='M8.5 13h7M8.5 16.5h7'/>"},
        {"ic_save_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M5 3.5h11.5l4 4v12a1 1 0 0 1-1 1h-14.5a1 1 0 0 1-1-1v-15a1 1 0 0 1 1-1z'/>"
         "<path d='M7.5 3.5v5h8v-5'/><circle cx='12' cy='15' r='2.5'/>"},
        {"ic_style_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M9.5 5.3 4.6 7a1 1 0 0 0-0.6 1.3l5.5 11.8'/>"
         "<rect x='9.5' y='3' width='10.5' height='18' rx='1.5'/>"
         "<circle cx='14.75' cy='8.5' r='2' fill='INK'/><path d='M12.5 14.5h4.5M12.5 17.5h4.5'/>"},
        {"ic_import_contacts_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M12 6.5c-2.5-2-6-2.3-9-1v13.5c3-1.3 6.5-1 9 1z'/>"
         "<path d='M12 6.5c2.5-2 6-2.3 9-1v13.5c-3-1.3-6.5-1-9 1z'/>"},
        {"forum.png", 24, 48, Tone::Dark,
         "<path d='M3 4.5h11a1 1 0 0 1 1 1v6.5a1 1 0 0 1-1 1h-6.5l-3.5 3v-3h-1a1 1 0 0 1-1-1v-6.5a1 1 0 0 1 1-1z'/>"
         "<path d='M18 8.5h2a1 1 0 0 1 1 1v6.5a1 1 0 0 1-1 1h-1v3l-3.5-3h-5.5a1 1 0 0 1-1-1v-1'/>"},
        {"ic_subject_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M4 6h16M4 10h16M4 14h16M4 18h10'/>"},
        {"menu-indicator.png", 9, 9, Tone::ArrowEnabled,
         "<path d='M1 3h7l-3.5 4z' fill='INK' stroke='none'/>"},
        {"menu-indicator_disabled.png", 9, 9, Tone::ArrowDisabled,
         "<path d='M1 3h7l-3.5 4z' fill='INK' stroke='none'/>"},

        // Tool bar.
        {"Import.png", 24, 48, Tone::Dark,
         "<path d='M12 3v11M7.5 9.5 12 14l4.5-4.5'/><path d='M4 14.5v4.5a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4.5'/>"},
        {"ic_photo_library_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M3 7v12.5a1.5 1.5 0 0 0 1.5 1.5h12.5'/>"
         "<rect x='7' y='3' width='14' height='14' rx='1.5'/>"
         "<path d='M9.5 14l3-3.5 2 2 2-2.5 2.5 4'/><circle cx='11.5' cy='7' r='1.2' fill='INK'/>"},
        {"ic_content_copy_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M15.5 3.5h-9a1.5 1.5 0 0 0-1.5 1.5v11'/>"
         "<rect x='8.5' y='7' width='11' height='14' rx='1.5'/>"},
        {"ic_content_paste_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M9 4.5h-2.5a1.5 1.5 0 0 0-1.5 1.5v13.5a1.5 1.5 0 0 0 1.5 1.5h11a1.5 1.5 0 0 0 1.5-1.5v-13.5a1.5 1.5 0 0 0-1.5-1.5h-2.5'/>"
         "<rect x='9' y='2.5' width='6' height='4' rx='1'/><path d='M9 11.5h6M9 15h6'/>"},
        {"ic_delete_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M4 6.5h16M9.5 6.5v-2.5h5v2.5'/>"
         "<path d='M6.5 6.5l1 13a1.5 1.5 0 0 0 1.5 1.5h6a1.5 1.5 0 0 0 1.5-1.5l1-13'/>"
         "<path d='M10.3 10.5v6.5M13.7 10.5v6.5'/>"},
        {"ic_undo_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M9 5.5 4.5 10 9 14.5'/><path d='M4.5 10h10a4.75 4.75 0 0 1 0 9.5h-5'/>"},
        {"ic_redo_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M15 5.5 19.5 10 15 14.5'/><path d='M19.5 10h-10a4.75 4.75 0 0 0 0 9.5h5'/>"},
        {"ic_zoom_in_black_24dp.png", 24, 48, Tone::Dark, nullptr},
        {"ic_zoom_out_black_24dp.png", 24, 48, Tone::Dark, nullptr},
        {"ic_zoom_out_map_black_24dp.png", 24, 48, Tone::Dark,
         "<path d='M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5'/>"
         "<path d='M4 4l5 5M20 4l-5 5M20 20l-5-5M4 20l5-5'/>"},
        {"ic_border_clear_black_24dp.png", 24, 48, Tone::Dark, nullptr},
        {"ic_border_all_black_24dp.png", 24, 48, Tone::Dark,
         "<rect x='4' y='4' width='16' height='16' rx='0.5'/>"
         "<path d='M8 4v16M12 4v16M16 4v16M4 8h16M4 12h16M4 16h16' stroke-width='1.2'/>"},

        // Editor bar.
        {"ic_lock_black_18dp.png", 24, 36, Tone::Dark,
         "<path d='M8 10.5v-3a4 4 0 0 1 8 0v3'/>"
         "<rect x='5' y='10.5' width='14' height='10' rx='1.5'/><path d='M12 14.5v2'/>"},
        {"ic_lock_open_black_18dp.png", 24, 36, Tone::Dark,
         "<path d='M16 10.5v-4a4 4 0 0 0-7.8-1.2'/>"
         "<rect x='5' y='10.5' width='14' height='10' rx='1.5'/><path d='M12 14.5v2'/>"},
        {"ic_photo_size_select_large_black_24px.svg", 24, 24, Tone::Dark,
         "<path d='M3 7V4a1 1 0 0 1 1-1h3M11 3h2M17 3h3a1 1 0 0 1 1 1v3M21 11v2M21 17v3a1 1 0 0 1-1 1h-3'/>"
         "<rect x='3' y='11' width='10' height='10' rx='1'/><path d='M5 18.5l2.5-3 2 2 1.5-1.5'/>"},
        {"up_arrow.png", 7, 7, Tone::ArrowEnabled,
         "<path d='M0.5 5.5 3.5 1.5 6.5 5.5z' fill='INK' stroke='none'/>"},
        {"up_arrow_disabled.png", 7, 7, Tone::ArrowDisabled,
         "<path d='M0.5 5.5 3.5 1.5 6.5 5.5z' fill='INK' stroke='none'/>"},
        {"down_arrow.png", 7, 7, Tone::ArrowEnabled,
         "<path d='M0.5 1.5 3.5 5.5 6.5 1.5z' fill='INK' stroke='none'/>"},
        {"down_arrow_disabled.png", 7, 7, Tone::ArrowDisabled,
         "<path d='M0.5 1.5 3.5 5.5 6.5 1.5z' fill='INK' stroke='none'/>"},

        // Parameter panel title.
        {"ic_expand_less_white_24dp.png", 24, 48, Tone::Light, "<path d='M6 15l6-6 6 6'/>"},
        {"ic_expand_more_white_24dp.png", 24, 48, Tone::Light, "<path d='M6 9l6 6 6-6'/>"},

        // Job controls, time estimate, progress window and jog pad.
        {"ReturnToOrigin.png", 24, 48, Tone::Light,
         "<path d='M4 11V4h7'/><circle cx='4' cy='4' r='1.5' fill='INK' stroke='none'/>"
         "<path d='M19.5 19.5 8 8M8 14.5V8h6.5'/>"},
        {"ic_place_white_24dp.png", 24, 48, Tone::Light,
         "<path d='M12 21.5s-6.5-6.3-6.5-11.5a6.5 6.5 0 0 1 13 0c0 5.2-6.5 11.5-6.5 11.5z'/>"
         "<circle cx='12' cy='10' r='2.3'/>"},
        {"ic_settings_overscan_white_24dp.png", 24, 48, Tone::Light,
         "<rect x='2.5' y='4.5' width='19' height='15' rx='1.5'/>"
         "<path d='M10 8.5h4l-2-2z M10 15.5h4l-2 2z M6.5 10v4l-2-2z M17.5 10v4l2-2z' fill='INK' stroke-width='1'/>"},
        {"ic_access_time_24px.png", 24, 48, Tone::Dark,
         "<circle cx='12' cy='12' r='8.5'/><path d='M12 7v5l3.5 2.5'/>"},
        {"ic_play_arrow_white_24dp.png", 24, 48, Tone::Light, kPlay},
        {"ic_pause_white_24dp.png", 24, 48, Tone::Light,
         "<rect x='6.5' y='5.5' width='3.5' height='13' rx='1' fill='INK'/>"
         "<rect x='14' y='5.5' width='3.5' height='13' rx='1' fill='INK'/>"},
        {"ic_stop_white_24dp.png", 24, 48, Tone::Light, kStop},
        {"ic_arrow_back_white_24dp.png", 24, 48, Tone::Light, kArrowLeft},
        {"ic_arrow_upward_white_24dp.png", 24, 48, Tone::Light, kArrowUp},
        {"ic_arrow_forward_white_24dp.png", 24, 48, Tone::Light, kArrowRight},
        {"ic_arrow_downward_white_24dp.png", 24, 48, Tone::Light, kArrowDown},
    };
    return list;
}

// Returns the elements with INK still in them; svgOf puts in the colour afterwards. Entries with a
// null body are told apart by file name, and one that matches neither zoom prefix gets the grid
// dots.
QString bodyOf(const IconDrawing& drawing)
{
    const QString name = QString::fromLatin1(drawing.fileName);
    // This has to come before the prefix tests. ic_zoom_out_map also begins with ic_zoom_out and
    // gets its own drawing only because its body is returned here.
    if (drawing.body)
        return QString::fromLatin1(drawing.body);
    if (name.startsWith(QLatin1String("ic_zoom_in")))
        return QString::fromLatin1(kLens) + QStringLiteral("<path d='M7 10h6M10 7v6'/>");
    if (name.startsWith(QLatin1String("ic_zoom_out")))
        return QString::fromLatin1(kLens) + QStringLiteral("<path d='M7 10h6'/>");
    // Grid switched off: only the crossings of the grid remain, as dots.
    QString dots;
    // Both coordinates take the values 4, 8, 12, 16 and 20, giving 25 dots at the places where the
    // lines and frame of ic_border_all meet.
    for (int y = 4; y <= 20; y += 4)
        for (int x = 4; x <= 20; x += 4)
            dots += QStringLiteral("<circle cx='%1' cy='%2' r='0.9'/>").arg(x).arg(y);
    // The group switches off the stroke inherited from svgOf. With it, the 2 unit wide line would
    // add 1 unit to the radius of 0.9 and make the dots more than twice as wide.
    return QStringLiteral("<g fill='INK' stroke='none'>") + dots + QStringLiteral("</g>");
}

// Wraps the body in a complete SVG document whose outer group supplies the default stroke, width
// and round ends. An element changes these only by carrying its own attributes, as the arrows do
// with stroke='none'.
QByteArray svgOf(const IconDrawing& drawing)
{
    const QString ink = QString::fromLatin1(inkOf(drawing.tone));
    QString body = bodyOf(drawing);
    // A plain, case-sensitive text replacement, so the letters INK must not occur in a body for
    // any other purpose.
    body.replace(QLatin1String("INK"), ink);
    // The ratio of the two sizes sets the scale: 48 pixels for a 24 grid doubles everything, so
    // the 2 unit stroke becomes 4 pixels wide, and 36 pixels makes it 3. Ink and body go in
    // through one arg call, so a percent sign followed by a digit in the body would not be taken
    // for a placeholder.
    const QString text = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%1' viewBox='0 0 %2 %2'>"
        "<g fill='none' stroke='%3' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
        "%4</g></svg>\n")
        .arg(drawing.pixelSize).arg(drawing.gridSize).arg(ink, body);
    return text.toUtf8();
}

// Replaces a file that already has the name. The folder must exist, which main ensures before the
// first call.
bool writeIcon(const IconDrawing& drawing, const QDir& folder)
{
    const QByteArray svg = svgOf(drawing);
    const QString path = folder.filePath(QString::fromLatin1(drawing.fileName));
    if (path.endsWith(QLatin1String(".svg"))) {
        QFile file(path);
        // A write that stores fewer bytes than the text holds counts as a failure too.
        return file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size();
    }
    QSvgRenderer renderer(svg);
    // Stops a body that cannot be parsed from ending up as an empty picture.
    if (!renderer.isValid())
        return false;
    QImage image(drawing.pixelSize, drawing.pixelSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing; the areas the
    // icon leaves free stay see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a target rectangle the drawing is stretched over the whole image, which is what
    // brings the grid to pixelSize.
    renderer.render(&painter);
    // Painting has to be finished before the image is saved.
    painter.end();
    return image.save(path, "PNG");
}

// All icons at the size the program shows them and at twice that size, on the
// backgrounds they are used on, with their names.
bool writeSheet(const QDir& folder, const QString& sheetPath)
{
    const int columns = 4;
    const int tileWidth = 250;
    const int tileHeight = 86;
    const int count = drawings().size();
    // The division rounds up so that a partly filled last row still gets its space: 40 icons need
    // 10 rows and a sheet of 1000 x 860, while 41 would need 11 rows.
    QImage sheet(columns * tileWidth, (count + columns - 1) / columns * tileHeight,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor("#f5f5f5"));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    for (int index = 0; index < count; ++index) {
        const IconDrawing& drawing = drawings().at(index);
        // Tiles run left to right, then down. Index 5 lands in column 1 of row 1, with its corner
        // at (250, 86).
        const QRect tile((index % columns) * tileWidth, (index / columns) * tileHeight,
                         tileWidth, tileHeight);
        const bool light = drawing.tone == Tone::Light;
        // The inset of 4 on each side leaves a gap of 8 pixels between neighbouring tiles.
        painter.fillRect(tile.adjusted(4, 4, -4, -4), light ? QColor("#1976D2") : QColor("#e0e0e0"));
        QImage icon;
        // The icons are read back from disk, so the sheet shows what was really written, and
        // writeIcon must have run for every entry first.
        const QString path = folder.filePath(QString::fromLatin1(drawing.fileName));
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer renderer(path);
            // Drawn from the vector data at the size of the large copy, so that copy needs no
            // enlarging.
            icon = QImage(48, 48, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
            QPainter iconPainter(&icon);
            renderer.render(&iconPainter);
        } else if (!icon.load(path)) {
            return false;
        }
        const bool vector = path.endsWith(QLatin1String(".svg"));
        // Pictures on the 24 grid are halved, 48 to 24 and 36 to 18. The SVG entry already states
        // its shown size of 24, and the arrows keep their 7 or 9 pixels.
        const int shown = drawing.gridSize == 24 && !vector ? drawing.pixelSize / 2 : drawing.pixelSize;
        // Arrows are enlarged four times instead, to 28 or 36 pixels, because doubling would leave
        // them too small to judge.
        const int large = drawing.gridSize == 24 ? 48 : drawing.pixelSize * 4;
        painter.drawImage(QRect(tile.left() + 14, tile.top() + 12, large, large), icon);
        // The small copy starts 14 pixels right of the 48 pixel space for the large one and is
        // centred vertically in that height: 24 pixels are moved down by 12, 7 pixels by 20.
        painter.drawImage(QRect(tile.left() + 76, tile.top() + 12 + (48 - shown) / 2, shown, shown), icon);
        painter.setPen(light ? Qt::white : QColor("#202020"));
        // The caption starts 4 pixels below the icon space, which ends at 60, and ends at 80,
        // inside the coloured area that reaches to 82.
        painter.drawText(QRect(tile.left() + 10, tile.top() + 64, tileWidth - 20, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(drawing.fileName));
    }
    painter.end();
    return sheet.save(sheetPath, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any drawing because Qt needs it for fonts and text. It also removes the
    // options Qt itself understands from argc and argv, so the arguments are counted only
    // afterwards.
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: iconRender <icon folder> [<contact sheet.png>]\n");
        // Wrong usage returns 2 and a failed write returns 1, so a calling script can tell them
        // apart.
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath creates missing parent folders as well.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return 1;
    // The first failure ends the run with the name of the icon; files written before it stay in
    // the folder.
    for (const IconDrawing& drawing : drawings()) {
        if (!writeIcon(drawing, folder)) {
            std::fprintf(stderr, "cannot write %s\n", drawing.fileName);
            return 1;
        }
    }
    // Runs last because it loads the finished icons. The sheet path is used as given, so a
    // relative one starts from the working directory and not from the icon folder.
    if (argc > 2 && !writeSheet(folder, QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write the contact sheet\n");
        return 1;
    }
    return 0;
}
