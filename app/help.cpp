#include "app/help.h"

#include "platform/colors.h"

#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

QString helpText()
{
    QFile file(QStringLiteral(":/help.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

TAboutBox1::TAboutBox1(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Помощь"));
    // The window was laid out at 120 pixels per inch and follows the screen's.
    const qreal factor = logicalDpiY() / 120.0;
    const auto scaled = [factor](int left, int top, int width, int height) {
        return QRect(
            int(left * factor), int(top * factor), int(width * factor), int(height * factor));
    };

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(scaled(0, 0, 684, 558));
    Panel1->setAutoFillBackground(true);
    QPalette tooltip = Panel1->palette();
    tooltip.setColor(QPalette::Window, palette().color(QPalette::ToolTipBase));
    Panel1->setPalette(tooltip);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setGeometry(scaled(9, 16, 669, 507));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundColor(Memo1, 12713921); // red 193, green 255, blue 193
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(18);
    font.setBold(true);
    Memo1->setFont(font);
    Memo1->setPlainText(helpText());

    OKButton = new QPushButton(QStringLiteral("OK"), Panel1);
    OKButton->setGeometry(scaled(297, 524, 92, 31));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(Panel1->size());
    if (const QScreen *screen = this->screen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}
