// Start-up: the main window, then the windows created once and never shown,
// then the message loop until the main window closes.
#include "app/about.h"
#include "app/help.h"
#include "app/main.h"
#include "app/programwide.h"
#include "history/history.h"
#include "platform/guarded.h"
#include "platform/qtdialogs.h"
#include "platform/terminationsignal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    installDialogs(std::make_unique<QtDialogs>());

    try {
        TForm1 form;
        Form1 = &form;
        onTerminationSignal(&form, [&form] { form.Exit1Click(nullptr); });
        runGuarded([&form] { form.FormCreate(); });
        if (form.CloseRequested)
            return 0;

        runGuarded([&form] { HistoryForm = new THistoryForm(&form); });
        runGuarded([&form] { AboutBox = new TAboutBox(&form); });
        runGuarded([&form] { AboutBox1 = new TAboutBox1(&form); });

        form.show();
        const int code = QApplication::exec();
        Form1 = nullptr;
        return code;
    } catch (const std::exception &error) {
        dialogs().showError(QString::fromUtf8(error.what()));
        return 0;
    }
}
