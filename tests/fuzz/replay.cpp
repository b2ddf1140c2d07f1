// Runs a fuzz target once on every file of the folders or files given, as
// the ordinary test suite does with the regression corpus.
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files;
    for (const QString &argument : app.arguments().mid(1)) {
        const QFileInfo info(argument);
        // A path that does not exist also lands here and is reported when it fails to open.
        if (!info.isDir()) {
            files << argument;
            continue;
        }
        // Subfolders are not searched; sorting by name keeps the order the same from run to run.
        for (const QFileInfo &entry : QDir(argument).entryInfoList(QDir::Files, QDir::Name))
            files << entry.filePath();
    }
    // An empty folder counts as an error, so a run that tested nothing does not pass.
    if (files.isEmpty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::printf("%s\n", qPrintable(QFileInfo(path).fileName()));
        // The name must be out before the target runs, as a run that aborts the process would
        // otherwise lose it in the buffer.
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
    std::printf("%lld inputs, every property held\n", static_cast<long long>(files.size()));
    return 0;
}
