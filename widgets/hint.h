#pragma once

#include <QString>

// A hint is "short|long": the tooltip shows the short part, the status bar
// the long one. Without a bar both parts are the whole text.
inline QString shortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

inline QString longHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}
