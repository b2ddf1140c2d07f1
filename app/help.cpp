#include "app/help.h"

#include "widgets/colors.h"
#include "widgets/fittedfont.h"

#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace {
// The help text, editable, but Enter is the window's: it closes it through
// the OK button instead of breaking a line.
class HelpMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->ignore(); // on to the window, which presses its default button
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};
} // namespace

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

    Memo1 = new HelpMemo(Panel1);
    Memo1->setGeometry(scaled(9, 16, 669, 507));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundColor(Memo1, 12713921); // red 193, green 255, blue 193
    // The font scales with the window, and every line of the text fits the
    // memo's width, as it did in the face it was written for.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(18 * factor));
    font.setBold(true);
    const QString text = helpText();
    const int lineRoom = Memo1->width() - 2 * Memo1->frameWidth()
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Memo1->verticalScrollBar())
        - 2 * int(Memo1->document()->documentMargin()) - 2;
    Memo1->setFont(fittedFont(font, text.split(u'\n'), lineRoom));
    Memo1->setPlainText(text);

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
