// "Открыть…": a picture or a folder chosen in the open dialog opens the
// browser there, as the command line does; the dialog itself, with the save
// dialog's preview and a button that takes a folder; the cover's word on it.
#include "app/cover.h"
#include "dialogs/qtdialogs.h"
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/statuspanels.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
QString current(const TFormPreViews &browser)
{
    const QListWidgetItem *item = browser.ListBox1->currentItem();
    return item ? item->text() : QString();
}

// One tick of the browser's timer, reaching every handler connected to it
// as the running timer does.
void tick(TFormPreViews &browser)
{
    QVERIFY(QMetaObject::invokeMethod(browser.Timer1, "timeout", Qt::DirectConnection));
}
} // namespace

class TstOpenCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { fixture.reset(); }

    void opensWhatWasChosen_data();
    void opensWhatWasChosen();
    void fromAnOpenBrowserInSlides();
    void fileTheFilterHidesIsShown();
    void cancelChangesNothing();
    void refusedFileIsReported_data();
    void refusedFileIsReported();
    void dialogStartsWhereTheUserIs();
    void coverTellsTheWayIn();
    void boxHasThePreviewAndTakesAFolder();

private:
    QTemporaryDir scratch;
    QString album; // a.jpg 16 x 12, b.jpg 40 x 30, c.bmp 24 x 20, an empty e.jpg, notes.txt
    QString other; // x.jpg
    std::unique_ptr<BrowserFixture> fixture;
};

void TstOpenCommand::initTestCase()
{
    QDir dir(scratch.path());
    QVERIFY(dir.mkpath(QStringLiteral("album/sub")));
    QVERIFY(dir.mkpath(QStringLiteral("other")));
    album = dir.filePath(QStringLiteral("album"));
    other = dir.filePath(QStringLiteral("other"));
    BrowserFixture::touch(album + QStringLiteral("/a.jpg"));
    BrowserFixture::writeFile(
        album + QStringLiteral("/b.jpg"), BrowserFixture::pictureBytes(QSize(40, 30), "jpg"));
    BrowserFixture::writeFile(
        album + QStringLiteral("/c.bmp"), BrowserFixture::pictureBytes(QSize(24, 20), "bmp"));
    BrowserFixture::touch(album + QStringLiteral("/e.jpg"), 0);
    BrowserFixture::touch(album + QStringLiteral("/notes.txt"));
    BrowserFixture::touch(other + QStringLiteral("/x.jpg"));
}

void TstOpenCommand::init()
{
    fixture = std::make_unique<BrowserFixture>();
}

void TstOpenCommand::opensWhatWasChosen_data()
{
    QTest::addColumn<QString>("chosen"); // under the album
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("a file, not the first") << "b.jpg"
                                           << "b.jpg" << QSize(40, 30);
    QTest::newRow("a bitmap, the last") << "c.bmp"
                                        << "c.bmp" << QSize(24, 20);
    QTest::newRow("the folder: its first file") << ""
                                                << "a.jpg" << QSize(16, 12);
}

// From the cover, as at a fresh start: the browser opens in photo mode on
// the folder, with the file chosen selected and shown.
void TstOpenCommand::opensWhatWasChosen()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(QSize, picture);
    TForm1 &form = *fixture->form;
    form.WriteSettingString(QStringLiteral("filedir"), other);
    form.Timer1Timer(nullptr);
    QVERIFY(form.CoverOpen);

    fixture->box->openAnswers.push_back(
        chosen.isEmpty() ? album : album + QStringLiteral("/") + chosen);
    form.Open1->trigger();
    QVERIFY(form.BrowserOpen);
    QVERIFY(!form.CoverOpen);
    TFormPreViews &browser = fixture->browser();
    tick(browser);
    QVERIFY(!browser.ModeSwitchPending);
    QCOMPARE(browser.ViewMode, 0);
    QCOMPARE(browser.DirectoryListBox1->Directory(), album);
    QCOMPARE(current(browser), shown);
    QCOMPARE(browser.Image1->picture().image.size(), picture);
    QCOMPARE(form.ReadSettingString(QStringLiteral("filedir")), album);
    QCOMPARE(fixture->box->texts(QStringLiteral("open")).size(), 1);
    QCOMPARE(fixture->box->texts(QStringLiteral("box")), QStringList());
}

// From the browser in slides mode on another folder: photo mode, there.
void TstOpenCommand::fromAnOpenBrowserInSlides()
{
    TForm1 &form = *fixture->form;
    form.WriteSettingString(QStringLiteral("filedir"), other);
    TFormPreViews &browser = fixture->open(1);
    BrowserFixture::layOut(browser);
    fixture->settle();
    QCOMPARE(browser.DirectoryListBox1->Directory(), other);

    // The key, with the keyboard in the browser's file list.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    fixture->box->openAnswers.push_back(album + QStringLiteral("/b.jpg"));
    QTest::keyClick(browser.ListBox1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(fixture->box->texts(QStringLiteral("open")).size(), 1);
    tick(browser);
    QCOMPARE(&fixture->browser(), &browser);
    QCOMPARE(browser.ViewMode, 0);
    QCOMPARE(browser.DirectoryListBox1->Directory(), album);
    QCOMPARE(current(browser), QStringLiteral("b.jpg"));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(40, 30));
}

