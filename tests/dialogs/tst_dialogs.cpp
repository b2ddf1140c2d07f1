// The dialogs service at the end of a session: every window, open or yet to
// come, counts as declined, whatever it answered.
#include "support/scripteddialogs.h"

#include <QTest>

class TstDialogs : public QObject {
    Q_OBJECT
private slots:
    void declinedWhenTheProgramEnds_data();
    void declinedWhenTheProgramEnds();
};

void TstDialogs::declinedWhenTheProgramEnds_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answered"); // what the window itself gave back
    QTest::addColumn<int>("expected");
    QTest::newRow("delete? Yes counts as No")
        << int(Dialogs::Buttons::YesNoDefaultNo) << int(Dialogs::Yes) << int(Dialogs::No);
    QTest::newRow("yes/no") << int(Dialogs::Buttons::YesNo) << int(Dialogs::Yes)
                            << int(Dialogs::No);
    QTest::newRow("yes/no/cancel")
        << int(Dialogs::Buttons::YesNoCancel) << int(Dialogs::Yes) << int(Dialogs::Cancel);
    QTest::newRow("ok/cancel") << int(Dialogs::Buttons::OkCancel) << int(Dialogs::Ok)
                               << int(Dialogs::Cancel);
    QTest::newRow("ok") << int(Dialogs::Buttons::Ok) << int(Dialogs::Ok) << int(Dialogs::Ok);
}

void TstDialogs::declinedWhenTheProgramEnds()
{
    QFETCH(int, buttons);
    QFETCH(int, answered);
    QFETCH(int, expected);
    ScriptedDialogs &script = ScriptedDialogs::install();
    script.boxAnswers = {answered, answered};
    script.colorAnswers = {QColor(Qt::red)};
    // The session ends while the box stands open.
    script.whileOpen = [] {
        if (!windowsDeclined())
            declineAllWindows();
    };
    QCOMPARE(dialogs().messageBox(QStringLiteral("Удалить?"), QStringLiteral("Удалить"),
                 Dialogs::Buttons(buttons), Dialogs::Icon::Question),
        expected);
    QCOMPARE(openModalWindows(), 0);
    // Whatever asks afterwards gets its answer at once, nothing is shown.
    QCOMPARE(dialogs().messageBox(QStringLiteral("Ещё?"), QStringLiteral("Ещё"),
                 Dialogs::Buttons(buttons), Dialogs::Icon::Question),
        expected);
    QCOMPARE(dialogs().chooseColor(Qt::white), std::nullopt);
    QCOMPARE(script.shown().size(), 1);
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
