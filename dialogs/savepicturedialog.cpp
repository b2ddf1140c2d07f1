/*
 * Passes the request to the dialogs service and splits its filter text into pairs.
 */
#include "dialogs/savepicturedialog.h"

#include "dialogs/dialogs.h"

bool SavePictureDialog::Execute()
{
    return dialogs().savePicture(*this);
}

QList<std::pair<QString, QString>> SavePictureDialog::entries() const
{
    return filterEntries(Filter);
}

QList<std::pair<QString, QString>> filterEntries(const QString &filter)
{
    QList<std::pair<QString, QString>> out;
    const QStringList parts = filter.split(u'|');
    // A last part without a partner is dropped: "A|*.a|B" gives one pair, an empty filter none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts[i], parts[i + 1]});
    return out;
}

int SavePictureDialog::shownFilterIndex() const
{
    return FilterIndex >= 1 && FilterIndex <= entries().size() ? FilterIndex : 1;
}
