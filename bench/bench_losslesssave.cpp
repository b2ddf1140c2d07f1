// Times turning a 24-megapixel photo right and saving it with "Сохранить"
// as the user waits for both, from the turn to the saved file shown again:
// written from its own data turned without loss, against encoding the
// turned picture anew at quality 90 as every turned picture was written
// before. The turn (a full-size decode placed turned) is the same in both;
// the save alone is printed too.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "support/scripteddialogs.h"
#include "widgets/folderlist.h"
#include "widgets/speedbutton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    TFormPreViews &browser = openInPhotoMode(form, folder.path());

    // Turned right as the user turns it, then saved over itself: `turn` 90
    // writes it from its own data, 0 encodes the turned picture anew.
    struct Times {
        std::vector<double> whole, save;
    };
    const auto turnAndSave = [&](int turn, Times &times) {
        writeFile(path, bytes); // each run turns and saves the same photo
        browser.ListBox1Click(nullptr);
        QElapsedTimer clock;
        clock.start();
        form.SpeedButton6Click(form.SpeedButton4);
        const QImage turned = browser.RotatedBitmap;
        const qint64 turnedAt = clock.nsecsElapsed();
        browser.WritePicture({path, formatOfKind(QStringLiteral("JPG")), Picture::bitmap(turned),
                                 turn, true, fileIdentity(path)},
            QStringLiteral("JPG"), path);
        times.whole.push_back(double(clock.nsecsElapsed()) / 1e6);
        times.save.push_back(double(clock.nsecsElapsed() - turnedAt) / 1e6);
    };
    Times lossless, encoded;
    for (int run = 0; run < kRuns; ++run) {
        turnAndSave(90, lossless);
        turnAndSave(0, encoded);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("the save alone: %.1f ms without loss, %.1f ms encoded anew\n",
        median(lossless.save), median(encoded.save));
    std::printf("lossless save: %.1f ms turned and saved, decoded, turned and encoded %.1f ms, "
                "ratio %.2f\n",
        median(lossless.whole), median(encoded.whole),
        median(lossless.whole) / median(encoded.whole));
    if (!box->shown().isEmpty())
        std::printf("unexpected message: %s\n", qPrintable(box->shown().constFirst().text));

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
