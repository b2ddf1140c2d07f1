// The table of formats, and what is decided by it alone: the file filter,
// the save dialog's kinds, and the generic forms of what a row leaves out.
#include "imaging/pictureformat.h"

#include "imaging/formats/formats.h"
#include "imaging/orientation.h"
#include "imaging/quarterturn.h"
#include "system/filenames.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

#include <array>

namespace {
// The file filter's entries, in the order the filter box lists them; which
// formats an entry admits is said by the formats' rows.
struct FilterEntry {
    // Both views point at string literals, which live as long as the program, so the table can be
    // constexpr and never dangles.
    QStringView text;
    QStringView masks;
};
// An entry is known by its position from 0, and the formats' filterEntries and kEveryPictureEntry
// refer to it. Inserting or reordering entries here means changing those numbers too.
constexpr std::array<FilterEntry, 8> kFilterEntries {{
    {u"Image Files (*.bmp,*.jpg,*.jpeg, *.ico)", u"*.bmp;*.jpg;*.jpeg;*.ico"},
    {u"Bitmap Files (*.bmp)", u"*.bmp"},
    {u"JPG Files(*.jpg,*jpeg)", u"*.jpg;*.jpeg"},
    {u"Icons (*.ico)", u"*.ico"},
    {u"Все изображения (*.jpg, *.png, *.gif, *.webp, *.tif …)",
        u"*.jpg;*.jpeg;*.bmp;*.ico;*.png;*.gif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif;*.jxl;"
        u"*.cr2;*.cr3;*.nef;*.nrw;*.arw;*.srf;*.sr2;*.orf;*.rw2;*.raf;*.pef;*.dng;*.srw;*.3fr;"
        u"*.iiq;*.erf;*.kdc;*.mrw;*.x3f"},
    {u"Снимки телефонов (*.heic, *.heif, *.avif)", u"*.heic;*.heif;*.avif"},
    {u"RAW камер (*.cr2, *.nef, *.arw, *.dng …)",
        u"*.cr2;*.cr3;*.nef;*.nrw;*.arw;*.srf;*.sr2;*.orf;*.rw2;*.raf;*.pef;*.dng;*.srw;*.3fr;"
        u"*.iiq;*.erf;*.kdc;*.mrw;*.x3f"},
    {u"JPEG XL (*.jxl)", u"*.jxl"},
}};
// The entry that admits every picture the program reads.
constexpr int kEveryPictureEntry = 4;
} // namespace

QSize PictureHeader::upright() const
{
    return orientedSize(size, orientation);
}

const QList<const PictureFormat *> &pictureFormats()
{
    // Built once, on the first call. The order shows: the dialog's filter, the written kinds and
    // the sentence of readable kinds all follow it, and formatOfKind takes the first row that
    // lists a kind.
    static const QList<const PictureFormat *> formats {&jpegFormat(), &bitmapFormat(),
        &iconFormat(), &pngFormat(), &gifFormat(), &webpFormat(), &tiffFormat(), &heifFormat(),
        &avifFormat(), &jxlFormat(), &rawFormat()};
    return formats;
}

const PictureFormat *formatOfKind(const QString &kind)
{
    for (const PictureFormat *format : pictureFormats()) {
        if (format->kinds.contains(kind))
            return format;
    }
    return nullptr;
}

const PictureFormat *formatOfFile(const QString &name)
{
    if (!name.contains(u'.'))
        return nullptr;
    return formatOfKind(fileKind(name));
}

QString fileFilterText()
{
    QStringList parts;
    for (const FilterEntry &entry : kFilterEntries)
        parts << entry.text.toString() << entry.masks.toString();
    // Texts and masks alternate, "text|masks|text|masks", so neither may hold a '|' of its own.
    return parts.join(u'|');
}

int everyPictureFilterEntry()
{
    return kEveryPictureEntry;
}

bool filterAdmits(int entry, const QString &name)
{
    // The masks play no part here: a name is admitted by its format's row alone, so masks and rows
    // must be kept in step. A name of no known format is refused by every entry.
    const PictureFormat *format = formatOfFile(name);
    return format && format->filterEntries.contains(entry);
}

QString readableKindsText()
{
    QStringList names;
    for (const PictureFormat *format : pictureFormats())
        names << format->name;
    // takeLast needs a list that is not empty, which the fixed table ensures. Names A, B, C give
    // "A, B или C".
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" или ") + last;
}

