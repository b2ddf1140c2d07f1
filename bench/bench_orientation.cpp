// Times showing a 24 MP photo from the step key, through the real window,
// for three folders of the same pictures: untagged, tagged with Orientation
// 6 (stored landscape, shown upright as a portrait), and carrying a Display
// P3 profile. A step counts until the picture is drawn from its copy
// scaled (and converted) for the view.
#include "benchsupport.h"
#include "support/metadatafiles.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kFiles = 5;
constexpr int kRounds = 3;

// Each file of `from` written to `to` after `change`.
void copyFolder(const QString &from, const QString &to,
    const std::function<QByteArray(const QByteArray &)> &change)
{
    for (int i = 0; i < kFiles; ++i) {
        QFile source(QDir(from).filePath(photoName(i)));
        source.open(QIODevice::ReadOnly);
        QFile target(QDir(to).filePath(photoName(i)));
        target.open(QIODevice::WriteOnly);
        target.write(change(source.readAll()));
    }
}

// Steps through the folder once, each step from the key until its picture
// is drawn from its fitted copy; the step times in milliseconds.
std::vector<double> stepThrough(TForm1 &form, const QString &folder)
{
    TFormPreViews &browser = *form.FormPreViews;
    browser.DirectoryListBox1->setDirectory(folder);
    waitUntilIdle(browser);
    bool drawn = false;
    const auto connection = QObject::connect(
        browser.Image1, &PictureControl::fittedCopyReady, [&drawn] { drawn = true; });
    std::vector<double> steps;
    for (int i = 0; i < kFiles; ++i) {
        drawn = false;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier);
        waitUntilIdle(browser);
        browser.Image1->repaint();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        browser.Image1->repaint();
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(connection);
    return steps;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir plain, tagged, profiled;
    writePhotoFolder(plain.path(), kFiles, QSize(6000, 4000));
    ExifFields portrait;
    portrait.orientation = 6;
    portrait.make = "Brindle";
    copyFolder(plain.path(), tagged.path(),
        [&portrait](const QByteArray &jpeg) { return withExif(jpeg, portrait); });
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    copyFolder(plain.path(), profiled.path(),
        [&p3](const QByteArray &jpeg) { return withIccProfile(jpeg, p3); });

    // The decodes alone, as stored and placed upright.
    QFile first(QDir(plain.path()).filePath(photoName(0)));
    first.open(QIODevice::ReadOnly);
    const QByteArray photo = first.readAll();
    QImage buffer;
    const auto decodeTime = [&](int orientation) {
        return medianMs(
            [&] { decodeJpegUprightInto(photo, 1, DctMethod::Default, orientation, buffer, {}); },
            5);
    };
    const double storedDecode = decodeTime(1);
    const double uprightDecode = decodeTime(6);
    buffer = QImage();

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    if (!showOnFolder(form, plain.path(), QRect(0, 0, 1920, 1080)))
        return 1;

    // The folders take turns, so all three see the same load.
    std::vector<double> plainSteps, taggedSteps, profiledSteps;
    for (int round = 0; round < kRounds; ++round) {
        for (auto [folder, steps] : {std::pair {&plain, &plainSteps}, {&tagged, &taggedSteps},
                 {&profiled, &profiledSteps}}) {
            const std::vector<double> times = stepThrough(form, folder->path());
            steps->insert(steps->end(), times.begin(), times.end());
        }
    }
    const double untagged = median(plainSteps);
    const double oriented = median(taggedSteps);
    const double coloured = median(profiledSteps);
    std::printf("24 MP photos in a %d x %d window, step key to drawn; median of %d steps\n",
        form.width(), form.height(), int(plainSteps.size()));
    std::printf("oriented show: %.0f ms, untagged: %.0f ms, ratio %.2f\n", oriented, untagged,
        oriented / untagged);
    std::printf(
        "decodes alone: placed upright %.0f ms, as stored %.0f ms\n", uprightDecode, storedDecode);
    std::printf("profiled show: %.0f ms, untagged: %.0f ms, ratio %.2f\n", coloured, untagged,
        coloured / untagged);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
