#pragma once

#include <QComboBox>

// The file-type choice. Built from "Display|mask|Display|mask|...", where a
// mask is a ';'-separated list of patterns such as "*.jpg;*.jpeg".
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
};
