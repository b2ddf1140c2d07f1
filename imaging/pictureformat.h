#pragma once

#include "imaging/picture.h"
#include "system/fileattributes.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PictureAnimation;
struct SlidePicture;
struct SlideReading;

// What the program knows of one picture format: the one place that names
// its kinds, decides how it is read, shown, turned and written. Everything
// above the imaging layer asks a format what it offers and never names a
// kind itself.

enum class PictureFamily {
    Photo, // fitted to the view, turned, saved and converted among photos
    Icon, // shown at its own size in a box, saved only as itself
};

// How the panorama, which covers the picture, places a file of the format.
enum class PanoramaPlacing {
    Unplaced, // nothing is read: the place stays as it was
    ByHeader, // fitted by the upright size its header gives
};

// A file's header, read before any pixel is decoded.
struct PictureHeader {
    QSize size; // as stored
    int orientation = 1; // how the stored pixels stand upright; 1 when not obeyed
    QSize upright() const;
};

// What a decode for the view is asked for.
struct ViewDecode {
    int denominator = 1; // 1/denominator of the full size, for a format with scaled decoding
    bool upright = true; // obey the file's orientation
    QSize box; // an icon: the box its image should fit
    // Where the decoded pixels go: a spare buffer given by the caller
    // (reused when its size fits), or one `take` gives for the size
    // decoded; left to the decoder when neither is given.
    QImage *into = nullptr;
    std::function<QImage(QSize)> take;
    // The decode gives up soon after this turns true; nothing is shown then.
    const std::atomic<bool> *stop = nullptr;
};

// A picture decoded for the view.
struct ViewPicture {
    Picture picture;
    QSize fullSize; // upright, at full size
    bool partial = false; // its data ended early or broke off: shown as far as it goes
    FileIdentity identity; // of the file read, as it was opened
};

// One kind a picture may be written as: an entry of the save dialog.
struct WrittenKind {
    QString kind; // "JPG"
    QString filter; // "JPG Image File (*.jpg)|*.jpg"
    // After a failed write the save ends there, rather than showing the folder again.
    bool failureEndsSave = false;
};

struct PictureFormat {
    // Required.
    QString name; // as its makers write it: "JPEG", "WebP"
    QStringList kinds; // upper-cased extensions, "JPG", "JPEG"
    QList<int> filterEntries; // the file filter's entries that admit it
    QString messageName; // in "не является файлом …": "jpg(jpeg)"
    PictureFamily family = PictureFamily::Photo;
    PanoramaPlacing panorama = PanoramaPlacing::Unplaced;
    // The header of the file at `path`; nullopt when it is no file of the
    // format or claims more pixels than the program decodes.
    std::optional<PictureHeader> (*readHeader)(const QString &path, bool upright) = nullptr;
    // How large a file claiming `size` may be read.
    qint64 (*fileBytesBound)(QSize size) = nullptr;
    // The file decoded for the view; nullopt when it cannot be shown.
    std::optional<ViewPicture> (*decode)(const QString &path, const ViewDecode &request) = nullptr;
    // One slide's picture (slidepicture.h).
    SlidePicture (*readSlide)(const QString &path, QSize slideSize, const SlideReading &how)
        = nullptr;

    // Optional.
    // `decode` honours ViewDecode::denominator (the JPEG scales); the view
    // keeps such a picture with its scale and refits it unchanged.
    bool scaledDecoding = false;
    // The next file is decoded ahead while the user looks at this one.
    bool readsAhead = false;
    // A small picture for the open dialog's preview, fitting `box`; a
    // decode scaled down when absent.
    std::optional<QImage> (*readPreview)(const QString &path, QSize box, bool upright) = nullptr;
    // The file at full size, upright when asked and turned clockwise by
    // `degrees` in the same placement; a decode turned afterwards when absent.
    std::optional<QImage> (*decodeTurned)(
        const QString &path, int degrees, bool upright, const std::function<QImage(QSize)> &take)
        = nullptr;
    // The file written anew from its own data, turned by `degrees` from how
    // the user saw it, without loss; its own data as stored when not turned.
    // Only from the file `identity` names. nullopt when it changed or fails.
    std::optional<QByteArray> (*rewrite)(const QString &path, const FileIdentity &identity,
        int degrees, const QImage &seen, bool upright)
        = nullptr;
    // The kinds it is written as, and the data of such a file made from the
    // picture the view holds (nullopt when that picture cannot become one).
    QList<WrittenKind> written;
    std::optional<QByteArray> (*write)(const Picture &shown) = nullptr;
    // A format not written as itself: "Сохранить" offers to save it as
    // this kind instead, the original left untouched.
    QString savedAs;
    // A picture of the format decoded whole from bytes already read, with
    // the decoder's own words on failure.
    std::optional<Picture> (*decodeBytes)(const QByteArray &bytes, QString *error) = nullptr;
    // The frames of an animated file, to be played in turn after the first
    // one `decode` gave, upright when asked; null for a file of one frame.
    std::unique_ptr<PictureAnimation> (*openAnimation)(const QString &path, bool upright) = nullptr;

    bool isIcon() const { return family == PictureFamily::Icon; }
};

// Every format, in the order the save dialog lists what they write.
const QList<const PictureFormat *> &pictureFormats();

// The format of a file named `name` (by its kind), or of a kind; null for
// a name without "." or a kind no format reads.
const PictureFormat *formatOfFile(const QString &name);
const PictureFormat *formatOfKind(const QString &kind);

// The file filter: its entries' texts and masks in the one text the filter
// box is built from, and whether an entry admits a file name.
QString fileFilterText();
bool filterAdmits(int entry, const QString &name);
// The filter's entry that admits every picture the program reads; the
// entries after it admit the formats decoded in the decoding process.
int everyPictureFilterEntry();

// The kinds the program reads, as a message names them: "JPEG, BMP, ICO,
// PNG, GIF, WebP или TIFF".
QString readableKindsText();
// The open dialog's filter: every picture the program reads first, then
// each format by its name.
QString openDialogFilter();

// The save dialog's entries, in order.
QList<WrittenKind> writtenKinds();
// The extension a file of `kind` is written with ("JPG" gives ".jpg");
// empty for a kind the program does not write.
QString extensionForKind(const QString &kind);
// The file a `toKind` picture chosen as `chosen` is written to: the chosen
// path without the extension of its file-name part (a dot in a folder's
// name stays), then that extension again when it names `toKind` in any
// letter case (IMG_0001.JPG stays itself), else extensionForKind(toKind).
// Empty for a kind the program does not write.
QString targetFileName(const QString &chosen, const QString &toKind);
// The data of a `toKind` file made from the picture the view holds;
// nullopt when the picture cannot become that kind (an icon as a photo, a
// photo as an icon, nothing shown) or the encoder fails.
std::optional<QByteArray> pictureFileData(const Picture &shown, const QString &toKind);

// The file at `path` of `format` at full size, upright when asked, turned
// clockwise by `degrees`; nullopt when it cannot be read or turned (an icon).
std::optional<QImage> decodeTurned(const PictureFormat &format, const QString &path, int degrees,
    bool upright, const std::function<QImage(QSize)> &take = {});

// The open dialog's preview of the picture file at `path`, fitting `box`.
std::optional<QImage> readPreview(
    const PictureFormat &format, const QString &path, QSize box, bool upright);
