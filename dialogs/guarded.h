#pragma once

#include "dialogs/dialogs.h"

#include <exception>

// Runs one handler as the event loop would: an error it raises is shown in
// the standard error box and goes no further.
template <class Handler> void runGuarded(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        dialogs().showError(QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs().showError(QStringLiteral("Неизвестная ошибка"));
    }
}
