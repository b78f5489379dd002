/*
 * Writes small picture files byte by byte, with the picture's size as the only variable. The PNG
 * path wraps a header, a zlib stream of zero rows and an empty end mark into chunks, in that
 * order. The GIF path is a fixed run of bytes around two screen numbers.
 */
#include "support/blankPng.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace {

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    const uchar length[4] = {uchar(data.size() >> 24), uchar(data.size() >> 16), uchar(data.size() >> 8),
                             uchar(data.size())};
    png.append(reinterpret_cast<const char *>(length), 4);
    // The checksum covers type and data but not the length, so the two are joined first. The
    // 13-byte header gives 00 00 00 0D, 17 checked bytes and 4 of checksum.
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    const quint32 stored = qToBigEndian(crc);
    png.append(reinterpret_cast<const char *>(&stored), 4);
}

// Every row is a filter byte and its packed pixels, all zero.
QByteArray compressedRows(int width, int height)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<Bytef> row(size_t(1 + (width + 7) / 8), 0);
    std::vector<Bytef> out(65536);
    QByteArray compressed;
    // One turn more than there are rows: the last has no input and only finishes the stream. The
    // same zero row serves every other turn; 9 pixels take 1 + 2 = 3 bytes.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = row.data();
        stream.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer means deflate may hold more, so it runs again before the next row.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char *>(out.data()), int(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return compressed;
}

} // namespace

QByteArray blankPng(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey levels
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressedRows(width, height));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray pixelGif(int screenWidth, int screenHeight)
{
    QByteArray gif("GIF89a");
    // Low byte first, unlike the PNG's numbers: 600 becomes 58 02. Bits above the sixteenth are
    // dropped.
    const auto word = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char((value >> 8) & 0xff));
    };
    word(screenWidth);
    word(screenHeight);
    // A global table of two colours, black and white.
    gif.append(QByteArray::fromHex("800000" "000000ffffff"));
    gif.append(char(0x2c));
    word(0);
    word(0);
    word(1);
    word(1);
    gif.append(char(0));
    // Code size 2: clear, colour 0, end.
    gif.append(QByteArray::fromHex("0202440100" "3b"));
    return gif;
}
