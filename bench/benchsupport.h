#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <vector>

// A photo-like picture: smooth gradients with fine noise, so its JPEG has
// the size and entropy of a real camera's. Seeds give different pictures.
QImage cameraLikePicture(QSize size, quint32 seed = 42);

// The same picture as a progressive JPEG of quality 90, 4:2:0, as cameras
// and editors write "progressive".
QByteArray progressiveJpeg(const QImage &picture);

// Writes `count` photo-like JPEGs of `size` into `folder` as IMG_0000.JPG and
// on: a few distinct pictures, each written round the folder. Returns their
// total size in bytes.
qint64 writePhotoFolder(const QString &folder, int count, QSize size);
QString photoName(int index);

// Reads and decodes files first to first + count - 1 of such a folder as
// bare libjpeg-turbo does, at 1/denominator.
void bareDecodeFiles(const QString &folder, int first, int count, int denominator, bool fastDct);

// The process's peak resident size so far, in megabytes, and a fresh start
// for it (so what a benchmark made before it counts no more).
double peakResidentMb();
void resetPeakResident();

// libjpeg-turbo on its own: decode at 1/denominator into a buffer kept by
// the caller, with the accurate or the fast integer DCT.
void bareDecode(
    const QByteArray &bytes, int denominator, bool fastDct, std::vector<unsigned char> &buffer);

// The median wall time of `runs` runs of `work`, in milliseconds, after one
// run to warm up caches and buffers.
double medianMs(const std::function<void()> &work, int runs);
