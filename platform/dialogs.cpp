#include "platform/dialogs.h"

#include "platform/qtdialogs.h"

#include <QCoreApplication>

namespace {
std::unique_ptr<Dialogs> &installed()
{
    static std::unique_ptr<Dialogs> service;
    return service;
}
} // namespace

Dialogs &dialogs()
{
    if (!installed())
        installed() = std::make_unique<QtDialogs>();
    return *installed();
}

void installDialogs(std::unique_ptr<Dialogs> service)
{
    installed() = std::move(service);
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}
