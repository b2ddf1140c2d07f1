/*
 * Status bar with two sunken text panels, the first fixed at 450 pixels and the second taking the
 * rest.
 */
#include "platform/statuspanels.h"

#include <QLabel>

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (auto &panel : panels) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Ignoring the text's width keeps a long text from widening the window.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    panels[0]->setFixedWidth(450);
    addWidget(panels[0]);
    addWidget(panels[1], 1);
}

QString StatusPanels::panelText(int index) const
{
    return panels[index]->text();
}

void StatusPanels::setPanelText(int index, const QString &text)
{
    panels[index]->setText(text);
}