// A bitmap chosen while the filter lists JPEGs only: the filter moves to
// every picture, so the bitmap is listed and shown.
void TstOpenCommand::fileTheFilterHidesIsShown()
{
    TForm1 &form = *fixture->form;
    form.WriteSettingString(QStringLiteral("filedir"), album);
    TFormPreViews &browser = fixture->open(0);
    browser.FilterComboBox1->setCurrentIndex(2);
    browser.FilterComboBox1Change(browser.FilterComboBox1);
    QCOMPARE(browser.ListBox1->count(), 2); // a.jpg, b.jpg

    fixture->box->openAnswers.push_back(album + QStringLiteral("/c.bmp"));
    form.Open1->trigger();
    tick(browser);
    QCOMPARE(browser.FilterComboBox1->currentIndex(), 4);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("filterindex")), 4);
    QCOMPARE(current(browser), QStringLiteral("c.bmp"));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(24, 20));
    QCOMPARE(fixture->box->texts(QStringLiteral("box")), QStringList());
}

void TstOpenCommand::cancelChangesNothing()
{
    TForm1 &form = *fixture->form;
    form.Timer1Timer(nullptr);
    fixture->box->openAnswers.push_back(std::nullopt);
    form.Open1Click(form.Open1);
    QVERIFY(!form.BrowserOpen);
    QVERIFY(form.CoverOpen);

    // With a browser open: it stays where and as it was.
    form.WriteSettingString(QStringLiteral("filedir"), other);
    TFormPreViews &browser = fixture->open(2);
    fixture->settle();
    fixture->box->openAnswers.push_back(std::nullopt);
    form.Open1Click(form.Open1);
    tick(browser);
    QCOMPARE(browser.ViewMode, 2);
    QVERIFY(!browser.ModeSwitchPending);
    QCOMPARE(browser.DirectoryListBox1->Directory(), other);
    QCOMPARE(fixture->box->texts(QStringLiteral("open")).size(), 2);
    QCOMPARE(fixture->box->texts(QStringLiteral("box")), QStringList());
}

void TstOpenCommand::refusedFileIsReported_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another kind") << "notes.txt"
                                  << QStringLiteral("это не папка и не файл JPEG, BMP, ICO, PNG, "
                                                    "GIF, WebP, TIFF, HEIC, AVIF, JPEG XL или RAW");
    QTest::newRow("an empty picture")
        << "e.jpg"
        << QStringLiteral("это не папка и не файл JPEG, BMP, ICO, PNG, GIF, WebP, TIFF, HEIC, "
                          "AVIF, JPEG XL или RAW");
    QTest::newRow("gone meanwhile")
        << "z.jpg" << QStringLiteral("нет такой папки или такого файла");
}

// As the command line refuses it, in the same box; nothing opens.
void TstOpenCommand::refusedFileIsReported()
{
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    TForm1 &form = *fixture->form;
    form.Timer1Timer(nullptr);
    const QString path = album + QStringLiteral("/") + chosen;
    fixture->box->openAnswers.push_back(path);
    form.Open1->trigger();
    QVERIFY(!form.BrowserOpen);
    QVERIFY(form.CoverOpen);
    const auto shown = fixture->box->shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].kind, QStringLiteral("box"));
    QCOMPARE(shown[1].text, QStringLiteral("«%1»: %2").arg(path, reason));
    QCOMPARE(shown[1].caption, QStringLiteral("Ошибка"));
    QCOMPARE(shown[1].buttons, Dialogs::Buttons::Ok);
}

// The dialog opens on the folder browsed, else the last one with pictures,
// offers the kinds the browser lists, and its preview stands photos as the
// view does.
void TstOpenCommand::dialogStartsWhereTheUserIs()
{
    TForm1 &form = *fixture->form;
    form.WriteSettingString(QStringLiteral("filedir"), other);
    fixture->box->openAnswers = {std::nullopt, std::nullopt, std::nullopt};
    form.Open1->trigger();
    TFormPreViews &browser = fixture->open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(album));
    form.SetExifRotate(false);
    form.Open1->trigger();
    form.WriteSettingString(QStringLiteral("filedir"), scratch.filePath(QStringLiteral("gone")));
    fixture->closeBrowser();
    form.SetExifRotate(true);
    form.Open1->trigger();

    const QList<OpenPictureDialog> &opened = fixture->box->openDialogs;
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].InitialDir, other);
    QCOMPARE(opened[1].InitialDir, album);
    QCOMPARE(opened[2].InitialDir, QDir::homePath());
    QCOMPARE(opened[0].Upright, true);
    QCOMPARE(opened[1].Upright, false);
    QCOMPARE(opened[2].Upright, true);
    const auto entries = opened[0].entries();
    QVERIFY(!entries.isEmpty());
    // Every picture the browser lists, together first; then each format.
    QCOMPARE(entries.first().second,
        QStringLiteral("*.jpg;*.jpeg;*.bmp;*.ico;*.png;*.gif;*.webp;*.tif;*.tiff;*.heic;*.heif;"
                       "*.avif;*.jxl;*.cr2;*.cr3;*.nef;*.nrw;*.arw;*.srf;*.sr2;*.orf;*.rw2;*.raf;"
                       "*.pef;*.dng;*.srw;*.3fr;*.iiq;*.erf;*.kdc;*.mrw;*.x3f"));
    QCOMPARE(entries.size(), 12);
    QCOMPARE(entries.at(7), (std::pair {QStringLiteral("TIFF"), QStringLiteral("*.tif;*.tiff")}));
    QCOMPARE(entries.last().first, QStringLiteral("RAW"));
}

