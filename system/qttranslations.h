#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

// Puts Qt's own Russian texts (standard buttons, the file and colour
// dialogs) into `application`, whatever the user's locale: the program
// speaks Russian throughout. Without Qt's translation file the texts stay
// English; false then.
bool installQtTranslations(QCoreApplication &application,
    const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
