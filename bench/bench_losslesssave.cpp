// Times saving a turned 24-megapixel photo with "Сохранить" as the user
// waits for it, from the write to the saved file shown again: written
// from its own data turned without loss, against encoding the turned
// picture anew at quality 90 as every turned picture was written before.
// The turn itself, done before either save, is not timed.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "support/scripteddialogs.h"
#include "widgets/folderlist.h"
#include "widgets/speedbutton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr int kRuns = 5;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    auto scripted = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *box = scripted.get();
    installDialogs(std::move(scripted));

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("photo.jpg"));
    const QByteArray bytes = *encodeJpeg(cameraLikePicture(QSize(6000, 4000)), 90);
    writeFile(path, bytes);
    std::printf("24 MP JPEG, %.1f MB, median of %d runs\n", bytes.size() / 1e6, kRuns);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    form.resize(1280, 900);
    form.show();
    form.SpeedButton1Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    browser.DirectoryListBox1->setDirectory(folder.path());
    QApplication::processEvents();

    // The picture as the user sees it turned right, as the turn leaves it.
    form.SpeedButton6Click(form.SpeedButton4);
    const QImage turned = browser.RotatedBitmap;
    const auto save = [&](int turn) {
        writeFile(path, bytes); // each run saves the same photo
        browser.WritePicture({path, QStringLiteral("JPG"), Picture::bitmap(turned), turn, true},
            QStringLiteral("JPG"), path);
    };
    const double lossless = medianMs([&] { save(90); }, kRuns);
    const double encoded = medianMs([&] { save(0); }, kRuns);
    std::printf("lossless save: %.1f ms, encoded anew %.1f ms, ratio %.2f\n", lossless, encoded,
        lossless / encoded);
    if (!box->shown().isEmpty())
        std::printf("unexpected message: %s\n", qPrintable(box->shown().constFirst().text));

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
