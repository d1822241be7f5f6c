// Klaxira started on a program directory with one damaged file: its settings, the main program's
// column layout and the article database. Each either falls back to its default or says in German
// what is wrong; none may crash the program.

#include "alarmwindow.h"
#include "columnlayout.h"
#include "damagedfiles.h"
#include "fakeservices.h"
#include "programdir.h"
#include "qtestmain.h"
#include "watchmodel.h"

#include <QFile>
#include <memory>

using Klaxira::Tmainfrm;

namespace {

// The good alarm.ini written into every directory; only the file under test is replaced by its
// damaged copy.
QByteArray GoodAlarmIni()
{
    return QByteArrayLiteral("[Main]\nAlarmHours=1\nAlarmMins=30\nAlarmType=0\nCloseToTray=1\nStartupKOR=0\n"
                             "[Dimensions]\nLeft=16\nTop=30\nWidth=736\nHeight=596\nWindowState=False\n");
}

} // namespace

class BadFilesAlarmTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;

    // The damaged file is written after the good alarm.ini, so for alarm.ini the damaged copy
    // replaces the good one.
    void makeDir(const QString& file, const QByteArray& content)
    {
        m_dir = std::make_unique<TempProgramDir>(
            QStringList{QStringLiteral("rules.so"), QStringLiteral("db.sqlite"), QStringLiteral("alarm.wav")});
        QVERIFY(m_dir->Write(QStringLiteral("alarm.ini"), GoodAlarmIni()));
        QVERIFY(m_dir->Write(file, content));
    }

    // The window gets no tray, and sound, notices and opened addresses do nothing; a notice
    // reports success.
    std::unique_ptr<Tmainfrm> makeWindow()
    {
        Tmainfrm::Services s;
        s.programDir = m_dir->Path();
        s.useTray = false;
        s.playSound = [](const QString&) {};
        s.notify = [](const QString&, const QString&) { return true; };
        s.openUrl = [](const QUrl&) {};
        return std::make_unique<Tmainfrm>(std::move(s));
    }

private slots:
    void init() { m_services = std::make_unique<ScopedFakeServices>(); }

    void cleanup()
    {
        // The directory goes before the fake services.
        m_dir.reset();
        m_services.reset();
    }

    // One row per damage for each of the two files, named by file and damage.
    void startGoesOnWithTheDefault_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("alarm.ini"), GoodAlarmIni()},
            {QStringLiteral("cols.dat"), GoodColumns()},
        };
        for (const auto& [file, good] : files) {
            for (const Damage& damage : Damages())
                QTest::addRow("%s %s", qPrintable(file), damage.name) << file << damage.apply(good);
        }
    }

    void startGoesOnWithTheDefault()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        makeDir(file, content);
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QVERIFY2(m_services->messages.Empty(), qPrintable(m_services->messages.LastText()));
        // Whatever the damage, the column count matches the built-in layout.
        QCOMPARE(window->Model().Columns().Columns().size(), ColumnLayout::Defaults().Columns().size());
    }

    // The rows bring damaged database contents and the reason each should give; an empty reason
    // means the start succeeds.
    void damagedDatabaseEndsTheStartWithItsReason_data() { AddDamagedDatabaseRows(); }

    void damagedDatabaseEndsTheStartWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        makeDir(QStringLiteral("db.sqlite"), content);
        auto window = makeWindow();
        QCOMPARE(window->StartUp(), reason.isEmpty());
        if (reason.isEmpty()) {
            QVERIFY2(m_services->messages.Empty(), qPrintable(m_services->messages.LastText()));
            return;
        }
        // Exactly one message is shown.
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        const QString text = m_services->messages.LastText();
        // The reason is a format whose argument is the database's path; the message ends with the
        // line that the program now ends, and the window stays hidden.
        QVERIFY2(text.startsWith(reason.arg(m_dir->File(QStringLiteral("db.sqlite")))), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\nDas Programm wird jetzt beendet.")), qPrintable(text));
        QVERIFY(!window->isVisible());
    }
};

VINDARO_QTEST_MAIN(BadFilesAlarmTest)
#include "badfiles_alarm_test.moc"
