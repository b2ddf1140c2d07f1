#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A Windows bitmap file of 24 bits per pixel, which holds every picture the
// program shows; alpha is dropped. nullopt for an empty picture or when the
// writer fails.
std::optional<QByteArray> encodeBitmap24(const QImage &image);
