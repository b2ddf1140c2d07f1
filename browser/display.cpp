// Showing the current file: reading it by kind, fitting it into the view,
// the JPEG scale and the actual-size view.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/detaildecode.h"
#include "browser/fullscreen.h"
#include "browser/readahead.h"
#include "browser/slidedecodes.h"
#include "dialogs/dialogs.h"
#include "imaging/pictureformat.h"
#include "system/filenames.h"
#include "system/terminationsignal.h"
#include "widgets/busycursor.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QAction>
#include <QListWidget>
#include <QScopeGuard>
#include <QTimer>

namespace {
int scaleDenominator(int jpegScale)
{
    switch (jpegScale) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 8;
    }
}
} // namespace

QString TFormPreViews::FileKind(const QString &name)
{
    return fileKind(name);
}

QString TFormPreViews::FilePath(const QString &name) const
{
    const QString folder = DirectoryListBox1->Directory();
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void TFormPreViews::reportUnreadable(const QString &path, const QString &kindText)
{
    if (Unattended) {
        TellUnshown(path);
        return;
    }
    dialogs().messageBox(QStringLiteral("Файл ") + path + QStringLiteral(" не является файлом ")
            + kindText
            + QStringLiteral(" или файл отсутствует\n на диске. Удалите файл если "
                             "он присутствует на диске!"),
        QStringLiteral("Ошибка"), Dialogs::Buttons::Ok, Dialogs::Icon::None);
}

void TFormPreViews::enableStepButtons()
{
    mainForm->SpeedButton8->setEnabled(true);
    mainForm->SpeedButton7->setEnabled(true);
}

void TFormPreViews::setTurnCommandsEnabled(bool enabled)
{
    for (QWidget *button : std::initializer_list<QWidget *> {mainForm->SpeedButton4,
             mainForm->SpeedButton6, mainForm->SpeedButton5, mainForm->SpeedButton13})
        button->setEnabled(enabled);
    CopyClip1->setEnabled(enabled);
}

void TFormPreViews::ListBox1Click(QObject *sender)
{
    // Whatever it shows next, the animation shown before ends here.
    stopAnimation();
    // An open "Свойства" and full screen's line follow the file, shown or refused.
    const auto followed = qScopeGuard([this] {
        ShowProperties();
        if (FullScreen)
            FullScreen->ShowInfoLine();
    });
    const int current = ListBox1->currentRow();
    if (current < 0)
        return;
    const QString name = ListBox1->item(current)->text();
    if (!name.contains(u'.'))
        return;
    const PictureFormat *format = formatOfFile(name);
    const QString path = FilePath(name);
    const bool panorama = !Panel3->isHidden();
    // An emptied view took away the commands that need a picture.
    const bool viewWasEmpty = Image1->picture().isEmpty();
    const BusyCursor busy; // reading a large picture takes a second or two
    const int denominator = scaleDenominator(JpegScale);

    if (!format) {
        // No format reads it: nothing is shown.
    } else if (format->isIcon()) {
        setTurnCommandsEnabled(false);
        const int h = Panel2->isHidden() ? Panel2->height() : 0;
        const int e = Panel1->x() + Panel1->width();
        Image1->setGeometry(
            e + (Panel->width() - e) / 2 - 50, (Panel->height() - h) / 2 - 50, 100, 100);
        if (!panorama) {
            ViewDecode request;
            request.box = Image1->size();
            auto icon = format->decode(path, request);
            if (!icon) {
                refuseUnreadable(path, format->messageName, panorama);
                enableStepButtons();
                return;
            }
            ShowPicture(std::move(icon->picture));
            shownFile = path;
            shownIdentity = icon->identity;
        }
    } else if (panorama) {
        // Hidden behind the slides: at most its place is worked out, from
        // the header, and the decoding threads have the cores to themselves.
        if (format->panorama == PanoramaPlacing::ByHeader) {
            const auto header = format->readHeader(path, mainForm->ExifRotate);
            if (!header) {
                refuseUnreadable(path, format->messageName, panorama);
                return;
            }
            const QSize upright = header->upright();
            FitPicture(upright.width(), upright.height());
        }
        ApplyPictureRect();
        setTurnCommandsEnabled(false);
    } else if (const auto shown
        = format->scaledDecoding ? stillShown(path, denominator) : std::nullopt) {
        // Shown again unchanged, after a mode switch or a resize: refitted,
        // not decoded anew.
        FitPicture(shown->width(), shown->height());
        ApplyPictureRect();
        shownFile = path;
        RotatedDegrees = 0;
        setTurnCommandsEnabled(true);
    } else {
        // Decoded while the user looked at the previous picture, or now.
        auto decoded = format->readsAhead ? readAhead->take(path, denominator) : std::nullopt;
        if (!decoded) {
            // Decoded into a spare buffer, taken once the decoder has
            // accepted the file: the previous picture stays on screen
            // until the new one decoded whole. The end of the session is
            // heard only once this returns: a signal gives the decode up,
            // and the program closes.
            QImage spare;
            ViewDecode request;
            request.denominator = denominator;
            request.upright = mainForm->ExifRotate;
            request.into = &spare;
            request.take
                = [this](QSize output) { return buffers.take(output, QImage::Format_RGB32); };
            request.stop = &terminationRequested();
            decoded = format->decode(path, request);
            if (!decoded) {
                buffers.giveBack(std::move(spare));
                if (terminationRequested())
                    return;
                // To the user it is a file that cannot be shown like any other.
                refuseUnreadable(path, format->messageName, panorama);
                return;
            }
        }
        FitPicture(decoded->fullSize.width(), decoded->fullSize.height());
        ApplyPictureRect();
        ShowPicture(std::move(decoded->picture));
        shownDecode = ShownDecode {path, denominator, decoded->fullSize,
            Image1->picture().image.cacheKey(), decoded->partial};
        shownFile = path;
        shownIdentity = decoded->identity;
        RotatedDegrees = 0;
        setTurnCommandsEnabled(true);
        // Played in photo mode only: the slides stand still.
        if (ViewMode == 0)
            startAnimation(*format, path);
    }

    const bool icon = format && format->isIcon();
    if (viewWasEmpty && format) {
        // Back as the view mode allows them; an icon cannot be turned or copied.
        setPictureCommandsEnabled(!panorama);
        if (icon)
            setTurnCommandsEnabled(false);
    }

    // With a sender a visible strip or panorama is rebuilt from this file.
    bool building = false;
    if (slidesShown() && !ModeSwitchPending && sender) {
        HideSlides(0, kSlideSlots); // also those past a capacity that shrank
        building = restartSlides(current);
    }
    if (!building)
        enableStepButtons();

    if (icon || !panorama) {
        for (QAction *item : {LeftRotate1, RightRotate1, Turn1, InitialPlace})
            item->setEnabled(!icon);
    }
    TellPartlyShown();
    // Once the window is idle, the next picture is decoded ahead.
    if (!panorama)
        QTimer::singleShot(0, this, [this] { readNextAhead(); });
}

void TFormPreViews::readNextAhead()
{
    const int count = ListBox1->count();
    const int current = ListBox1->currentRow();
    if (count < 2 || current < 0 || !Panel3->isHidden())
        return;
    const int next = readAheadDirection == 2 ? (current > 0 ? current - 1 : count - 1)
                                             : (current < count - 1 ? current + 1 : 0);
    const QString name = ListBox1->item(next)->text();
    const PictureFormat *format = formatOfFile(name);
    if (!format || !format->readsAhead)
        return;
    const QString path = FilePath(name);
    const int denominator = scaleDenominator(JpegScale);
    if (readAhead->holds(path, denominator))
        return;
    // Photos of one folder are mostly of one size: a buffer like the shown
    // picture's is likely to be reused as it is.
    readAhead->start(*format, path, denominator,
        buffers.take(Image1->picture().image.size(), QImage::Format_RGB32), mainForm->ExifRotate);
}

std::optional<QSize> TFormPreViews::stillShown(const QString &path, int denominator) const
{
    const QImage &shown = Image1->picture().image;
    // A turned picture or another file's is a different image.
    if (shown.isNull() || shown.cacheKey() != shownDecode.imageKey || shownDecode.path != path
        || shownFile != path || shownDecode.denominator != denominator)
        return std::nullopt;
    // Replaced, changed or made a link to another file: read anew, so the
    // picture and the identity a save checks are the new file's.
    if (!shownIdentity || fileIdentity(path) != shownIdentity)
        return std::nullopt;
    return shownDecode.fullSize;
}

void TFormPreViews::refuseUnreadable(const QString &path, const QString &kindText, bool panorama)
{
    // The picture of the file before must not pass for this one: a save
    // would write it over this file.
    forgetPicture();
    setPictureCommandsEnabled(false);
    // The message asks the user to delete the file, so that stays possible
    // where the view mode allows it.
    if (!panorama) {
        Delete1->setEnabled(true);
        mainForm->Delete1->setEnabled(true);
    }
    reportUnreadable(path, kindText);
}

void TFormPreViews::forgetPicture()
{
    stopAnimation();
    ShowPicture(Picture {});
    shownFile.clear();
    shownIdentity.reset();
    shownDecode = ShownDecode {};
    PictureLeft = PictureTop = PictureWidth = PictureHeight = 0;
    ApplyPictureRect();
    RotatedBitmap = QImage();
    RotatedDegrees = 0;
}

bool TFormPreViews::showsCurrentFile() const
{
    const int current = ListBox1->currentRow();
    return current >= 0 && !shownFile.isEmpty() && !Image1->picture().isEmpty()
        && shownFile == FilePath(ListBox1->item(current)->text());
}

void TFormPreViews::ClearView()
{
    forgetPicture();
    slideDecodes->cancel();
    HideSlides(0, kSlideSlots);
    mainForm->StatusBar1->setPanelText(1, QString());
    setPictureCommandsEnabled(false);
}

void TFormPreViews::setPictureCommandsEnabled(bool enabled)
{
    for (QAction *item :
        {CopyClip1, Save1, Save2, Delete1, LeftRotate1, RightRotate1, Turn1, InitialPlace,
            mainForm->CopyClipBoard2, mainForm->Save1, mainForm->Save2, mainForm->Delete1,
            mainForm->Initial, mainForm->Turn, mainForm->Left1, mainForm->Right1})
        item->setEnabled(enabled);
    for (QWidget *button : std::initializer_list<QWidget *> {mainForm->SpeedButton4,
             mainForm->SpeedButton5, mainForm->SpeedButton6, mainForm->SpeedButton13})
        button->setEnabled(enabled);
}

void TFormPreViews::ShowPicture(Picture picture)
{
    detailDecode->cancel(); // the detail of the picture shown before is not wanted
    QImage detail = Image1->detail();
    buffers.giveBack(Image1->setPicture(std::move(picture)).image);
    // Dropped by the views along with their picture: its pixels are reused.
    if (!detail.isNull())
        buffers.giveBack(std::move(detail));
}

void TFormPreViews::FitPicture(int Width, int Height)
{
    if (Width == 0 || Height == 0)
        return;
    // Single precision and truncation throughout, so every picture lands on
    // the same pixels whatever the caller.
    const int s = Panel2->isHidden() ? 0 : Panel2->height();
    const int availW = Panel2->width();
    const int availH = Panel->height() - s;
    const float aspect = float(Width) / float(Height);
    const int dw = int(float(availW) / float(Width) * 10000.0f);
    const int dh = int(float(availH) / float(Height) * 10000.0f);
    const int navigator = Panel1->width();

    if (dw >= 10000 && dh >= 10000) {
        PictureWidth = Width;
        PictureHeight = Height;
        PictureLeft = navigator + (availW - Width) / 2;
        PictureTop = (availH - Height) / 2;
    } else if (dw >= 10000) {
        PictureHeight = Panel1->height() - s - 2;
        PictureWidth = int(float(PictureHeight) * aspect);
        PictureTop = (availH - PictureHeight) / 2;
        PictureLeft = (availW - PictureWidth) / 2 + navigator;
    } else if (dh >= 10000) {
        PictureHeight = int(float(availW - 2) / aspect);
        PictureWidth = availW - 4;
        PictureLeft = navigator + 1;
        PictureTop = (availH - PictureHeight) / 2;
    } else if (dw > dh) {
        const int h0 = availH - 2;
        const int w0 = int(float(h0) * aspect);
        if (w0 <= availW) {
            PictureHeight = h0;
            PictureWidth = w0;
        } else {
            const float k = float(w0) / float(availW);
            PictureWidth = availW - 2;
            PictureHeight = int(float(h0) / k);
        }
        PictureTop = (availH - PictureHeight) / 2;
        PictureLeft = (availW - PictureWidth) / 2 + navigator;
    } else {
        const int w0 = availW - 2;
        const int h0 = int(float(w0) / aspect);
        if (h0 <= availH) {
            PictureHeight = h0;
            PictureWidth = w0 - 2;
        } else {
            const float k = float(h0) / float(availH);
            PictureHeight = availH - 2;
            PictureWidth = int(float(w0) / k) - 2;
        }
        PictureLeft = navigator + 1;
        PictureTop = (availH - PictureHeight) / 2;
    }
}

void TFormPreViews::ApplyPictureRect()
{
    Image1->clearZoom(); // laid out anew: fitted again
    Image1->setGeometry(
        PictureLeft, PictureTop, std::max(PictureWidth, 0), std::max(PictureHeight, 0));
    if (Image1->AutoSize)
        Image1->fitToPicture();
}

void TFormPreViews::FullSize1Click(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    if (!item)
        return;
    JpegScale = item->data().toInt();
    mainForm->WriteSettingInt(QStringLiteral("compres"), JpegScale);
    Redisplay();
    MarkJpegScale();
}

void TFormPreViews::MarkJpegScale()
{
    const std::array<QAction *, 4> mainScales {
        mainForm->FullSize1, mainForm->HalfSize1, mainForm->QuarterSize1, mainForm->EighthSize11};
    const std::array<QAction *, 4> popupScales {FullSize1, HalfSize1, QuarterSize1, EighthSize1};
    for (int i = 0; i < 4; ++i) {
        mainScales[i]->setChecked(i == JpegScale);
        popupScales[i]->setChecked(i == JpegScale);
    }
}

void TFormPreViews::Nature1Click(QObject *)
{
    Image1->clearZoom();
    Nature1->setEnabled(false);
    Image1->Stretch = false;
    Image1->AutoSize = true;
    Image1->fitToPicture();
    for (QWidget *button : std::initializer_list<QWidget *> {mainForm->SpeedButton4,
             mainForm->SpeedButton5, mainForm->SpeedButton6, mainForm->SpeedButton13})
        button->setEnabled(false);
    for (QWidget *button : std::initializer_list<QWidget *> {
             mainForm->SpeedButton1, mainForm->SpeedButton2, mainForm->SpeedButton12})
        button->setEnabled(true);
    Image1->move(Panel1->width(), 1);
}
