#include "dialogs/picturepreview.h"

#include "imaging/iccprofile.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/picture.h"
#include "system/filenames.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <optional>

namespace {
constexpr QSize kPreviewSize(200, 200);

// A JPEG decoded at the smallest of the decoder's scales that still fills
// the box: a camera photo's preview costs a fraction of its full decode.
// Fitted first, so the turn and the colours cost only the preview's pixels.
std::optional<QImage> readJpegPreview(const QString &path, QSize box, bool upright)
{
    const auto bytes = readJpegPictureBytes(path);
    const auto size = bytes ? readJpegSize(*bytes) : std::nullopt;
    if (!size || box.isEmpty())
        return std::nullopt;
    const JpegLook look = readJpegLook(*bytes, upright);
    // The box as the stored picture lies in it: a photo stored on its side
    // fills the box once it stands up.
    const QSize stored = look.shownSize(box);
    const double shrink = std::max(
        double(size->width()) / stored.width(), double(size->height()) / stored.height());
    int denominator = 8;
    while (denominator > 1 && denominator > shrink)
        denominator /= 2;
    const auto decoded = decodeJpeg(*bytes, denominator, DctMethod::FastInteger);
    if (!decoded || decoded->isNull())
        return std::nullopt;
    QImage preview = decoded->scaled(stored, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage spare;
    if (!applyJpegLook(preview, look, spare))
        return std::nullopt;
    convertToSrgb(preview);
    return preview;
}
} // namespace

QImage previewPicture(const QString &path, QSize box, bool upright)
{
    if (box.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    const QString kind = fileKind(QFileInfo(path).fileName());
    if (kind == u"JPG" || kind == u"JPEG")
        return readJpegPreview(path, box, upright).value_or(QImage());
    std::optional<QImage> image;
    if (kind == u"BMP") {
        image = readBitmapFile(path);
    } else if (kind == u"ICO") {
        if (auto icon = readIconFile(path, box))
            image = std::move(icon->image);
    }
    if (!image || image->isNull())
        return QImage();
    return image->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

namespace {
void showPreview(QLabel &preview, const QString &path, bool upright)
{
    const QImage picture = previewPicture(path, preview.contentsRect().size(), upright);
    if (picture.isNull())
        preview.clear();
    else
        preview.setPixmap(QPixmap::fromImage(picture));
}

// The name the dialog opens with is no current item of its list: the
// preview shows it when the dialog appears.
class OnShow : public QObject {
public:
    OnShow(QFileDialog &dialog, QLabel &preview, bool upright)
        : QObject(&preview), dialog(dialog), preview(preview), upright(upright)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &dialog && event->type() == QEvent::Show)
            showPreview(preview, dialog.selectedFiles().value(0), upright);
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog &dialog;
    QLabel &preview;
    const bool upright;
};
} // namespace

QLabel *addPicturePreview(QFileDialog &dialog, bool upright)
{
    // The dialog drawn by Qt lays its parts out on a grid whose row 1 holds
    // the folders and the file list; a new column at its right takes the
    // preview.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return nullptr;
    auto *preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(kPreviewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(preview, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
        [preview, upright](const QString &path) { showPreview(*preview, path, upright); });
    new OnShow(dialog, *preview, upright);
    return preview;
}
