// Start-up: the command line, the main window, then the windows created
// once and never shown, then the message loop until the main window closes.
#include "app/about.h"
#include "app/commandline.h"
#include "app/help.h"
#include "app/main.h"
#include "app/programwide.h"
#include "app/startplace.h"
#include "dialogs/dialogs.h"
#include "dialogs/guarded.h"
#include "dialogs/qtdialogs.h"
#include "history/history.h"
#include "system/qttranslations.h"
#include "system/terminationsignal.h"

#include <QApplication>
#include <QFileInfo>

#include <unistd.h>

namespace {
void describeProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINDLEWICK_VERSION));
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A wrong call ends here, before any setting is read or written. Without
// a display only standard error can tell.
int refuse(const QString &error, bool display)
{
    const QString name = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    reportRefusal(name, error, !display || ::isatty(STDERR_FILENO));
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // The help and version texts are printed without a display.
    if (asksForTextOnly(argumentsOf(argc, argv))) {
        QCoreApplication textOnly(argc, argv);
        describeProgram();
        installQtTranslations(textOnly);
        return refuse(readCommandLine(QCoreApplication::arguments()).error, false);
    }

    QApplication application(argc, argv);
    describeProgram();
    installQtTranslations(application);
    QGuiApplication::setDesktopFileName(QStringLiteral(BRINDLEWICK_APP_ID));
    installDialogs(std::make_unique<QtDialogs>());
    const CommandLine command = readCommandLine(QCoreApplication::arguments());
    if (!command.error.isEmpty())
        return refuse(command.error, true);

    try {
        TForm1 form;
        Form1 = &form;
        // The end of a session does not wait for a box: every open one is
        // closed and counts as declined, then the main window closes the
        // ordinary way, once the handler that had the box open has gone on.
        onTerminationSignal(&form, [&form] {
            declineAllWindows();
            QMetaObject::invokeMethod(
                &form, [&form] { form.Exit1Click(nullptr); }, Qt::QueuedConnection);
        });
        runGuarded([&form] { form.FormCreate(); });
        if (form.CloseRequested)
            return 0;

        runGuarded([&form] { HistoryForm = new THistoryForm(&form); });
        runGuarded([&form] { AboutBox = new TAboutBox(&form); });
        runGuarded([&form] { AboutBox1 = new TAboutBox1(&form); });
        // Ended while a start-up box was open: no window is shown.
        if (windowsDeclined()) {
            form.close();
            return 0;
        }

        form.show();
        if (command.place)
            runGuarded([&] { openBrowserAt(form, *command.place); });
        const int code = QApplication::exec();
        Form1 = nullptr;
        return code;
    } catch (const std::exception &error) {
        dialogs().showError(QString::fromUtf8(error.what()));
        return 0;
    }
}
