/*
 * Works out the name and the bytes of a picture to be saved. A kind without an extension yields an
 * empty name. Held bytes are reused when a JPEG or icon keeps its kind; other pictures are
 * encoded. A turned JPEG starts from its original bytes and tries a lossless turn, then the tag,
 * then a new encoding.
 */
#include "fileops/conversion.h"

#include "imaging/bitmapwriter.h"
#include "imaging/iccprofile.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpegmetadata.h"
#include "imaging/losslessturn.h"
#include "imaging/orientation.h"
#include "imaging/previewturn.h"

QString extensionForKind(const QString &kind)
{
    if (kind == u"JPG" || kind == u"JPEG" || kind == u"BMP" || kind == u"ICO")
        return u'.' + kind.toLower();
    return QString();
}

QString targetFileName(const QString &chosen, const QString &toKind)
{
    const QString extension = extensionForKind(toKind);
    if (extension.isEmpty())
        return QString();
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // Without a dot or slash both searches give -1, so "photo" becomes "photo.jpg"; in "a.b/photo"
    // the dot at 1 lies before the slash at 3, with the same effect.
    if (dot <= chosen.lastIndexOf(u'/'))
        return chosen + extension;
    const QString typed = chosen.mid(dot);
    return chosen.left(dot)
        + (typed.compare(extension, Qt::CaseInsensitive) == 0 ? typed : extension);
}

std::optional<QByteArray> pictureFileData(const Picture &shown, const QString &toKind)
{
    if (shown.isEmpty())
        return std::nullopt;
    const bool photo = shown.kind == Picture::Kind::Jpeg || shown.kind == Picture::Kind::Bitmap;
    if (toKind == u"ICO")
        return shown.kind == Picture::Kind::Icon ? std::optional(shown.fileBytes) : std::nullopt;
    if (!photo)
        return std::nullopt;
    if (toKind == u"BMP")
        return encodeBitmap24(inSrgb(shown.image)); // a bitmap carries no profile
    if (toKind == u"JPG" || toKind == u"JPEG") {
        if (shown.kind == Picture::Kind::Jpeg)
            return shown.fileBytes;
        return encodeJpeg(shown.image, 90);
    }
    return std::nullopt;
}

std::optional<QByteArray> turnedJpegFileData(
    const QByteArray &original, int orientation, int degrees, const QImage &seen, bool mayTag)
{
    const JpegTransform transform = transformFor(orientation, degrees);
    const LosslessTurn turn = transformLosslessly(original, transform);
    QByteArray data;
    switch (turn.status) {
    case LosslessTurn::Status::Done:
        data = turn.jpeg;
        break;
    case LosslessTurn::Status::NotLossless: {
        // The turn goes into the tag instead, the pixels untouched: nothing
        // is lost, and every current viewer shows the photo as seen here.
        // Its data must still decode, as the view read it.
        if (mayTag && decodeJpeg(original, 8, DctMethod::FastInteger)) {
            const int lay = orientationOf(turnedSteps(orientation, degrees));
            // On failure control falls through to the encoding below.
            if (auto tagged = withOrientation(original, lay))
                return tagged;
        }
        const auto encoded = encodeJpeg(seen, 90);
        if (!encoded)
            return std::nullopt;
        // The new encoding is made from pixels alone, so the metadata is taken from the original.
        data = withSegments(*encoded, metadataSegments(original));
        break;
    }
    case LosslessTurn::Status::Damaged:
        return std::nullopt;
    }
    // Here the pixels already stand as seen, and an old Orientation would turn them again. The
    // tagged file returned earlier must skip this, or its turn would be lost.
    turnCameraPreview(data, transform);
    setOrientationUpright(data);
    return data;
}
