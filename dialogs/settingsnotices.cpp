/*
 * Shows one warning box with only an Ok button through the dialogs service; the result is ignored,
 * as there is nothing to choose.
 */
#include "dialogs/settingsnotices.h"

#include "dialogs/dialogs.h"

void tellSettingsSetAside(const QString &aside)
{
    dialogs().messageBox(QStringLiteral("Файл настроек больше 1 МБ, и программа его не читает.\n"
                                        "Он сохранён под именем\n%1\n"
                                        "Настройки начинаются заново, со значений по умолчанию.")
                             .arg(aside),
        applicationTitle(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}
