#pragma once

#include <QEvent>

// Private notices the child windows send to the main window when they close.
constexpr auto WM_COVER_CLOSED = static_cast<QEvent::Type>(1025);
constexpr auto WM_BROWSER_CLOSED = static_cast<QEvent::Type>(1026);
