// The nine colour items of the "&Вид" menu.
#include "app/main.h"

#include "browser/preview.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/drivebox.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

// Colours a part of the browser, if one is open, and stores the colour for
// the browsers to come; a cancelled chooser changes nothing. The chooser
// opens on the part's colour as stored, which every browser shows.
void TForm1::colorBrowser(const QString &setting, void (*apply)(TFormPreViews &, qint32))
{
    ColorDialog1.Color = ReadSettingInt(setting);
    if (!ColorDialog1.Execute())
        return;
    if (BrowserOpen)
        apply(*FormPreViews, ColorDialog1.Color);
    WriteSettingInt(setting, ColorDialog1.Color);
}

// The toolbar's colour is stored when the main window closes, so the
// chooser opens on the colour it shows now.
void TForm1::ButtonColorClick(QObject *)
{
    ColorDialog1.Color = Panel->Color();
    if (ColorDialog1.Execute())
        Panel->setColor(ColorDialog1.Color);
}

void TForm1::PreViewPanel1Click(QObject *)
{
    colorBrowser(QStringLiteral("panelphoto"),
        [](TFormPreViews &browser, qint32 color) { browser.Panel->setColor(color); });
}

void TForm1::PanelSlides1Click(QObject *)
{
    colorBrowser(QStringLiteral("panelslides"), [](TFormPreViews &browser, qint32 color) {
        browser.Panel2->setColor(color);
        browser.Panel3->setColor(color);
    });
}

void TForm1::ButtonNavigateViewColor1Click(QObject *)
{
    colorBrowser(QStringLiteral("navpancolor"),
        [](TFormPreViews &browser, qint32 color) { browser.Panel1->setColor(color); });
}

void TForm1::WindowsDiskClick(QObject *)
{
    colorBrowser(QStringLiteral("windowsdisk"), [](TFormPreViews &browser, qint32 color) {
        setBackgroundColor(browser.DriveComboBox1, color);
    });
}

void TForm1::DirectoryClick(QObject *)
{
    colorBrowser(QStringLiteral("directory"), [](TFormPreViews &browser, qint32 color) {
        setBackgroundColor(browser.DirectoryListBox1, color);
    });
}

void TForm1::FilterClick(QObject *)
{
    colorBrowser(QStringLiteral("filterfile"), [](TFormPreViews &browser, qint32 color) {
        setBackgroundColor(browser.FilterComboBox1, color);
    });
}

void TForm1::FilepanelClick(QObject *)
{
    colorBrowser(QStringLiteral("filepanel"),
        [](TFormPreViews &browser, qint32 color) { setBackgroundColor(browser.ListBox1, color); });
}

void TForm1::Pause1Click(QObject *)
{
    ColorDialog1.Color = ReadSettingInt(QStringLiteral("pauzacolor"));
    if (!ColorDialog1.Execute())
        return;
    setBackgroundColor(ComboBox1, ColorDialog1.Color);
    setBackgroundColor(Edit1, ColorDialog1.Color);
    WriteSettingInt(QStringLiteral("pauzacolor"), ColorDialog1.Color);
}
