// Times what a photo's own data costs through the real window, each against
// bare exiv2 reads of the same files in the same run:
// - "По дате съёмки" on a folder of 5,000 12-megapixel photos shown in photo
//   mode, from the menu item until the list is in the order of their dates
//   with the file selected before still selected and shown, against serial
//   reads of every file's DateTimeOriginal;
// - Alt+Enter on a 24-megapixel camera photo until "Свойства" is painted
//   with the camera's data, the first time (the window made) and a later
//   time (the window closed, another file), against one read of the file,
//   and against a bare one-label window shown the first time and again.
#include "benchsupport.h"
#include "support/metadatafiles.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "widgets/propertieswindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

// exiv2 0.27 hands its images out in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {
constexpr int kSortedFiles = 5000;
constexpr int kSortRuns = 3;
constexpr int kPropertiesRuns = 5;
const QRect kWindow(0, 0, 1920, 1080);
const QByteArray kMake = "Brindlewick Optical";

// Every file once, so both sides find them in the page cache.
void readAll(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

// A smooth 12 MP picture with a little noise: a camera photo's size and
// layout, but a few hundred kilobytes, so 5,000 copies fit on a disk.
QImage gentlePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise.bounded(3));
            row[x] = qRgb(40 + x * 160 / size.width() + n, 60 + y * 140 / size.height() + n,
                120 + (x + y) * 60 / (size.width() + size.height()) + n);
        }
    }
    return image;
}

// The date file `index` was taken: a permutation of minutes, so the order of
// the dates is not the order of the names.
QByteArray dateOfFile(int index)
{
    const int minute = int((qint64(index) * 2654435761LL) % kSortedFiles);
    const QDateTime base(QDate(2021, 3, 1), QTime(8, 0));
    return base.addSecs(qint64(minute) * 60)
        .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
        .toLatin1();
}

QString sortedName(int index)
{
    return QStringLiteral("DSC_%1.JPG").arg(index, 5, 10, QLatin1Char('0'));
}

// Bare exiv2: the file opened from its path, its metadata read and the key
// looked up, as a program that only wants the date would.
QByteArray bareDate(const QString &path)
{
    try {
        Exiv2::Image::AutoPtr image
            = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto found = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        return found == exif.end() ? QByteArray() : QByteArray::fromStdString(found->toString());
    } catch (const std::exception &) {
        return {};
    }
}

void bareOpen(const QString &path)
{
    try {
        Exiv2::Image::AutoPtr image
            = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
    } catch (const std::exception &) {
    }
}

bool listedInDateOrder(const QListWidget &list, const QStringList &expected)
{
    if (list.count() != expected.size())
        return false;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->text() != expected[row])
            return false;
    }
    return true;
}

QString selectedName(const QListWidget &list)
{
    const int row = list.currentRow();
    return row >= 0 ? list.item(row)->text() : QString();
}

// Shows `row` of the list as a click on it would.
bool showRow(TFormPreViews &browser, int row)
{
    browser.ListBox1->setCurrentRow(row);
    browser.ListBox1Click(browser.ListBox1);
    waitUntilIdle(browser);
    return waitFor([&] { return browser.showsCurrentFile(); }, 20000);
}

