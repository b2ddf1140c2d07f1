/*
 * Shows groups of name and value rows in a scrolling window. setGroups() compares new data with
 * what is shown and does the least it can: nothing for equal data, new label texts when titles and
 * names match, and a full rebuild otherwise.
 */
#include "widgets/propertieswindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

PropertiesWindow::PropertiesWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Свойства"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the inner widget follow the window's width, so long values wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *inside = new QWidget(scroll);
    content = new QVBoxLayout(inside);
    scroll->setWidget(inside);
    resize(420, 560);
}

void PropertiesWindow::setGroups(const QList<PropertyGroup> &groups)
{
    if (groups == shown)
        return; // a step to the same data keeps a selection the user made
    // Compares with the old groups, so it must run before shown is replaced.
    if (sameShape(groups)) {
        // Photos of one camera in a row: the same rows, other values.
        int at = 0;
        for (const PropertyGroup &group : groups) {
            // Relies on values having been filled in this same order, group by group and row by
            // row; a rebuild that appended otherwise would put texts in the wrong rows.
            for (const auto &row : group.rows)
                values[at++]->setText(row.second);
        }
        shown = groups;
        return;
    }
    shown = groups;
    // Emptied along with the boxes, whose deletion below also deletes the labels these pointers
    // refer to.
    values.clear();
    while (QLayoutItem *item = content->takeAt(0)) {
        // takeAt() only detaches the item, so the box needs its own delete. The closing stretch
        // has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    for (const PropertyGroup &group : groups) {
        auto *box = new QGroupBox(group.title);
        auto *form = new QFormLayout(box);
        for (const auto &[name, value] : group.rows) {
            auto *text = new QLabel(value);
            // Selected with the mouse or the keyboard, copied with Ctrl+C or
            // the label's own menu.
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            // Without this QLabel guesses the format, and a value containing tags could be shown
            // as markup.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            form->addRow(name, text);
            values.append(text);
        }
        content->addWidget(box);
    }
    // Takes up the spare height, keeping the groups at the top.
    content->addStretch(1);
}

void PropertiesWindow::keyPressEvent(QKeyEvent *event)
{
    // Closed by Escape, as a dialog is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PropertiesWindow::sameShape(const QList<PropertyGroup> &groups) const
{
    // Equal sizes here and in the row check below keep the indexing within both lists.
    if (groups.size() != shown.size())
        return false;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const PropertyGroup &now = groups[i];
        const PropertyGroup &before = shown[i];
        if (now.title != before.title || now.rows.size() != before.rows.size())
            return false;
        for (qsizetype row = 0; row < now.rows.size(); ++row) {
            if (now.rows[row].first != before.rows[row].first)
                return false;
        }
    }
    return true;
}
