// What libFuzzer runs before the first input: the Qt application object,
// which the image readers' plug-ins expect. The readers' complaints about
// damaged input are expected by the million and would only slow the search.
#include "fuzzcheck.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QCoreApplication app(*argc, *argv);
    return 0;
}
