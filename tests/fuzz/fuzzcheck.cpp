/*
 * Backs the fuzz targets: outcomes are hashed into counters that libFuzzer reads as coverage, a
 * failed check aborts the process, and inputs are written to one temporary folder per process. The
 * scratch functions report their own failures through the same check.
 */
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Counters libFuzzer reads as extra coverage, cleared before every input.
constexpr std::size_t kOutcomes = 4096;
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[kOutcomes];

// Counts the bits of `value`: 640 gives 10, 1 gives 1. Zero and negative values give 0, so an
// invalid QSize counts as an empty one.
int magnitude(int value)
{
    int bits = 0;
    while (value > 0) {
        value >>= 1;
        ++bits;
    }
    return bits;
}
} // namespace

void noteOutcome(QByteArrayView outcome)
{
    // Messages name sizes and offsets; one kind of outcome is one feature.
    QByteArray kind = outcome.toByteArray();
    for (char &c : kind) {
        if (c >= '0' && c <= '9')
            c = '#';
    }
    std::uint8_t &counter = outcomes[qHash(kind) % kOutcomes];
    // Stops at 255, since wrapping to 0 would look like an outcome not seen.
    if (counter < 255)
        ++counter;
}

void noteSize(const char *what, QSize size)
{
    noteOutcome(QByteArray(what) + ' ' + QByteArray::number(magnitude(size.width())) + 'x'
        + QByteArray::number(magnitude(size.height())));
}

void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

QString scratchFolder()
{
    // Made on the first call. A normal exit removes the folder; an abort leaves it.
    static const auto folder = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/brindlewick-fuzz-XXXXXX"));
    }();
    require(folder->isValid(), "scratch folder");
    return folder->path();
}

QString scratchFile(const QString &name, QByteArrayView bytes)
{
    // Truncating drops the tail of a longer earlier input. The file closes, and so is flushed,
    // before the caller gets the path.
    const QString path = scratchFolder() + u'/' + name;
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file opens");
    require(file.write(bytes.data(), bytes.size()) == bytes.size(), "scratch file written");
    return path;
}