// Ctrl+O is the way in from the cover: its status line says so while it is
// up, and the word goes with it.
void TstOpenCommand::coverTellsTheWayIn()
{
    TForm1 &form = *fixture->form;
    const QString word = QStringLiteral("Ctrl+O — открыть снимок или папку");
    QCOMPARE(TFormCover::StatusText(), word);
    form.Timer1Timer(nullptr);
    QVERIFY(form.CoverOpen);
    QCOMPARE(form.StatusBar1->panelText(1), word);
    // Hints come and go in the other panel.
    form.DisplayHint(QStringLiteral("Выход|Закрыть программу"));
    form.DisplayHint(QString());
    QCOMPARE(form.StatusBar1->panelText(1), word);
    form.Timer1Timer(nullptr);
    QCOMPARE(form.StatusBar1->panelText(1), word);

    // Folders with pictures, which the browser opens without clearing the
    // panel itself: the start-up folder it reads first, then the last one.
    BrowserFixture::touch(fixture->startDir.filePath(QStringLiteral("s.jpg")));
    form.WriteSettingString(QStringLiteral("filedir"), album);
    fixture->open(0);
    QVERIFY(!form.CoverOpen);
    QCOMPARE(fixture->browser().ListBox1->count(), 3);
    QCOMPARE(form.StatusBar1->panelText(1), QString());

    // Back with the next cover.
    fixture->closeBrowser();
    form.Timer1Timer(nullptr);
    QCOMPARE(form.StatusBar1->panelText(1), word);
}

// The real dialog, shown without its modal loop: Qt's own, with the save
// dialog's preview beside the list and the kinds offered; "Открыть папку"
// takes the folder chosen in the list, or else the one shown.
void TstOpenCommand::boxHasThePreviewAndTakesAFolder()
{
    const QString photo = other + QStringLiteral("/tagged.jpg");
    ExifFields fields;
    fields.orientation = 6;
    BrowserFixture::writeFile(
        photo, withExif(encodeJpeg(BrowserFixture::quadrants(QSize(64, 48))).value(), fields));

    OpenPictureDialog asked(QStringLiteral("Снимки|*.jpg;*.bmp|BMP|*.bmp"));
    asked.InitialDir = album;
    asked.Upright = true;
    {
        OpenPictureBox box(asked);
        QVERIFY(box.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(box.fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(box.directory().absolutePath(), album);
        QCOMPARE(box.nameFilters(),
            (QStringList {QStringLiteral("Снимки (*.jpg *.bmp)"), QStringLiteral("BMP (*.bmp)")}));
        QVERIFY(box.Preview);
        QCOMPARE(box.Preview->objectName(), QStringLiteral("picturePreview"));
        QVERIFY(box.layout()->indexOf(box.Preview) >= 0);
        // Stood up by its tag: a 64 x 48 photo stored on its side shows high.
        emit box.currentChanged(photo);
        QVERIFY(!box.Preview->pixmap().isNull());
        QVERIFY(box.Preview->pixmap().height() > box.Preview->pixmap().width());

        QVERIFY(box.FolderButton);
        QVERIFY(box.findChild<QDialogButtonBox *>()->buttons().contains(box.FolderButton));
        QCOMPARE(box.FolderButton->text(), QStringLiteral("Открыть папку"));
        box.show();
        box.FolderButton->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.chosenPath(), album);
    }
    {
        OpenPictureBox box(asked);
        box.show();
        box.selectFile(album + QStringLiteral("/sub"));
        box.FolderButton->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.chosenPath(), album + QStringLiteral("/sub"));
    }
    {
        OpenPictureBox box(asked);
        box.show();
        box.selectFile(album + QStringLiteral("/b.jpg"));
        QVERIFY(QMetaObject::invokeMethod(&box, "accept"));
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.chosenPath(), album + QStringLiteral("/b.jpg"));
    }
    asked.Upright = false;
    OpenPictureBox box(asked);
    emit box.currentChanged(photo);
    QVERIFY(box.Preview->pixmap().height() < box.Preview->pixmap().width());
}

QTEST_MAIN(TstOpenCommand)
#include "tst_opencommand.moc"
