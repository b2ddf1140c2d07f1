#pragma once

#include "dialogs/savepicturedialog.h"
#include "imaging/picture.h"
#include "imaging/picturebuffers.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"
#include "imaging/slidethumbnails.h"
#include "system/atomicwrite.h"
#include "system/fileattributes.h"

#include <QPointer>

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ColorPanel;
class DriveBox;
class FullScreenWindow;
class FilterBox;
class PictureAnimation;
class FolderList;
class PictureControl;
class QFileInfo;
class QAction;
class QListWidget;
class QMenu;
class QTimer;
class DetailDecode;
class FolderWatch;
struct FolderEntry;
class PhotoInfoReads;
class PictureZoom;
class PropertiesWindow;
class ReadAhead;
class SortKeys;
class SlideDecodes;
class TForm1;
enum class ViewCommand;

// The window in which one folder of pictures is browsed: navigator, picture,
// slide strip and panorama. Components, fields and operations are public, as
// the main window and the other commands address them directly.
class TFormPreViews : public QWidget {
    Q_OBJECT
public:
    explicit TFormPreViews(TForm1 *mainWindow, QWidget *parent = nullptr);
    ~TFormPreViews() override;

    static constexpr int kSlideSlots = 150;

    // Components.
    ColorPanel *Panel = nullptr; // the whole client area
    PictureControl *Image1 = nullptr;
    ColorPanel *Panel1 = nullptr; // the navigator
    DriveBox *DriveComboBox1 = nullptr;
    FolderList *DirectoryListBox1 = nullptr;
    FilterBox *FilterComboBox1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    ColorPanel *Panel2 = nullptr; // the slide strip
    ColorPanel *Panel3 = nullptr; // the panorama
    QTimer *Timer1 = nullptr;
    QTimer *AnimationTimer = nullptr; // single shot: the next frame of an animated picture is due

    QMenu *PopupMenu1 = nullptr;
    QAction *Tuda1 = nullptr, *Suda1 = nullptr, *LeftRotate1 = nullptr, *RightRotate1 = nullptr,
            *Turn1 = nullptr, *InitialPlace = nullptr, *N3 = nullptr, *Max1 = nullptr,
            *Min1 = nullptr, *Hide1 = nullptr, *Photo1 = nullptr, *Slide1 = nullptr,
            *Study1 = nullptr, *Nature1 = nullptr, *SmallSlide1 = nullptr,
            *AverangeSlide1 = nullptr, *BigSlide1 = nullptr, *N6 = nullptr, *FullSize1 = nullptr,
            *HalfSize1 = nullptr, *QuarterSize1 = nullptr, *EighthSize1 = nullptr, *N14 = nullptr,
            *CopyClip1 = nullptr, *Save1 = nullptr, *Save2 = nullptr, *Delete1 = nullptr,
            *ExifRotate1 = nullptr;
    QAction *FullScreen1 = nullptr; // "Во весь экран"
    QAction *Properties1 = nullptr; // "Свойства"

