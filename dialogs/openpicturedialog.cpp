/*
 * Hands the request itself to the dialogs service, which writes the choice into it.
 */
#include "dialogs/openpicturedialog.h"

#include "dialogs/dialogs.h"
#include "dialogs/savepicturedialog.h"

bool OpenPictureDialog::Execute()
{
    return dialogs().openPicture(*this);
}

QList<std::pair<QString, QString>> OpenPictureDialog::entries() const
{
    return filterEntries(Filter);
}
