/*
 * Builds a dialog at set pixel positions: a raised panel with the name, version, notice and icon,
 * and under it an OK button that accepts the dialog. The constructor does all the work, and Qt's
 * parent links delete the widgets with the dialog.
 */
#include "app/about.h"

#include "widgets/colors.h"
#include "widgets/fittedfont.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setGeometry(276, 174, 284, 121);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(10, 8, 263, 81);
    // The number holds blue highest and red lowest: 225 * 65536 + 240 * 256 + 255 = 14807295.
    setBackgroundColor(Panel1, 14807295); // red 255, green 240, blue 225

    // The labels keep their designed sizes; their face and size are chosen
    // so the whole text shows.
    QFont face(QStringLiteral("Sans Serif"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(11);
    // Bounds are relative to Panel1, the label's parent, so the panel must exist before the first
    // call.
    const auto label = [this, &face](const QString &text, QRect bounds) {
        auto *created = new QLabel(text, Panel1);
        created->setGeometry(bounds);
        created->setFont(fittedFont(face, {text}, bounds.width(), bounds.height()));
        return created;
    };
    ProductName = label(QStringLiteral("  Brindlewick"), QRect(75, 8, 112, 16));
    Version = label(QStringLiteral(" Версия           2.3 "), QRect(74, 29, 100, 16));
    Copyright = label(
        QStringLiteral("Свободная программа, сделана с любовью к фото"), QRect(3, 54, 257, 21));
    Copyright->setAlignment(Qt::AlignCenter);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(12, 10, 33, 37);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/brindlewick32.png")));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    // The panel ends at 8 + 81 = 89, so a top of 91 keeps the button clear of it.
    OKButton->setGeometry(100, 91, 77, 27);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}