    // State.
    TForm1 *MainWindowHandle = nullptr; // told when this window closes
    int PanLastX = 0; // pointer at the last panning step, in Panel's frame
    int PanLastY = 0;
    std::array<PictureControl *, kSlideSlots>
        SlideImages {}; // slides by slot, owned by their panel
    bool SlideBuildActive = false; // the timer builds one slide per tick
    bool Panning = false; // the left button is held on the picture
    bool ReenableStepButtons = false; // the next tick re-enables the step buttons
    bool LayoutReady = false; // the layout may run
    bool ModeSwitchPending = false; // SetViewMode ran; the timer completes it
    // A folder (and in it a file) asked for at start or through "Открыть…":
    // the pending switch opens it instead of the folder last shown.
    QString PlaceFolder;
    QString PlaceFile;
    QImage RotatedBitmap; // result of the last turn
    int RotatedDegrees = 0; // the turn shown, clockwise from upright: 0, 90, 180 or 270
    int NavigatorMode = 1; // 1 wide, 2 narrow, 3 hidden
    int JpegScale = 0; // 0 full, 1 half, 2 quarter, 3 eighth
    int SlideWidth = 0;
    int SlideHeight = 0;
    int PictureLeft = 0; // the fitted picture rectangle
    int PictureTop = 0;
    int PictureWidth = 0;
    int PictureHeight = 0;
    int SlideSize = 0; // 0 largest, 2 medium, 4 smallest
    int PanoramaRows = 0;
    int PanoramaColumns = 0;
    int PanoramaGridHeight = 0;
    int PanoramaGridWidth = 0;
    int PanoramaTop = 0;
    int PanoramaLeft = 0;
    int SlideLeft = 0; // left of slot 0 of the strip in Panel2
    int PanoramaRow = 0;
    int ViewMode = 0; // 0 photo, 1 slides, 2 panorama
    int LastWidth = 0; // outer size at the last re-showing layout
    int LastHeight = 0;
    int PreviousViewMode = 0; // ViewMode before the last SetViewMode
    int BuildSlot = 0; // slot of the next slide to build
    int BuildFileIndex = 0; // file of the next slide to build
    int SlideCapacity = 0;
    int BuildLimit = 0; // building stops when BuildSlot reaches it
    int SlideColumns = 0;
    int SlideRows = 0;
    // Reads one slide's picture from its file; it sees no window, so the
    // reading can be moved elsewhere without touching the stepping.
    std::function<SlidePicture(const QString &path, QSize slideSize, const SlideReading &how)>
        loadSlide = readSlidePicture;
    // The desktop's shared thumbnails the slides read and write; shared with
    // the decodes under way, which may outlive a run.
    std::shared_ptr<SlideThumbnails> slideThumbnails = std::make_shared<SlideThumbnails>();
    // Decodes the slides of a run on worker threads ahead of the ticks.
    SlideDecodes *slideDecodes = nullptr;
    // The next picture in the direction of the last step, decoded ahead.
    std::unique_ptr<ReadAhead> readAhead;
    // Zooming Image1 with Ctrl+wheel and the zoom keys; owned by Image1.
    PictureZoom *pictureZoom = nullptr;
    // The photo on view at full size, for a zoom past the JPEG scale shown.
    DetailDecode *detailDecode = nullptr;
    int readAheadDirection = 1; // 1 forward, 2 back
    // The picture alone on the whole screen while the user looks at it so.
    QPointer<FullScreenWindow> FullScreen;
    // The slideshow steps by itself: a file it cannot show is told in the
    // status line, with no one there to answer a message box.
    bool Unattended = false;
    // How long the frame of the animated picture shown stays, in ms; 0 when
    // no animation plays.
    int AnimationFrameDelay = 0;

