#include "dialogs/picturepreview.h"

#include "imaging/jpegcodec.h"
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
std::optional<QImage> readJpegPreview(const QString &path, QSize box)
{
    const auto bytes = readJpegFileBytes(path);
    const auto size = bytes ? readJpegSize(*bytes) : std::nullopt;
    if (!size || box.isEmpty())
        return std::nullopt;
    const double shrink
        = std::max(double(size->width()) / box.width(), double(size->height()) / box.height());
    int denominator = 8;
    while (denominator > 1 && denominator > shrink)
        denominator /= 2;
    return decodeJpeg(*bytes, denominator, DctMethod::FastInteger);
}
} // namespace

QImage previewPicture(const QString &path, QSize box)
{
    if (box.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    const QString kind = fileKind(QFileInfo(path).fileName());
    std::optional<QImage> image;
    if (kind == u"JPG" || kind == u"JPEG") {
        image = readJpegPreview(path, box);
    } else if (kind == u"BMP") {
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
void showPreview(QLabel &preview, const QString &path)
{
    const QImage picture = previewPicture(path, preview.contentsRect().size());
    if (picture.isNull())
        preview.clear();
    else
        preview.setPixmap(QPixmap::fromImage(picture));
}

// The name the dialog opens with is no current item of its list: the
// preview shows it when the dialog appears.
class OnShow : public QObject {
public:
    OnShow(QFileDialog &dialog, QLabel &preview)
        : QObject(&preview), dialog(dialog), preview(preview)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &dialog && event->type() == QEvent::Show)
            showPreview(preview, dialog.selectedFiles().value(0));
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog &dialog;
    QLabel &preview;
};
} // namespace

QLabel *addPicturePreview(QFileDialog &dialog)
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
        [preview](const QString &path) { showPreview(*preview, path); });
    new OnShow(dialog, *preview);
    return preview;
}
