#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares. A target checks a property of the input it
// is given and ends the process when it does not hold, so that libFuzzer,
// or the replay of the regression corpus, reports that input.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// Ends the process with `what` when `holds` is false.
void require(bool holds, const char *what);

// libFuzzer steers by the coverage of our code alone: libjpeg and Qt's
// readers are not instrumented. Each distinct outcome noted here (an error
// message, a picture's format, the magnitude of its size) counts as coverage
// too, so inputs that reach new places in those libraries are kept.
void noteOutcome(QByteArrayView outcome);
void noteSize(const char *what, QSize size);

// A folder of this process for the files a target writes, on a memory file
// system where there is one: the settings are written afresh many times a
// second.
QString scratchFolder();

// Writes `bytes` to `name` in the scratch folder and returns its path.
QString scratchFile(const QString &name, QByteArrayView bytes);
