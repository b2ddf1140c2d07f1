#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <vector>

// A photo-like picture: smooth gradients with fine noise, so its JPEG has
// the size and entropy of a real camera's. Seeds give different pictures.
QImage cameraLikePicture(QSize size, quint32 seed = 42);

// libjpeg-turbo on its own: decode at 1/denominator into a buffer kept by
// the caller, with the accurate or the fast integer DCT.
void bareDecode(
    const QByteArray &bytes, int denominator, bool fastDct, std::vector<unsigned char> &buffer);

// The median wall time of `runs` runs of `work`, in milliseconds, after one
// run to warm up caches and buffers.
double medianMs(const std::function<void()> &work, int runs);