int dateSort()
{
    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    QElapsedTimer made;
    made.start();
    const QByteArray jpeg = *encodeJpeg(gentlePicture(QSize(4000, 3000)), 85);
    QStringList paths;
    std::vector<std::pair<QByteArray, QString>> dated;
    for (int i = 0; i < kSortedFiles; ++i) {
        ExifFields fields;
        fields.make = kMake;
        fields.dateTimeOriginal = dateOfFile(i);
        QFile file(folder.filePath(sortedName(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(withExif(jpeg, fields)) < 0) {
            std::printf("could not write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        paths << file.fileName();
        dated.emplace_back(fields.dateTimeOriginal, sortedName(i));
    }
    std::sort(dated.begin(), dated.end());
    QStringList byDate;
    for (const auto &[date, name] : dated)
        byDate << name;
    std::printf("%d photos of 4000 x 3000, %lld KB each, written in %.1f s\n", kSortedFiles,
        qint64(jpeg.size()) / 1024, double(made.elapsed()) / 1000);
    readAll(paths);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false;
    form.SetSortOrder(TForm1::kSortByName);
    if (!showOnFolder(form, folder.path(), kWindow))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    if (browser.ListBox1->count() != kSortedFiles) {
        std::printf(
            "the folder lists %d files, not %d\n", int(browser.ListBox1->count()), kSortedFiles);
        return 1;
    }
    const int middle = kSortedFiles / 2;
    const QString chosen = sortedName(middle);
    if (!showRow(browser, middle) || selectedName(*browser.ListBox1) != chosen) {
        std::printf("the file in the middle was not shown\n");
        return 1;
    }

    // Runs of the sort and of the bare reads alternate, so both see the
    // same load; the first of each warms up.
    std::vector<double> sorts;
    std::vector<double> bares;
    for (int run = 0; run <= kSortRuns; ++run) {
        form.SortByName1->trigger();
        waitUntilIdle(browser);
        if (!waitFor([&] { return browser.showsCurrentFile(); }, 20000)
            || selectedName(*browser.ListBox1) != chosen) {
            std::printf("the list by name lost the file shown\n");
            return 1;
        }
        QTest::qWait(100);

        QElapsedTimer clock;
        clock.start();
        int dates = 0;
        for (const QString &path : paths)
            dates += bareDate(path).isEmpty() ? 0 : 1;
        const double bare = msSince(clock);
        if (dates != kSortedFiles) {
            std::printf("bare exiv2 found %d dates of %d\n", dates, kSortedFiles);
            return 1;
        }

        clock.restart();
        form.SortByDate1->trigger();
        const bool sorted = waitFor(
            [&] {
                return !browser.ModeSwitchPending && !browser.SlideBuildActive
                    && listedInDateOrder(*browser.ListBox1, byDate)
                    && selectedName(*browser.ListBox1) == chosen && browser.showsCurrentFile();
            },
            120000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double sort = msSince(clock);
        if (!sorted) {
            std::printf("the list did not come into date order with the file kept\n");
            return 1;
        }
        if (run > 0) {
            sorts.push_back(sort);
            bares.push_back(bare);
        }
    }
    const double sort = median(sorts);
    const double bare = median(bares);
    std::printf("%d photos in a %d x %d window, photo mode, file %d of them selected; median of "
                "%d runs\n",
        kSortedFiles, form.width(), form.height(), middle + 1, kSortRuns);
    std::printf("per file: sort %.1f us, bare exiv2 read %.1f us\n", sort * 1000 / kSortedFiles,
        bare * 1000 / kSortedFiles);
    std::printf("date sort: %.0f ms, serial bare exiv2 dates %.0f ms, ratio %.2f\n", sort, bare,
        sort / bare);
    std::fflush(stdout);
    form.close();
    QDir::setCurrent(startDir);
    return 0;
}

QString modelOf(int photo)
{
    return QStringLiteral("BW-24 Mark %1").arg(photo + 2);
}

// A camera's full EXIF put into the file with exiv2.
bool writeCameraData(const QString &path, int index)
{
    try {
        Exiv2::Image::AutoPtr image
            = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = kMake.toStdString();
        exif["Exif.Image.Model"] = modelOf(index).toStdString();
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"]
            = std::string("2023:05:01 12:30:0") + std::to_string(index);
        exif["Exif.Photo.OffsetTimeOriginal"] = std::string("+03:00");
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(350, 10);
        exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(52);
        exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
        exif["Exif.Photo.Flash"] = uint16_t(16);
        exif["Exif.Photo.WhiteBalance"] = uint16_t(0);
        exif["Exif.Photo.MeteringMode"] = uint16_t(5);
        exif["Exif.Photo.LensModel"] = std::string("BW 24-70mm F2.8");
        exif["Exif.Photo.BodySerialNumber"] = std::string("0123456789");
        exif["Exif.GPSInfo.GPSVersionID"] = std::string("2 3 0 0");
        Exiv2::URationalValue latitude;
        latitude.read("55/1 45/1 2100/100");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
        Exiv2::URationalValue longitude;
        longitude.read("37/1 37/1 1800/100");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string("E");
        exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(1560, 10);
        exif["Exif.GPSInfo.GPSAltitudeRef"] = uint8_t(0);
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const std::exception &error) {
        std::printf("exiv2 could not write %s: %s\n", qPrintable(path), error.what());
        return false;
    }
}

PropertiesWindow *propertiesWindowOf(QWidget *owner)
{
    return owner->findChild<PropertiesWindow *>();
}

bool groupsHold(const PropertiesWindow &window, const QString &value)
{
    for (const PropertyGroup &group : window.groups()) {
        for (const auto &row : group.rows) {
            if (row.second.contains(value))
                return true;
        }
    }
    return false;
}

// Counts the paints of the properties window's widgets that happened while
// its groups held `expected`, the photo's own model: its values are then on
// show, not another photo's.
class ShownWatch : public QObject {
public:
    int shownPaints = 0;
    QString expected;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *window
                = qobject_cast<PropertiesWindow *>(static_cast<QWidget *>(watched)->window());
            if (window && groupsHold(*window, expected))
                ++shownPaints;
        }
        return false;
    }
};

// The least a window costs: a top-level label with the camera's make, from
// show() until painted. `first` for a window never shown, else the median
// of later showings after hiding it.
double bareWindowShown(bool first)
{
    class Label : public QLabel {
    public:
        using QLabel::QLabel;
        bool painted = false;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            QLabel::paintEvent(event);
            painted = true;
        }
    };
    Label label(QString::fromLatin1(kMake), nullptr, Qt::Window);
    label.resize(420, 560);
    std::vector<double> times;
    for (int run = 0; run < (first ? 1 : kPropertiesRuns + 1); ++run) {
        label.painted = false;
        QElapsedTimer clock;
        clock.start();
        label.show();
        if (!waitFor([&] { return label.painted; }, 20000))
            return -1;
        if (run > 0 || first)
            times.push_back(msSince(clock));
        label.hide();
        QTest::qWait(100);
    }
    return median(times);
}

// Alt+Enter on the browser's focused widget until the window is painted
// with photo `index`'s data; negative when it never is.
double propertiesFromKey(TFormPreViews &browser, ShownWatch &watch, int index)
{
    watch.expected = modelOf(index);
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != browser.window())
        focused = browser.ListBox1;
    const int before = watch.shownPaints;
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(focused, Qt::Key_Return, Qt::AltModifier);
    const bool shown = waitFor([&] { return watch.shownPaints > before; }, 20000);
    return shown ? msSince(clock) : -1;
}

int properties()
{
    constexpr int kPhotos = kPropertiesRuns + 2;
    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    writePhotoFolder(folder.path(), kPhotos, QSize(6000, 4000));
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i) {
        paths << folder.filePath(photoName(i));
        if (!writeCameraData(paths.back(), i))
            return 1;
    }
    readAll(paths);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false;
    if (!showOnFolder(form, folder.path(), kWindow))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    QTest::qWait(1000);
    if (!browser.showsCurrentFile()) {
        std::printf("the first photo is not shown\n");
        return 1;
    }
    ShownWatch watch;
    qApp->installEventFilter(&watch);

    const double firstBare = medianMs([&] { bareOpen(paths[0]); }, 5);
    const double first = propertiesFromKey(browser, watch, 0);
    PropertiesWindow *window = propertiesWindowOf(&browser);
    if (first < 0 || !window) {
        std::printf("Alt+Enter did not show the camera's data\n");
        return 1;
    }

    std::vector<double> laters;
    std::vector<double> bares;
    for (int run = 0; run < kPropertiesRuns; ++run) {
        window->close();
        // The window manager gives the activation back to the main window.
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) {
            std::printf("the main window did not become active again\n");
            return 1;
        }
        if (!showRow(browser, run + 1)) {
            std::printf("photo %d was not shown\n", run + 2);
            return 1;
        }
        QTest::qWait(1000);
        bares.push_back(medianMs([&] { bareOpen(paths[run + 1]); }, 5));
        const double later = propertiesFromKey(browser, watch, run + 1);
        if (later < 0) {
            std::printf("Alt+Enter did not show the camera's data of photo %d\n", run + 2);
            return 1;
        }
        laters.push_back(later);
    }
    qApp->removeEventFilter(&watch);
    const double later = median(laters);
    const double bare = median(bares);
    const double firstWindow = bareWindowShown(true);
    const double laterWindow = bareWindowShown(false);
    if (firstWindow < 0 || laterWindow < 0) {
        std::printf("a bare window was never painted\n");
        return 1;
    }

    std::printf("24 MP camera photos of %lld KB in a %d x %d window, photo mode; Alt+Enter sent "
                "to the focused browser widget; later: median of %d runs\n",
        QFileInfo(paths[0]).size() / 1024, form.width(), form.height(), kPropertiesRuns);
    std::printf("properties first opening: %.2f ms, bare exiv2 read %.2f ms, ratio %.2f\n", first,
        firstBare, first / firstBare);
    std::printf("properties later opening: %.2f ms, bare exiv2 read %.2f ms, ratio %.2f\n", later,
        bare, later / bare);
    std::printf("properties first opening against a bare one-label window's first showing: %.2f "
                "ms, %.2f ms, ratio %.2f\n",
        first, firstWindow, first / firstWindow);
    std::printf("properties later opening against a bare one-label window shown again: %.2f ms, "
                "%.2f ms, ratio %.2f\n",
        later, laterWindow, later / laterWindow);
    std::fflush(stdout);
    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    const bool onlyProperties = argc > 1 && qstrcmp(argv[1], "--properties") == 0;
    const bool onlySort = argc > 1 && qstrcmp(argv[1], "--sort") == 0;
    if (!onlyProperties && dateSort() != 0)
        return 1;
    if (!onlySort && properties() != 0)
        return 1;
    return 0;
}

#pragma GCC diagnostic pop
