/*
 * Passes Color through the shared dialog service and back.
 */
#include "dialogs/colordialog.h"

#include "dialogs/dialogs.h"
#include "widgets/colors.h"

bool ColorDialog::Execute()
{
    const auto chosen = dialogs().chooseColor(fromColorValue(Color));
    // Also empty once declineAllWindows has run.
    if (!chosen)
        return false;
    Color = toColorValue(*chosen);
    return true;
}
