/*
 * Turns a filter string into entries that carry their mask as item data, and splits the current
 * mask into patterns on request. Keys are sorted before the base class sees them, and an event
 * filter on the popup's window turns its hiding into listClosed.
 */
#include "widgets/filterbox.h"

#include <QAbstractItemView>
#include <QKeyEvent>

FilterBox::FilterBox(const QString &filter, QWidget *parent) : QComboBox(parent)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Names stand at even positions, each followed by its mask: "BMP|*.bmp|All" gives BMP with
    // "*.bmp" and All with an empty mask. An empty name is skipped together with its mask.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        addItem(parts[i], i + 1 < parts.size() ? parts[i + 1].trimmed() : QString());
    }
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &FilterBox::changed);
    // The list's own window: however it closes, it is hidden.
    view()->window()->installEventFilter(this);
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
    // Reached by an empty mask and by one of only blanks and semicolons.
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return patterns;
}

void FilterBox::keyPressEvent(QKeyEvent *event)
{
    bool choosing = false; // the key would move the choice of the closed box
    switch (event->key()) {
    case Qt::Key_Down:
        choosing = !(event->modifiers() & Qt::AltModifier); // Alt+Down opens the list
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        choosing = true;
        break;
    case Qt::Key_Space: // opens the list
        break;
    default:
        // A letter would choose the entry it begins.
        choosing = !event->text().isEmpty() && event->text().front().isPrint();
        break;
    }
    if (choosing) {
        // Accepted although nothing is done, so the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool FilterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == view()->window())
        emit listClosed();
    return QComboBox::eventFilter(watched, event);
}
