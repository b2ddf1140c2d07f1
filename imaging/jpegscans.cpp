#include "imaging/jpegscans.h"

#include "imaging/jpegcodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
struct Component {
    int id;
    int h;
    int v;
};

int byteAt(QByteArrayView data, qsizetype at)
{
    return static_cast<unsigned char>(data[at]);
}

// Where the entropy-coded data that starts at `at` ends: at the first
// marker that is neither a stuffed zero nor a restart marker.
qsizetype entropyEnd(QByteArrayView data, qsizetype at)
{
    while (at + 1 < data.size()) {
        if (byteAt(data, at) == 0xFF) {
            const int next = byteAt(data, at + 1);
            if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
                return at;
        }
        ++at;
    }
    return data.size();
}

// libjpeg draws a subsampled component with a larger inverse DCT at one
// eighth, rather than upsample it, when its sampling halves evenly into the
// largest; that transform reads AC coefficients too.
bool drawnFromDcAlone(const Component &component, int maxH, int maxV)
{
    return maxH % (2 * component.h) != 0 || maxV % (2 * component.v) != 0;
}
} // namespace

std::optional<QByteArray> scansNeededAtEighth(QByteArrayView jpeg)
{
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8)
        return std::nullopt;

    QByteArray kept = jpeg.first(2).toByteArray();
    bool leftOut = false;
    std::vector<Component> components;
    int maxH = 1;
    int maxV = 1;
    bool progressive = false;
    bool ended = false; // at the end-of-picture marker
    int scans = 0;
    qsizetype at = 2;
    while (at + 2 <= jpeg.size()) {
        if (byteAt(jpeg, at) != 0xFF)
            return std::nullopt;
        const int marker = byteAt(jpeg, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) {
            ended = true;
            break;
        }
        if (at + 4 > jpeg.size())
            break;
        const qsizetype length = (byteAt(jpeg, at + 2) << 8) | byteAt(jpeg, at + 3);
        const qsizetype segmentEnd = at + 2 + length;
        if (length < 2 || segmentEnd > jpeg.size())
            return std::nullopt;

        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC) {
            progressive = marker == 0xC2;
            const int count = length >= 8 ? byteAt(jpeg, at + 9) : 0;
            if (length < 8 + 3 * count)
                return std::nullopt;
            for (int c = 0; c < count; ++c) {
                const int sampling = byteAt(jpeg, at + 11 + 3 * c);
                const Component component {
                    byteAt(jpeg, at + 10 + 3 * c), sampling >> 4, sampling & 15};
                if (component.h < 1 || component.v < 1)
                    return std::nullopt;
                components.push_back(component);
                maxH = std::max(maxH, component.h);
                maxV = std::max(maxV, component.v);
            }
            if (!progressive)
                return std::nullopt;
        }

        if (marker != 0xDA) {
            kept += jpeg.sliced(at, segmentEnd - at);
            at = segmentEnd;
            continue;
        }
        // A scan: its header, then entropy-coded data up to the next marker.
        const int count = byteAt(jpeg, at + 4);
        if (!progressive || length < 6 + 2 * count || ++scans > kJpegMostScans)
            return std::nullopt;
        const int spectralStart = byteAt(jpeg, at + 5 + 2 * count);
        bool needed = spectralStart == 0;
        for (int c = 0; c < count && !needed; ++c) {
            const int id = byteAt(jpeg, at + 5 + 2 * c);
            for (const Component &component : components) {
                if (component.id == id && !drawnFromDcAlone(component, maxH, maxV))
                    needed = true;
            }
        }
        const qsizetype scanEnd = entropyEnd(jpeg, segmentEnd);
        if (needed)
            kept += jpeg.sliced(at, scanEnd - at);
        else
            leftOut = true;
        at = scanEnd;
    }
    // A file cut short is decoded whole, so that what it lacks is noticed.
    if (!progressive || !leftOut || !ended)
        return std::nullopt;
    kept += QByteArrayView("\xFF\xD9", 2);
    return kept;
}

int jpegScanCount(QByteArrayView jpeg)
{
    // As libjpeg finds markers: past any bytes up to an FF and its fill
    // FFs. Stuffed zeros, restart markers and the markers without a length
    // stand alone; libjpeg skips every other marker's segment by its length,
    // and the scan's entropy-coded data after a scan header is passed over
    // like any bytes that are not a marker.
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.data());
    const qsizetype size = jpeg.size();
    int scans = 0;
    qsizetype at = 0;
    while (at < size) {
        const void *found = std::memchr(data + at, 0xFF, std::size_t(size - at));
        if (!found)
            break;
        at = static_cast<const unsigned char *>(found) - data + 1;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const int marker = data[at++];
        if (marker == 0xD9)
            break; // the end of the picture
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (at + 2 > size)
            break;
        if (marker == 0xDA)
            ++scans;
        // A length below 2 skips nothing more, as in libjpeg.
        at += std::max(qsizetype(data[at] << 8 | data[at + 1]), qsizetype(2));
    }
    return scans;
}
