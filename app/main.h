#pragma once

#include "dialogs/colordialog.h"
#include "dialogs/settingsnotices.h"
#include "settings/settingskey.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class ColorPanel;
class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QTimer;
class SpeedButton;
class StatusPanels;
class TFormCover;
class TFormPreViews;

// The program's frame: toolbar, main menu, status bar, and the client area
// that holds the browser or the cover.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Toolbar, left group then right group.
    ColorPanel *Panel = nullptr;
    SpeedButton *SpeedButton1 = nullptr;
    SpeedButton *SpeedButton2 = nullptr;
    SpeedButton *SpeedButton12 = nullptr;
    SpeedButton *SpeedButton3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    SpeedButton *SpeedButton4 = nullptr;
    SpeedButton *SpeedButton5 = nullptr;
    SpeedButton *SpeedButton13 = nullptr;
    SpeedButton *SpeedButton6 = nullptr;
    QLineEdit *Edit1 = nullptr;
    SpeedButton *SpeedButton7 = nullptr;
    SpeedButton *SpeedButton8 = nullptr;
    SpeedButton *SpeedButton9 = nullptr;
    SpeedButton *SpeedButton10 = nullptr;
    SpeedButton *SpeedButton11 = nullptr;

    StatusPanels *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    ColorDialog ColorDialog1; // opens on the colour of what it colours
    QMdiArea *ClientArea = nullptr;

    // Main menu.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N1 = nullptr;
    QAction *Open1 = nullptr, *N24 = nullptr; // "Открыть…" and a separator
    QAction *Save1 = nullptr, *Save2 = nullptr, *CopyClipBoard2 = nullptr, *Delete1 = nullptr,
            *N23 = nullptr, *Exit1 = nullptr;
    QMenu *N3 = nullptr;
    QAction *Photo1 = nullptr, *Slide1 = nullptr, *Study1 = nullptr;
    QMenu *N2 = nullptr;
    QAction *N12 = nullptr, *BigSlide1 = nullptr, *AverageSlide1 = nullptr, *SmallSlide1 = nullptr,
            *N9 = nullptr, *Size31 = nullptr, *Size21 = nullptr, *Size11 = nullptr, *N6 = nullptr,
            *ButtonColor = nullptr, *PreViewPanel1 = nullptr, *PanelSlides1 = nullptr,
            *ButtonNavigateViewColor1 = nullptr, *WindowsDisk = nullptr, *Directory = nullptr,
            *Filter = nullptr, *Filepanel = nullptr, *Pause1 = nullptr, *N7 = nullptr,
            *ExifRotate1 = nullptr, *ThumbCache1 = nullptr;
    QAction *FullScreen1 = nullptr, *N15 = nullptr; // "Во весь экран" and a separator
    QMenu *SortMenu = nullptr; // "Сортировка"
    QAction *SortByName1 = nullptr, *SortByDate1 = nullptr, *SortByTime1 = nullptr,
            *SortBySize1 = nullptr, *SortReverse1 = nullptr;
    QMenu *N11 = nullptr;
    QAction *N21 = nullptr, *Tuda1 = nullptr, *Suda1 = nullptr, *N14 = nullptr, *Initial = nullptr,
            *Left1 = nullptr, *Right1 = nullptr, *Turn = nullptr, *Properties1 = nullptr,
            *JPG1 = nullptr, *FullSize1 = nullptr, *HalfSize1 = nullptr, *QuarterSize1 = nullptr,
            *EighthSize11 = nullptr;
    QAction *N8 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Help2 = nullptr, *About1 = nullptr;

    // State.
    QPointer<TFormCover> FormCover; // the cover while CoverOpen; it disposes of itself
    TFormPreViews *FormPreViews = nullptr; // the browser while BrowserOpen
    QPointer<QMdiSubWindow> BrowserWindow; // the sub-window that holds the browser
    int PauseIndex = 0; // slideshow pause is PauseIndex + 4 ticks
    int TickCounter = 0; // ticks counted by the slideshow
    bool CoverOpen = false;
    bool BrowserOpen = false;
    bool CloseRequested = false; // the settings could not be read: the program ends
    bool ExifRotate = true; // JPEGs are shown upright by their EXIF Orientation ("exifrotate")
    bool ThumbCache = true; // slides read and write the desktop's shared thumbnails ("thumbcache")
    // The file list's order ("sortorder"): kSortBy* plus kSortReversed.
    int SortOrder = 0;
    static constexpr int kSortByName = 0, kSortByDateTaken = 1, kSortByModified = 2,
                         kSortBySize = 3, kSortReversed = 16;
    // Makes the key that each settings operation opens afresh; tests put one
    // here that gives up on a held lock sooner.
    std::function<std::unique_ptr<SettingsKey>()> SettingsKeyMaker
        = [] { return programKey(std::chrono::seconds(10), tellSettingsSetAside); };
    // Values this session could not store (no writable settings folder, a
    // failed write): read from here until a write of them succeeds, so the
    // program goes on working as set for the rest of the session.
    SettingValues UnsavedSettings;

    // main.cpp
    void FormCreate();
    void FormClose();
    void PanelResize(QObject *sender);
    void DisplayHint(const QString &hint);
    void EnableViewMenus(bool Value);
    void Exit1Click(QObject *sender);
    void WMCoverClosed();
    void WMBrowserClosed();
    void About1Click(QObject *sender);
    void Help2Click(QObject *sender);
    // main_modes.cpp
    void SpeedButton1Click(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void SpeedButton12Click(QObject *sender);
    void Photo1Click(QObject *sender);
    void Slide1Click(QObject *sender);
    void Study1Click(QObject *sender);
    void BigSlide1Click(QObject *sender);
    void AverageSlide1Click(QObject *sender);
    void SmallSlide1Click(QObject *sender);
    void Size11Click(QObject *sender);
    void Size21Click(QObject *sender);
    void Size31Click(QObject *sender);
    void FullScreen1Click(QObject *sender);
    // main_rotation.cpp
    void SpeedButton6Click(QObject *sender);
    void InitialClick(QObject *sender);
    void Left1Click(QObject *sender);
    void Right1Click(QObject *sender);
    void TurnClick(QObject *sender);
    void Properties1Click(QObject *sender); // "Свойства" of the current file
    void FullSize1Click(QObject *sender);
    void HalfSize1Click(QObject *sender);
    void QuarterSize1Click(QObject *sender);
    void EighthSize11Click(QObject *sender);
    // main_step.cpp
    void SpeedButton8Click(QObject *sender);
    void Tuda1Click(QObject *sender);
    void Suda1Click(QObject *sender);
    void stopSlideshow(); // a step by hand ends it
    // main_fileops.cpp
    void Save1Click(QObject *sender);
    void Save2Click(QObject *sender);
    void CopyClipBoard2Click(QObject *sender);
    void Delete1Click(QObject *sender);
    void Open1Click(QObject *sender); // a picture or a folder, chosen in a dialog
    // main_timer.cpp
    void Timer1Timer(QObject *sender);
    void OpenCover();
    QString InformationLine() const; // position, JPEG scale and slide size
    // main_slideshow.cpp
    void SpeedButton3Click(QObject *sender);
    void ComboBox1Change(QObject *sender);
    // main_colors.cpp
    void ButtonColorClick(QObject *sender);
    void PreViewPanel1Click(QObject *sender);
    void PanelSlides1Click(QObject *sender);
    void ButtonNavigateViewColor1Click(QObject *sender);
    void WindowsDiskClick(QObject *sender);
    void DirectoryClick(QObject *sender);
    void FilterClick(QObject *sender);
    void FilepanelClick(QObject *sender);
    void Pause1Click(QObject *sender);
    // main_history.cpp
    void N8Click(QObject *sender);
    // main_orientation.cpp
    void ExifRotate1Click(QObject *sender);
    void SetExifRotate(bool on); // stores it, checks both windows' items, shows anew
    void MarkExifRotate(); // check marks of both windows' items
    // main_sortorder.cpp
    void SortClick(QObject *sender); // one of the "Сортировка" items
    void SetSortOrder(int order); // stores it, checks the items, orders the list anew
    void MarkSortOrder();
    static bool ValidSortOrder(qint32 order);
    // main_thumbnails.cpp
    void ThumbCache1Click(QObject *sender);
    void SetThumbCache(bool on); // stores it and checks the item
    // settings.cpp
    QString ReadSettingString(const QString &name);
    void WriteSettingString(const QString &name, const QString &text);
    qint32 ReadSettingInt(const QString &name);
    void WriteSettingInt(const QString &name, qint32 value);
    void writeSettings(const SettingWrites &writes); // kept in memory until stored
    void LoadSettings(const QString &StartFolder);
    void SaveWindowSettings();

    // The main window offers no menu of its toolbars: its one item would
    // hide the toolbar with no way back.
    QMenu *createPopupMenu() override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // main_controls.cpp
    void createToolbar();
    void createMenus();
    SpeedButton *addSpeedButton(
        int tag, const QString &hint, const QString &picture, void (TForm1::*handler)(QObject *));
    QAction *addItem(QMenu *menu, const QString &caption, void (TForm1::*handler)(QObject *));
    QAction *addTitle(QMenu *menu, const QString &caption);
    void assignShortcuts();
    void disableBrowserCommands();
    // main.cpp
    void openModal(QWidget *button, QAction *item, std::unique_ptr<QDialog> window);
    void applyStoredSettings(const SettingValues &stored);
    // main_modes.cpp
    void openBrowser(int mode, SpeedButton *modeButton);
    void setNavigatorMode(int mode);
    // main_rotation.cpp
    void setJpegScale(int scale);
    // main_slideshow.cpp
    void countSlideshowTick();
    void pauseTyped(); // the user edited the pause box's text
    // main_colors.cpp
    void colorBrowser(const QString &setting, void (*apply)(TFormPreViews &, qint32));
};
