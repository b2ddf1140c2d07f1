#include "widgets/filterbox.h"

FilterBox::FilterBox(const QString &filter, QWidget *parent) : QComboBox(parent)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        addItem(parts[i], i + 1 < parts.size() ? parts[i + 1].trimmed() : QString());
    }
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &FilterBox::changed);
}

QString FilterBox::Mask() const
{
    return currentData().toString();
}

QStringList FilterBox::nameFilters() const
{
    QStringList patterns;
    for (const QString &pattern : Mask().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty())
            patterns << trimmed;
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return patterns;
}
