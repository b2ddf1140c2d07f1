// The picture preview of the save dialog: the file pointed at, read with
// the program's readers and fitted to the preview; nothing for a file that
// cannot be read.
#include "dialogs/picturepreview.h"
#include "support/browserfixture.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

class TstSavePreview : public QObject {
    Q_OBJECT
private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }

    void showsTheFilePointedAt_data();
    void showsTheFilePointedAt();
    void showsTheNameItOpensWith();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> folder;
};

void TstSavePreview::showsTheFilePointedAt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("fitted"); // as a share of the preview: 0 for nothing shown
    QTest::addColumn<QRgb>("topLeft");

    const QRgb red = qRgb(255, 0, 0);
    QTest::newRow("large JPEG, wider than high")
        << QStringLiteral("wide.jpg") << BrowserFixture::pictureBytes(QSize(1600, 800), "jpg")
        << QSize(2, 1) << red;
    QTest::newRow("small bitmap, higher than wide")
        << QStringLiteral("tall.bmp") << BrowserFixture::pictureBytes(QSize(30, 60), "bmp")
        << QSize(1, 2) << red;
    QTest::newRow("icon") << QStringLiteral("i.ico")
                          << BrowserFixture::pictureBytes(QSize(16, 16), "ico") << QSize(1, 1)
                          << red;
    QTest::newRow("JPEG that does not decode")
        << QStringLiteral("bad.jpg") << BrowserFixture::undecodableJpeg() << QSize() << QRgb(0);
    QTest::newRow("bitmap that is text")
        << QStringLiteral("text.bmp") << QByteArray("not a picture") << QSize() << QRgb(0);
    QTest::newRow("no picture kind")
        << QStringLiteral("notes.txt") << BrowserFixture::pictureBytes(QSize(16, 12), "jpg")
        << QSize() << QRgb(0);
}

void TstSavePreview::showsTheFilePointedAt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, fitted);
    QFETCH(QRgb, topLeft);

    BrowserFixture::writeFile(path(name), bytes);
    BrowserFixture::writeFile(
        path(QStringLiteral("before.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    QFileDialog dialog(nullptr, QString(), folder->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *preview = addPicturePreview(dialog);
    QVERIFY(preview);
    // Beside the file list, in the dialog's own layout.
    QVERIFY(dialog.layout()->indexOf(preview) >= 0);

    // The user points at another picture first: what it showed goes.
    emit dialog.currentChanged(path(QStringLiteral("before.jpg")));
    QVERIFY(!preview->pixmap().isNull());
    emit dialog.currentChanged(path(name));
    const QPixmap shown = preview->pixmap();
    if (fitted.isEmpty()) {
        QVERIFY(shown.isNull());
        return;
    }
    const QSize box = preview->contentsRect().size();
    const QSize expected = fitted.scaled(box, Qt::KeepAspectRatio);
    QCOMPARE(shown.size(), expected);
    const QRgb corner = shown.toImage().pixel(2, 2);
    QVERIFY(qAbs(qRed(corner) - qRed(topLeft)) < 48 && qAbs(qBlue(corner) - qBlue(topLeft)) < 48);
}

void TstSavePreview::showsTheNameItOpensWith()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("p.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    QFileDialog dialog(nullptr, QString(), folder->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QLabel *preview = addPicturePreview(dialog);
    QVERIFY(preview);
    dialog.selectFile(QStringLiteral("p.jpg"));
    dialog.show();
    QVERIFY(!preview->pixmap().isNull());
}

QTEST_MAIN(TstSavePreview)
#include "tst_savepreview.moc"
