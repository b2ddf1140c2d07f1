#pragma once

#include <QComboBox>

// The file-type choice. Built from "Display|mask|Display|mask|...", where a
// mask is a ';'-separated list of patterns such as "*.jpg;*.jpeg".
// Chosen only from its list or with the mouse: while the list is closed the
// keys that would move the choice (arrows, Page Up and Down, Home, End,
// letters) leave it as it is, so a key meant for stepping through the
// pictures never empties the view.
class FilterBox : public QComboBox {
    Q_OBJECT
public:
    explicit FilterBox(const QString &filter, QWidget *parent = nullptr);

    // The chosen entry's mask as written, e.g. "*.bmp;*.jpg".
    QString Mask() const;
    // The same mask as patterns for QDir; "*" when the entry has none.
    QStringList nameFilters() const;

signals:
    // Only the user's choice; setting the index from code is silent.
    void changed();
    // The list closed, whether an entry was chosen, it was cancelled or
    // clicked away: the window gives its keys back to where they belong.
    void listClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
