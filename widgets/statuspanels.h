#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of fixed panels: panel 0 has a set width, the last one takes
// the rest.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanels(QWidget *parent = nullptr);

    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QLabel *panels[2] = {};
};
