#include "support/browserfixture.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTest>

BrowserFixture::BrowserFixture() : originalDir(QDir::currentPath())
{
    box = &ScriptedDialogs::install();
    forgetSettings();
    QDir::setCurrent(startDir.path());
    form = std::make_unique<TForm1>();
    form->FormCreate();
}

BrowserFixture::~BrowserFixture()
{
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(originalDir);
}

TFormPreViews &BrowserFixture::open(int mode)
{
    switch (mode) {
    case 0:
        form->SpeedButton1Click(nullptr);
        break;
    case 1:
        form->SpeedButton2Click(nullptr);
        break;
    default:
        form->SpeedButton12Click(nullptr);
        break;
    }
    tick();
    return browser();
}

void BrowserFixture::closeBrowser()
{
    form->BrowserWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BrowserFixture::touch(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
    file.write(QByteArray(size, 'x'));
}
