#include "dialogs/picturepreview.h"

#include "imaging/pictureformat.h"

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
} // namespace

QImage previewPicture(const QString &path, QSize box, bool upright)
{
    if (box.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    const PictureFormat *format = formatOfFile(QFileInfo(path).fileName());
    return format ? readPreview(*format, path, box, upright).value_or(QImage()) : QImage();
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
