#include "widgets/statuspanels.h"

#include <QLabel>

namespace {
// A panel of a set width that yields when the window is narrower, so the
// status bar never holds the window wide; its text never widens it.
class SetWidthPanel : public QLabel {
public:
    SetWidthPanel(int width, QWidget *parent) : QLabel(parent), setWidth(width)
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {setWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int setWidth;
};
} // namespace

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // Panel 0 keeps its width; panel 1 takes the rest, beside it, never over it.
    panels[0] = new SetWidthPanel(450, this);
    panels[1] = new QLabel(this);
    panels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel *panel : panels)
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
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
