// Zooming the picture on view: its room, the way back to the fitted view,
// the status line and the full-size decode that gives a zoom its detail.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/detaildecode.h"
#include "browser/fullscreen.h"
#include "widgets/colorpanel.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"
#include "widgets/statuspanels.h"

#include <QAction>

namespace {
const QString kZoomPrefix = QStringLiteral("Масштаб ");

// Device pixels a pixel of the image drawn covers: past 1 it holds less
// than the zoom shows.
double magnification(const PictureControl &view)
{
    const QImage &image = view.picture().image;
    if (!view.zoom() || image.isNull())
        return 0;
    return view.zoom()->scale * view.zoomedPhoto().width() / image.width();
}
} // namespace

void TFormPreViews::CreateZoom()
{
    // After the plain keys, so a zoomed picture's arrows pan before they step.
    pictureZoom = new PictureZoom(Image1,
        {[this] { return ZoomRoom(); },
            [this] { return Panel3->isHidden() ? ShownOwnSize() : QSize(); },
            [this] { RefitPicture(); }});
    detailDecode = new DetailDecode(this);
    detailDecode->done = [this](qint64 forImage, ViewPicture picture) {
        // Only into a view that still shows the image it was decoded for,
        // from the same file.
        if (!shownIdentity || picture.identity != *shownIdentity)
            return;
        for (PictureControl *view : {Image1, FullScreen ? FullScreen->Image1 : nullptr}) {
            if (view && view->picture().image.cacheKey() == forImage && view->zoom()
                && picture.picture.image.size() == view->zoomedPhoto())
                view->setDetail(picture.picture.image);
        }
    };
    connect(Image1, &PictureControl::zoomChanged, this, [this] {
        TellZoom();
        FetchDetail(Image1);
    });
}

QRect TFormPreViews::ZoomRoom() const
{
    const QRect inside = Panel->contentsRect();
    const int left = Panel1->x() + Panel1->width();
    const int bottom = Panel2->isHidden() ? inside.bottom() + 1 : Panel2->y();
    return QRect(QPoint(left, inside.top()), QPoint(inside.right(), bottom - 1));
}

void TFormPreViews::RefitPicture()
{
    // An icon is never zoomed and keeps the place it was shown in; the
    // fitted rectangle is a photo's.
    if (Image1->picture().kind == Picture::Kind::Icon)
        return;
    if (Image1->AutoSize) {
        // The actual-size view ends, as at a step.
        Nature1->setEnabled(true);
        Image1->Stretch = true;
        Image1->AutoSize = false;
        setTurnCommandsEnabled(showsCurrentFile());
    }
    ApplyPictureRect();
}

void TFormPreViews::TellZoom()
{
    StatusPanels &status = *mainForm->StatusBar1;
    if (Image1->zoom())
        status.setPanelText(
            1, kZoomPrefix + QString::number(pictureZoom->percent()) + QStringLiteral(" %"));
    else if (status.panelText(1).startsWith(kZoomPrefix)) {
        status.setPanelText(1, QString());
        // The scale covered a damaged picture's notice; it is still so.
        TellPartlyShown();
    }
}

void TFormPreViews::FetchDetail(PictureControl *view)
{
    const QImage &image = view->picture().image;
    // Only the photo as decoded from its file at a reduced scale: a turned
    // picture is another image, and other formats are shown whole.
    if (image.isNull() || image.cacheKey() != shownDecode.imageKey || shownDecode.denominator <= 1
        || shownDecode.path != shownFile || !view->detail().isNull() || magnification(*view) <= 1.0
        || detailDecode->underWayFor(image.cacheKey()))
        return;
    const PictureFormat *format = formatOfFile(shownFile);
    if (!format || !format->scaledDecoding)
        return;
    // A full-size buffer let go before saves the pages a new one costs.
    detailDecode->start(*format, shownFile, mainForm->ExifRotate, image.cacheKey(),
        buffers.take(shownDecode.fullSize, QImage::Format_RGB32));
}
