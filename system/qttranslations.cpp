/*
 * Loads and installs the qtbase_ru translation; on either failure the unique_ptr deletes the
 * translator.
 */
#include "system/qttranslations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

bool installQtTranslations(QCoreApplication &application, const QString &folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // installTranslator takes no ownership, so the application becomes the parent that deletes it.
    translator.release()->setParent(&application); // lives as long as the application
    return true;
}
