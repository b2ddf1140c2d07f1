// Times the settings store with a damaged settings file: the defaults,
// then 50 MB of lines that do not parse after them. Start-up reads every
// stored setting, a setting change writes one, the close writes several.
#include "benchsupport.h"

#include "app/main.h"
#include "dialogs/dialogs.h"
#include "settings/settingskey.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {
// Answers every box at once, so the run never waits on a user.
class SilentDialogs : public Dialogs {
public:
    int messageBox(const QString &, const QString &, Buttons, Icon) override { return Ok; }
    void showMessage(const QString &) override { }
    void showError(const QString &) override { }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    bool savePicture(SavePictureDialog &) override { return false; }
    bool openPicture(OpenPictureDialog &) override { return false; }
    int execModal(std::unique_ptr<QDialog>) override { return 0; }
};

template <class Step> double millisecondsOf(Step &&step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Times the three operations with `junkBytes` of lines that do not parse
// after the defaults.
void timeWith(qint64 junkBytes)
{
    QFile::remove(programKeyPath());
    {
        TForm1 first;
        first.FormCreate(); // writes the defaults
    }
    QFile file(programKeyPath());
    if (!file.open(QIODevice::Append))
        return;
    const QByteArray junk = QByteArray(79, 'x') + '\n';
    for (qint64 written = 0; written + junk.size() <= junkBytes; written += junk.size())
        file.write(junk);
    file.close();
    std::printf("settings file: %lld bytes\n", file.size());

    TForm1 form;
    std::printf("  start (FormCreate):    %9.1f ms\n", millisecondsOf([&] { form.FormCreate(); }));
    std::printf("  one setting change:    %9.1f ms\n",
        millisecondsOf([&] { form.WriteSettingInt(QStringLiteral("pausa"), 5); }));
    std::printf(
        "  close (save settings): %9.1f ms\n", millisecondsOf([&] { form.SaveWindowSettings(); }));
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    installDialogs(std::make_unique<SilentDialogs>());
    timeWith(50LL * 1024 * 1024);
    timeWith(1000 * 1000); // just within the largest file that is read
    return 0;
}
