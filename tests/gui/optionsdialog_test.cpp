/*
 * Qt Test cases for the options round trip: ReadOptions turns kor.ini plus the secret store into
 * OptionsValues, TOptionsfrm shows and edits them, and ApplyOptions writes back by comparing the
 * values from before and after the dialog. Each test uses its own QTemporaryDir, so kor.ini starts
 * absent unless the test writes it. A final test checks that the information window keeps a fixed
 * size.
 */
#include "infodialog.h"
#include "korkeys.h"
#include "optionsdialog.h"
#include "qtestmain.h"
#include "secretstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

class OptionsDialogTest : public QObject
{
    Q_OBJECT

private:
    // Opens the dialog on kor.ini's content, lets `change` edit it, and presses OK.
    template <typename Change>
    void runDialog(SettingsFile& settings, MemorySecretStore& secrets, Change change)
    {
        // The two colours are the fallbacks ReadOptions uses for colours the file does not hold.
        const OptionsValues before = ReadOptions(settings, secrets, Qt::red, Qt::blue);
        TOptionsfrm dialog;
        dialog.SetValues(before);
        change(dialog);
        // Gets both snapshots so that unchanged values can be skipped, as the second dialog run in
        // the password test shows.
        ApplyOptions(settings, secrets, before, dialog.Values());
    }

private slots:
    // The combo index is the day count: 31 entries with "Nie" (0) first. A stored 45 matches no
    // entry, so nothing is selected and -1 is written back; no stored value shows 30. -2 in choose
    // means leave the box alone.
    void dayBoxStoresTheChosenIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("choose"); // -2: leave as shown
        QTest::addColumn<int>("written");
        QTest::newRow("45 shows nothing and stores -1") << QStringLiteral("45") << -1 << -2 << -1;
        QTest::newRow("Nie stores 0") << QStringLiteral("30") << 30 << 0 << 0;
        QTest::newRow("7 stores 7") << QString() << 30 << 7 << 7;
    }

    void dayBoxStoresTheChosenIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, choose);
        QFETCH(int, written);
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
        // An empty row writes no key, so the default shows; otherwise the raw text goes straight
        // into the ini, bypassing the typed setter.
        if (!stored.isEmpty())
            settings.Ini().Write(QStringLiteral("Main"), QStringLiteral("CheckUpdateDays"), stored);
        MemorySecretStore secrets;
        runDialog(settings, secrets, [&](TOptionsfrm& dialog) {
            auto* box = dialog.findChild<QComboBox*>(QStringLiteral("DayBox"));
            QCOMPARE(box->count(), 31);
            QCOMPARE(box->itemText(0), QStringLiteral("Nie"));
            QCOMPARE(box->currentIndex(), shown);
            if (choose != -2)
                box->setCurrentIndex(choose);
        });
        QCOMPARE(settings.Get(KorKeys::CheckUpdateDays), written);
    }

    // The typed password ends up only in the secret store; the old Pass entry disappears from
    // kor.ini and the file holds no trace of the new text.
    void passwordGoesToTheSecretStoreNeverToTheFile()
    {
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
        settings.Set(KorKeys::Pass, QStringLiteral("alt"));
        MemorySecretStore secrets;
        runDialog(settings, secrets, [](TOptionsfrm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("eduser"))->setText(QStringLiteral("bieter"));
            QLineEdit* pass = dialog.findChild<QLineEdit*>(QStringLiteral("edpass"));
            QCOMPARE(pass->echoMode(), QLineEdit::Password);
            // Non-ASCII letters and a %1 check that the text reaches the store unaltered.
            pass->setText(QStringLiteral("Grüße%1"));
        });
        QString error;
        QCOMPARE(secrets.ReadPassword(&error).value_or(QString()), QStringLiteral("Grüße%1"));
        QCOMPARE(settings.Get(KorKeys::Username), QStringLiteral("bieter"));
        QFile file(settings.Path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains("Pass="));
        QVERIFY(!content.contains(QStringLiteral("Grüße").toUtf8()));

        // An unchanged password is not written again.
        runDialog(settings, secrets, [](TOptionsfrm&) {});
        QCOMPARE(secrets.writes, 1);
    }

    // The archive switch starts off and the budget at 2048 MB; 3 * 1024 * 1024 / 2 = 1572864 bytes
    // is shown as 1,5 MB with a German decimal comma.
    void archiveSwitchAndBudgetAreStoredAndTheSizeIsShown()
    {
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
        MemorySecretStore secrets;
        OptionsValues before = ReadOptions(settings, secrets, Qt::red, Qt::blue);
        QVERIFY(!before.archiveAutomatic); // off until the user wants it
        QCOMPARE(before.archiveBudgetMB, 2048);
        before.archiveSize = 3 * 1024 * 1024 / 2;
        TOptionsfrm dialog;
        dialog.SetValues(before);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblArchiveSize"))->text(),
                 QStringLiteral("Das Archiv belegt zurzeit 1,5 MB."));
        dialog.findChild<QCheckBox*>(QStringLiteral("chkArchiveAuto"))->setChecked(true);
        dialog.findChild<QSpinBox*>(QStringLiteral("ArchiveBudget"))->setValue(512);
        ApplyOptions(settings, secrets, before, dialog.Values());
        QVERIFY(settings.Get(KorKeys::ArchiveAutomatic));
        QCOMPARE(settings.Get(KorKeys::ArchiveBudgetMB), 512);
        const OptionsValues after = ReadOptions(settings, secrets, Qt::red, Qt::blue);
        QVERIFY(after.archiveAutomatic);
        QCOMPARE(after.archiveBudgetMB, 512);
    }

    void rememberedSearchIsResetOnlyWhenSearchesAreSaved()
    {
        // With saving on, the remembered search text and category are cleared to empty and 0; with
        // it off they stay as stored.
        for (const bool save : {true, false}) {
            QTemporaryDir dir;
            SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
            settings.Set(KorKeys::FindText, QStringLiteral("Lampe"));
            settings.Set(KorKeys::FindCat, 12);
            MemorySecretStore secrets;
            runDialog(settings, secrets, [save](TOptionsfrm& dialog) {
                dialog.findChild<QCheckBox*>(QStringLiteral("chkSaveSearch"))->setChecked(save);
            });
            QCOMPARE(settings.Get(KorKeys::FindText), save ? QString() : QStringLiteral("Lampe"));
            QCOMPARE(settings.Get(KorKeys::FindCat), save ? 0 : 12);
            QCOMPARE(settings.Get(KorKeys::SaveSearch), save);
        }
    }

    // (255,0,255) is stored by the name clFuchsia; (18,52,86) has no name and is stored as
    // $00563412, since 18, 52 and 86 are 0x12, 0x34 and 0x56, written blue first.
    void coloursAreStoredByNameOrInHex()
    {
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
        MemorySecretStore secrets;
        OptionsValues values = ReadOptions(settings, secrets, Qt::red, Qt::blue);
        OptionsValues changed = values;
        changed.bitTime = QColor(255, 0, 255);
        changed.noTime = QColor(18, 52, 86);
        ApplyOptions(settings, secrets, values, changed);
        QCOMPARE(settings.Get(KorKeys::BitTimeColor), QStringLiteral("clFuchsia"));
        QCOMPARE(settings.Get(KorKeys::NoTimeColor), QStringLiteral("$00563412"));
    }

    // A colour the user never chose stays out of kor.ini when OK is pressed, so that it is chosen
    // against the desktop's palette again at the next start; one the file holds is written back.
    void coloursNeverChosenStayOutOfTheFile()
    {
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("kor.ini")));
        settings.Set(KorKeys::NoTimeColor, QStringLiteral("clBlue"));
        MemorySecretStore secrets;
        const OptionsValues values = ReadOptions(settings, secrets, QColor(204, 0, 0), Qt::blue);
        // The same values serve as before and after, as if OK were pressed without changes.
        ApplyOptions(settings, secrets, values, values);
        QVERIFY(!settings.Has(KorKeys::BitTimeColor));
        QCOMPARE(settings.Get(KorKeys::NoTimeColor), QStringLiteral("clBlue"));
    }

    // Minimum and maximum size are equal and there is no size grip, so a resize request leaves the
    // size as it was.
    void informationWindowHasAFixedSize()
    {
        QTemporaryDir dir;
        TInfofrm dialog(dir.path(), QStringLiteral("1.0"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!dialog.isSizeGripEnabled());
        const QSize size = dialog.size();
        dialog.resize(size + QSize(200, 150));
        QCOMPARE(dialog.size(), size);
    }
};

VINDARO_QTEST_MAIN(OptionsDialogTest)
#include "optionsdialog_test.moc"