    // preview.cpp
    void FormCreate();
    void FormClose();
    // layout.cpp
    void PanelResize(QObject *sender);
    void SetViewMode(TForm1 *mainWindow, int mode);
    void Redisplay();
    void HideSlides(int first, int end);
    void Max1Click(QObject *sender);
    void SmallSlide1Click(QObject *sender);
    void AverangeSlide1Click(QObject *sender);
    void BigSlide1Click(QObject *sender);
    // viewmodes.cpp
    void Photo1Click(QObject *sender);
    void Slide1Click(QObject *sender);
    void Study1Click(QObject *sender);
    void Image1DblClick(QObject *sender);
    void SlideClick(QObject *sender);
    void CompleteModeSwitch();
    // folderscan.cpp
    void ScanFolder();
    void DirectoryListBox1Change(QObject *sender);
    void FilterComboBox1Change(QObject *sender);
    // Goes to `folder` as if opened in the folder list and shows `fileName`
    // there (the first file when it is empty or not listed); only that file
    // is read.
    void OpenPlace(const QString &folder, const QString &fileName);
    // Whether the scan lists `entry` under the filter entry `filterIndex`
    // (0 admits every picture kind).
    static bool ListsFile(const QFileInfo &entry, int filterIndex);
    // The same for a file known by its name, size and whether it is a
    // regular file (links followed).
    static bool ListsFile(const QString &name, qint64 size, bool regular, int filterIndex);
    // The list's order by name: letter case ignored, ties in the
    // case-sensitive order.
    static bool listedBefore(const QString &a, const QString &b);
    // The order of the file list, for the scan and for every file listed
    // later: whether `a` is listed before `b`.
    std::function<bool(const QString &a, const QString &b)> listOrder = listedBefore;
    // Follows the folder shown, so files other programs add, remove or
    // rename there are listed without a scan; made by the first scan.
    FolderWatch *folderWatch = nullptr;
    // sortorder.cpp
    // The main window's "Сортировка" changed: the list takes the new order,
    // the selected file staying selected.
    void SortOrderChanged();
    // display.cpp
    void ListBox1Click(QObject *sender);
    void FitPicture(int Width, int Height);
    void ApplyPictureRect();
    void FullSize1Click(QObject *sender);
    void Nature1Click(QObject *sender);
    void MarkJpegScale(); // check marks of both windows' scale items
    void ShowPicture(Picture picture); // into Image1, keeping the old pixels for reuse
    QString FilePath(const QString &name) const; // full path of a listed file
    static QString FileKind(const QString &name); // upper-cased text after the last "."
    void readNextAhead(); // starts decoding the file a step would show next
    // No picture to show: the view emptied, the file information line
    // cleared and the commands that need a picture disabled in both windows.
    void ClearView();
    // The picture in Image1 was read from the current file (turned or not):
    // only then may a command save, copy or turn it as that file's.
    bool showsCurrentFile() const;
    // properties.cpp
    // Opens "Свойства" on the current file, or brings it to the front.
    void Properties1Click(QObject *sender);
    void ShowProperties(); // the open window follows the current file
    // The line of date taken, camera and exposure in full screen (key I).
    bool FullScreenInfoOn() const;
    void SetFullScreenInfo(bool on);
    // zoom.cpp
    void CreateZoom();
    // Where a zoomed picture may stand in Panel: beside the navigator, above
    // the strip.
    QRect ZoomRoom() const;
    // Back to the fitted view, leaving the actual-size view as a step does.
    void RefitPicture();
    void TellZoom(); // "Масштаб N %" in the status line while zoomed
    // `view`, showing the picture on view, is zoomed past the pixels it
    // holds: the photo is decoded at full size to be drawn in its place.
    void FetchDetail(PictureControl *view);
    const QString &ShownPath() const { return shownFile; }
    // panning.cpp
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void Image1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton button);
    // rotation.cpp
    bool RotatePicture(int Degrees);
    void LeftRotate1Click(QObject *sender);
    void RightRotate1Click(QObject *sender);
    void Turn1Click(QObject *sender);
    void InitialPlaceClick(QObject *sender);
    // orientation.cpp
    void ExifRotate1Click(QObject *sender);
    // The item was turned on or off: the picture and the slides are shown anew.
    void ExifRotateChanged();
    // timer.cpp
    void Timer1Timer(QObject *sender);
    // slides.cpp
    void BuildStripSlide();
    void BuildPanoramaSlide();
    bool Step(int direction); // 1 forward, 2 back; false when there is nothing to step to
    void Tuda1Click(QObject *sender);
    void Suda1Click(QObject *sender);
    // viewkeys.cpp
    void RunViewCommand(ViewCommand command); // a viewer's key or the wheel
    // fullscreen.cpp
    void FullScreen1Click(QObject *sender); // enters full screen, or leaves it
    void LeaveFullScreen(); // back to the view mode entered from, on the file reached
    QSize ShownOwnSize() const; // of the picture shown, before any decoding scale
    // animation.cpp
    // Plays the frames of the animated file at `path` after its first one,
    // which the view shows; nothing when it has one frame.
    void startAnimation(const PictureFormat &format, const QString &path);
    void stopAnimation(); // the frame shown stays
    void AnimationTimerTimer(); // shows the next frame and waits for the one after
    // unattended.cpp
    void TellUnshown(const QString &path); // in the status line, for the slideshow
    // partlyshown.cpp
    void TellPartlyShown(); // while a JPEG decoded only in part is shown
    // fileinfo.cpp
    bool ShowFileInfo(int index); // false when the file cannot be looked up
    void SlideMouseMove(QObject *sender, Qt::KeyboardModifiers shift, int X, int Y);

    // fileops/: saving, converting, deleting and copying the shown picture.
    // The dialog lives as long as the window, so it opens on the entry
    // chosen last.
    SavePictureDialog SavePictureDialog1 {
        QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                       "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico")};
    // Puts a picture's bytes into the file being written; tests put a
    // failing one here.
    std::function<bool(QIODevice &, const QByteArray &)> PictureDataWriter = writeWhole;
    // What a save command takes when it starts: the file and the picture
    // shown then, whatever the view shows by the time its dialog closes.
    struct ShownFile {
        QString path;
        const PictureFormat *format = nullptr; // of its name
        Picture picture;
        int turn = 0; // degrees the user turned it clockwise from how it was shown
        bool upright = false; // shown as its EXIF Orientation says
        // The file's identity when its picture was read to be shown: a save
        // whose file is no longer that one writes nothing.
        std::optional<FileIdentity> identity {};
    };
    // fileops/save.cpp
    void Save1Click(QObject *sender);
    void Save2Click(QObject *sender);
    // What a save command takes of the file `name` as it is shown now.
    ShownFile shownFileNow(const QString &name) const;
    // Writes `From`'s picture as `ToKind` to the full path `Target`.
    // "Сохранить  как..." of `from`, shown as `name`, the dialog opening on
    // `chosenKind`'s entry when given, else on the one chosen last.
    void saveAs(const ShownFile &from, const QString &name, const QString &chosenKind);
    void WritePicture(const ShownFile &From, const QString &ToKind, const QString &Target);
    // The folder shown still exists; else the save failure is reported.
    bool folderStillThere();
    // fileops/delete.cpp
    void Delete1Click(QObject *sender);
    // fileops/clipboard.cpp
    void CopyClip1Click(QObject *sender);
    // fileops/reselect.cpp
    // After a file command changed the folder: scans it again, then selects
    // and shows the file `name` when it is listed, else the one at `row`
    // (the last when fewer are left), and keeps the folder as "filedir".
    void RescanAndShow(const QString &name, int row);

    // The folder the list shows, as the scan and the history record it.
    QString FolderText() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // preview.cpp
    void createNavigator();
    void createPopupMenu();
    QAction *addItem(const QString &caption, int tag, void (TFormPreViews::*handler)(QObject *));
    void assignShortcuts();
    // layout.cpp
    void setSlideCommandsEnabled(bool enabled);
    bool slidesShown() const; // the strip or the panorama is visible
    bool restartSlides(int fromFile); // false when nothing is to be built
    void enableStepButtons();
    void applySlideGeometry();
    // display.cpp
    void setTurnCommandsEnabled(bool enabled);
    std::optional<QSize> stillShown(const QString &path, int denominator) const;
    void setPictureCommandsEnabled(bool enabled); // save, delete, copy, turns of both windows
    void reportUnreadable(const QString &path, const QString &formatName);
    // The current file cannot be shown: the view is emptied, the commands
    // that need a picture are disabled (all but delete), and it is reported.
    void refuseUnreadable(const QString &path, const QString &kindText, bool panorama);
    void forgetPicture(); // Image1 empty, its rectangle and the turned bitmap gone
    // timer.cpp
    void paceTimer();
    // slides.cpp
    int stripCapacity() const; // slides the strip holds, at most 15
    SlideReading slideReading() const; // as the settings ask now
    int panoramaCapacity() const; // slides of the panorama's grid, at most 150
    void layOutPanoramaGrid();
    QRect slotPlace(int slot, const ColorPanel *panel) const;
    PictureControl *slideAt(int slot, ColorPanel *panel); // made or moved to the panel, placed
    void placeSlide(int slot, int file, ColorPanel *panel);
    bool slidePictureReady(ColorPanel *panel); // false while the tick must wait for it
    void buildNextSlide(ColorPanel *panel);
    void startBuildRun(int slot, int limit, int file);
    void endBuildRun();
    bool buildRunUnderWay() const;
    void rebuildSlidesFrom(int file);
    void moveSlide(int from, int to, ColorPanel *panel);
    void selectFile(int index);
    void stepStrip(int direction, int from);
    void stepPanorama(int direction, int from);
    // folderscan.cpp
    void recordInHistory(const QString &folder);
    // properties.cpp
    void readProperties(); // the current file's, into the window
    void raiseProperties();
    // sortorder.cpp
    void createSortOrder(); // the list order that follows the main window's
    bool orderedBefore(const QString &a, const QString &b);
    qint64 sortKeyOfListed(const QString &name); // read now for a file listed since
    void keysForScan(const QList<QFileInfo> &entries); // before the scan sorts its names
    void readSortKeys(); // of every listed file, on workers, then the list is ordered once
    void readAddedDates();
    void resortList(); // in listOrder, keeping the selection; the slides follow
    // Selects and shows the listed file at `row` (clamped to the list); false
    // when the list is empty and the view was emptied.
    bool showListedFile(int row);
    // folderfollow.cpp
    // The folder just scanned is followed from the files the scan read.
    void followFolder(const QString &folder, std::vector<FolderEntry> listed);
    // The folder watch saw files change: the list takes the difference.
    void takeFolderChanges(const std::vector<FolderEntry> &changed, const QStringList &removed);
    void applyFolderChanges(); // a slice of the changes taken, then the rest later
    void folderGone(); // the folder shown was removed: nothing is listed
    int listedRow(const QString &name) const; // where `name` stands or would stand
    struct FolderChanges;
    std::shared_ptr<FolderChanges> folderChanges; // taken, not yet applied

    TForm1 *mainForm = nullptr;
    // Sort keys of the listed files for the order chosen (a time or a size);
    // while keysPending they are being read and the list stays by name.
    QHash<QString, qint64> listKeys;
    bool keysPending = false;
    SortKeys *sortKeys = nullptr;
    SortKeys *addedSortKeys = nullptr; // the dates of files listed since
    QStringList addedDates;
    qreal slidesRatio = 0; // the device pixel ratio the slides were read for
    QPointer<PropertiesWindow> propertiesWindow; // made when first asked for
    PhotoInfoReads *propertiesReads = nullptr; // its file's data, read on a worker
    std::shared_ptr<bool> propertiesAnswered; // the latest reading has answered
    bool propertiesOpening = false; // asked for, shown when its data comes
    int fullScreenFrom = 0; // ViewMode when full screen was entered
    int fullScreenPrevious = 0; // and PreviousViewMode
    // The photo Image1 shows as decoded from its file, at the scale in use.
    struct ShownDecode {
        QString path;
        int denominator = 0;
        QSize fullSize;
        qint64 imageKey = 0; // of the image as shown; a turn shows another
        bool partial = false; // its data ended early or broke off
    };
    ShownDecode shownDecode;
    QString shownFile; // the file Image1's picture was read from; empty for none
    std::optional<FileIdentity> shownIdentity; // of shownFile, as it was read
    PictureBuffers buffers; // pixels of pictures let go, reused by the next decode or turn
    std::unique_ptr<PictureAnimation> animation; // the frames still to play
    std::chrono::steady_clock::time_point animationDue; // when the frame shown was due
};

// Ticks of the browser's timer, counted over the whole run; the file
// information line is wiped every 1000 of them.
extern int InfoClearTicks;