namespace {
QString masksOf(const PictureFormat &format)
{
    QStringList masks;
    for (const QString &kind : format.kinds)
        masks << QStringLiteral("*.") + kind.toLower();
    return masks.join(u';');
}
} // namespace

QString openDialogFilter()
{
    QStringList all;
    QStringList entries;
    for (const PictureFormat *format : pictureFormats()) {
        all << masksOf(*format);
        entries << format->name << masksOf(*format);
    }
    // The first pair admits the masks of all formats together; then comes one pair for each
    // format, in table order.
    return QStringLiteral("Снимки и картинки|") + all.join(u';') + u'|' + entries.join(u'|');
}

QList<WrittenKind> writtenKinds()
{
    QList<WrittenKind> kinds;
    for (const PictureFormat *format : pictureFormats())
        kinds << format->written;
    return kinds;
}

QString extensionForKind(const QString &kind)
{
    // Compared exactly, case included. An empty result means the kind is not written, and
    // targetFileName and pictureFileData both refuse on it.
    for (const WrittenKind &written : writtenKinds()) {
        if (written.kind == kind)
            return u'.' + kind.toLower();
    }
    return QString();
}

QString targetFileName(const QString &chosen, const QString &toKind)
{
    const QString extension = extensionForKind(toKind);
    if (extension.isEmpty())
        return QString();
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: in "/a.b/photo" the dot is at 2 and the
    // slash at 4, so the extension is appended. A name without a dot gives -1 and lands here too.
    if (dot <= chosen.lastIndexOf(u'/'))
        return chosen + extension;
    // For ".jpg", "photo.JPG" keeps its ending as typed, while "photo.png" becomes "photo.jpg".
    const QString typed = chosen.mid(dot);
    return chosen.left(dot)
        + (typed.compare(extension, Qt::CaseInsensitive) == 0 ? typed : extension);
}

std::optional<QByteArray> pictureFileData(const Picture &shown, const QString &toKind)
{
    const PictureFormat *format = formatOfKind(toKind);
    // A row that can write may still list kinds it only reads, so the kind itself is checked as
    // well as the row.
    if (shown.isEmpty() || !format || !format->write || extensionForKind(toKind).isEmpty())
        return std::nullopt;
    // An icon becomes no photo, nor a photo an icon.
    if ((shown.kind == Picture::Kind::Icon) != format->isIcon())
        return std::nullopt;
    return format->write(shown);
}

QImage opaqueOverWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    // QPainter converts no colours between spaces, so the space must travel with the pixel values
    // or they would change meaning.
    opaque.setColorSpace(image.colorSpace());
    // A new QImage holds uninitialised pixels; the white must be laid before the picture is
    // blended over it.
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

std::optional<QImage> decodeTurned(const PictureFormat &format, const QString &path, int degrees,
    bool upright, const std::function<QImage(QSize)> &take)
{
    if (format.isIcon())
        return std::nullopt; // an icon is never turned
    // A row's own way of turning comes first; what follows is the generic one, a whole decode and
    // then a turn.
    if (format.decodeTurned)
        return format.decodeTurned(path, degrees, upright, take);
    ViewDecode whole;
    whole.upright = upright;
    auto working = format.decode(path, whole);
    if (!working)
        return std::nullopt;
    const QImage &image = working->picture.image;
    if (image.hasAlphaChannel()) {
        // Its transparency kept: the exact quarter turns work on opaque pixels.
        QImage turned = image.transformed(QTransform().rotate(degrees));
        // This branch allocates its own image and leaves `take` unused.
        return turned.isNull() ? std::nullopt : std::optional(std::move(turned));
    }
    // Anything but 180 counts as a turn that swaps the sides: 4000x3000 turned by 90 needs a
    // 3000x4000 buffer.
    const QSize turnedSize = degrees == 180 ? image.size() : image.size().transposed();
    QImage turned = take ? take(turnedSize) : QImage();
    if (!quarterTurnInto(image, degrees, turned))
        return std::nullopt;
    return turned;
}

std::optional<QImage> readPreview(
    const PictureFormat &format, const QString &path, QSize box, bool upright)
{
    if (format.readPreview)
        return format.readPreview(path, box, upright);
    ViewDecode request;
    request.upright = upright;
    request.box = box;
    auto decoded = format.decode(path, request);
    if (!decoded || decoded->picture.image.isNull())
        return std::nullopt;
    // Whatever size the decoder gave, this step sets the final one: 4000x3000 in a 200x200 box
    // becomes 200x150, and a picture smaller than the box is enlarged to it.
    return decoded->picture.image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
