/*
 * Passes the colour to the installed dialogs as a QColor and stores the answer as a number.
 */
#include "platform/colordialog.h"

#include "platform/colors.h"
#include "platform/dialogs.h"

bool ColorDialog::Execute()
{
    const auto chosen = dialogs().chooseColor(fromColorValue(Color));
    if (!chosen)
        return false;
    Color = toColorValue(*chosen);
    return true;
}
