/*
 * Builds GIF files byte by byte. animatedGif derives the colour depth from the palette, encodes
 * each frame with gifFrameBytes and hands the results to gifFile, which adds the header, palette,
 * loop count and trailer. Pixel data passes through lzw, whose codes CodeWriter packs into bits.
 */
#include "support/giffiles.h"

#include <algorithm>

namespace {
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Bits of the LZW codes, least significant first, in sub-blocks of 255.
class CodeWriter {
public:
    void write(int code, int bits)
    {
        accumulator |= quint32(code) << count;
        count += bits;
        while (count >= 8) {
            bytes.append(char(accumulator & 0xff));
            accumulator >>= 8;
            count -= 8;
        }
    }
    // To be called once, at the end: the leftover bits are flushed without being cleared. An empty
    // block closes the data.
    QByteArray blocks()
    {
        if (count > 0)
            bytes.append(char(accumulator & 0xff));
        QByteArray out;
        for (qsizetype at = 0; at < bytes.size(); at += 255) {
            const qsizetype length = std::min<qsizetype>(255, bytes.size() - at);
            out.append(char(length));
            out.append(bytes.mid(at, length));
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray bytes;
    quint32 accumulator = 0;
    int count = 0;
};

// Plain LZW as GIF decoders read it: the table grows to 4096 codes, then
// starts again after a clear code.
QByteArray lzw(const std::vector<unsigned char> &pixels, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<int> firstChild(4096), nextSibling(4096);
    std::vector<unsigned char> last(4096);
    int next = 0;
    int codeSize = 0;
    CodeWriter writer;
    const auto reset = [&] {
        // Resetting the first children is enough, as the other tables are written before a code is
        // linked in.
        std::fill(firstChild.begin(), firstChild.end(), -1);
        next = end + 1;
        codeSize = minCodeSize + 1;
    };
    reset();
    writer.write(clear, codeSize);
    int prefix = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const unsigned char k = pixels[i];
        int child = firstChild[prefix];
        while (child >= 0 && last[child] != k)
            child = nextSibling[child];
        if (child >= 0) {
            prefix = child;
            continue;
        }
        writer.write(prefix, codeSize);
        if (next < 4096) {
            last[next] = k;
            nextSibling[next] = firstChild[prefix];
            firstChild[next] = -1;
            firstChild[prefix] = next;
            ++next;
            // A decoder adds each entry one code later, so the width grows only once the code just
            // added no longer fits: adding 8 moves from 3 to 4 bits.
            if (next - 1 == (1 << codeSize))
                ++codeSize;
        } else {
            writer.write(clear, codeSize);
            reset();
        }
        prefix = k;
    }
    writer.write(prefix, codeSize);
    writer.write(end, codeSize);
    return writer.blocks();
}

int colourBitsOf(qsizetype colours)
{
    int bits = 1;
    while ((qsizetype(1) << bits) < colours)
        ++bits;
    return bits;
}
} // namespace

QByteArray gifFrameBytes(QSize size, int colourBits, const GifFrame &frame)
{
    QByteArray out;
    // Graphic control: left in place under the next frame, its delay, its
    // transparent index.
    const bool clear = frame.transparent >= 0;
    out.append("\x21\xf9\x04", 3);
    out.append(char(clear ? 0x05 : 0x04));
    // GIF counts hundredths of a second, so 45 ms rounds to 5.
    put16(out, (frame.delayMs + 5) / 10);
    out.append(char(clear ? frame.transparent : 0));
    out.append('\0');
    out.append(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, size.width());
    put16(out, size.height());
    out.append('\0');
    // GIF allows no minimum below 2, even for two colours.
    const int minCodeSize = std::max(2, colourBits);
    out.append(char(minCodeSize));
    out.append(lzw(frame.indices, minCodeSize));
    return out;
}

QByteArray gifFile(
    QSize size, const QList<QRgb> &palette, const QList<QByteArray> &frames, int loops)
{
    const int bits = colourBitsOf(palette.size());
    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    // A global table of 2^bits entries, stored as bits - 1: three colours need 2 bits, giving 0x91
    // and a fourth, black entry. The palette can hold at most 256 colours.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    // Zero repeats without end; a negative count leaves the block out.
    if (loops >= 0) {
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        put16(out, loops);
        out.append('\0');
    }
    for (const QByteArray &frame : frames)
        out.append(frame);
    out.append(';');
    return out;
}

QByteArray animatedGif(
    QSize size, const QList<QRgb> &palette, const QList<GifFrame> &frames, int loops)
{
    const int bits = colourBitsOf(palette.size());
    QList<QByteArray> encoded;
    for (const GifFrame &frame : frames)
        encoded.append(gifFrameBytes(size, bits, frame));
    return gifFile(size, palette, encoded, loops);
}
