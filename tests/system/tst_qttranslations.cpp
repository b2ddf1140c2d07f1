// Qt's own texts in the standard dialogs come in Russian, as the rest of
// the program does, whatever the user's locale.
#include "system/qttranslations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
QString qtFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// Builds a new box on each call, so the text comes from the translators installed at that moment.
QString yesText()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос?"), QStringLiteral("?"),
        QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

// The save dialog as the program shows it: Qt's own, not the desktop's.
QString saveDialogText(const std::function<QString(QFileDialog &)> &pick)
{
    // The dialog lives only for this call, which is why `pick` returns text and not a widget.
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить"));
    // A native dialog has no Qt child widgets, so the searches by label() and button() would find
    // nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return pick(dialog);
}

QString colorDialogText(const std::function<QString(QColorDialog &)> &pick)
{
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    return pick(dialog);
}

// Searches the dialog's children at any depth by object name. A name not found becomes a readable
// text, so the comparison fails showing which label is missing instead of crashing on a null
// pointer.
QString label(QWidget &dialog, const char *name)
{
    const auto *found = dialog.findChild<QLabel *>(QLatin1String(name));
    return found ? found->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

QString button(QWidget &dialog, QDialogButtonBox::StandardButton which)
{
    const auto *box = dialog.findChild<QDialogButtonBox *>();
    const QPushButton *found = box ? box->button(which) : nullptr;
    return found ? found->text() : QStringLiteral("(no button)");
}
} // namespace

using Shown = std::function<QString()>;

class TstQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void missingFileLeavesEnglish();
    void standardTextsInRussian_data();
    void standardTextsInRussian();
};

// Has to stay the first test: Qt Test runs the slots in order of declaration, and the translators
// the Russian test installs stay on the application for the rest of the process.
void TstQtTranslations::missingFileLeavesEnglish()
{
    const QTemporaryDir empty;
    QVERIFY(!installQtTranslations(*qApp, empty.path()));
    QCOMPARE(yesText(), QStringLiteral("&Yes"));
}

void TstQtTranslations::standardTextsInRussian_data()
{
    // The column holds functions, not texts, because the rows are built before the translation is
    // installed; a text read here would still be English.
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("question box: Yes") << Shown(yesText) << QStringLiteral("&Да");
    QTest::newRow("question box: No") << Shown([] {
        QMessageBox box(
            QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::No)->text();
    }) << QStringLiteral("&Нет");
    QTest::newRow("save dialog: Look in") << Shown([] {
        return saveDialogText([](QFileDialog &d) { return label(d, "lookInLabel"); });
    }) << QStringLiteral("Перейти к:");
    QTest::newRow("save dialog: File name") << Shown([] {
        return saveDialogText([](QFileDialog &d) { return label(d, "fileNameLabel"); });
    }) << QStringLiteral("&Имя файла:");
    QTest::newRow("save dialog: Cancel") << Shown([] {
        return saveDialogText([](QFileDialog &d) { return button(d, QDialogButtonBox::Cancel); });
    }) << QStringLiteral("Отмена");
    QTest::newRow("colour dialog: Cancel") << Shown([] {
        return colorDialogText([](QColorDialog &d) { return button(d, QDialogButtonBox::Cancel); });
    }) << QStringLiteral("Отмена");
}

void TstQtTranslations::standardTextsInRussian()
{
    QFETCH(Shown, shown);
    QFETCH(QString, expected);
    // Checked before installing, so a machine without Qt's translation files skips the rows
    // instead of failing them.
    if (!QFileInfo::exists(qtFolder() + QStringLiteral("/qtbase_ru.qm")))
        QSKIP(qPrintable(QStringLiteral("Qt's Russian texts are not installed: no qtbase_ru.qm "
                                        "in %1 (Debian: qt6-translations-l10n)")
                             .arg(qtFolder())));
    // Static, so the translation is installed once, by the first row that gets here, and the other
    // rows reuse the result.
    static const bool installed = installQtTranslations(*qApp);
    QVERIFY(installed);
    // Only now is the dialog built and its text read, with the translation in place.
    QCOMPARE(shown(), expected);
}

QTEST_MAIN(TstQtTranslations)
#include "tst_qttranslations.moc"
