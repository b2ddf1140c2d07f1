/*
 * Both guards use Qt's stack of override cursors: the constructor pushes one and the destructor
 * pops it, AskingCursor only if one was already set.
 */
#include "widgets/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

AskingCursor::AskingCursor() : replaced(QGuiApplication::overrideCursor() != nullptr)
{
    if (replaced)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

AskingCursor::~AskingCursor()
{
    if (replaced)
        QGuiApplication::restoreOverrideCursor();
}
