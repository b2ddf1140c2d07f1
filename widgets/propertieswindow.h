#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QLabel;
class QVBoxLayout;

// One titled group of a properties window: its rows of name and value.
struct PropertyGroup {
    QString title;
    QList<std::pair<QString, QString>> rows;

    bool operator==(const PropertyGroup &) const = default;
};

// "Свойства": a file's data in titled groups, every value selectable and
// copyable. A window of its own that its owner fills and refills.
class PropertiesWindow : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesWindow(QWidget *parent = nullptr);

    void setGroups(const QList<PropertyGroup> &groups);
    const QList<PropertyGroup> &groups() const { return shown; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether `groups` has the titles and names shown, so only values change.
    bool sameShape(const QList<PropertyGroup> &groups) const;

    QVBoxLayout *content = nullptr;
    QList<PropertyGroup> shown;
    QList<QLabel *> values; // in the order of the rows shown
};
