/*
 * Qt Test cases that drive the main window through start-up, showing, commands and closing, using
 * a temporary program directory, fake message and clock services and an in-memory secret store.
 * Each test builds its directory with makeDir, often writes kor.ini with writeSettings, then
 * creates the window through makeWindow and calls StartUp before anything else. Any answer to a
 * message box must be queued on m_services before the call that shows it. init installs fresh
 * fakes with the clock fixed at Now, and cleanup drops them, so no test sees another's files or
 * recorded messages. Assertions read kor.ini and cols.dat back from the directory and inspect the
 * messages the fakes recorded.
 */
#include "daynumber.h"
#include "korkeys.h"
#include "fakepage.h"
#include "fakeservices.h"
#include "mainactions.h"
#include "mainwindow.h"
#include "programdir.h"
#include "qtestmain.h"
#include "remainingtime.h"
#include "scramble.h"
#include "secretstore.h"

#include "browserview.h"
#include "statisticsview.h"

#include <QDialog>
#include <QPointer>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <memory>

namespace {

// Fixed moment for the fake clock; every day offset and remaining time below is counted from it,
// so results do not depend on the real date.
const QDateTime Now(QDate(2026, 12, 12), QTime(12, 0, 0));

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a before/after comparison of a
    // missing file compares two empties.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by each makeDir call and reset in cleanup, which deletes the temporary directory
    // with everything the window wrote there.
    std::unique_ptr<TempProgramDir> m_dir;
    // Installed by init before every test function and data row, and reset first in cleanup.
    std::unique_ptr<ScopedFakeServices> m_services;
    // A plain member of the test object, never reset by init or cleanup, so a password stored by
    // one test stays readable in later tests.
    MemorySecretStore m_secrets;

    // Tests for a missing module pass module=false, and the missing-database test passes
    // database=false; a failing QVERIFY here returns only from this helper.
    void makeDir(bool module = true, bool database = true)
    {
        m_dir = std::make_unique<TempProgramDir>();
        if (module) {
            QVERIFY(m_dir->CopyFromDist(QStringLiteral("rules.so")));
        }
        if (database)
            QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
    }

    // A kor.ini as a user's earlier session left it: placement stored, update checked yesterday.
    void writeSettings(const QString& extra = QString())
    {
        // Yesterday's date, with a comma separator. One day is below the default interval, which
        // the interval test places between 29 and 31 days, so starts using these settings ask no
        // update question.
        const QString yesterday = DayNumberText(Now.addDays(-1), QLatin1Char(','));
        // extra lands inside [Main] ahead of [Dimensions]. The stored placement 10,20,800,600, not
        // maximised, is what later tests compare against.
        m_dir->Write(QStringLiteral("kor.ini"),
                     (QStringLiteral("[Main]\nLastUpdateCheck=") + yesterday + QLatin1Char('\n') + extra +
                      QStringLiteral("\n[Dimensions]\nLeft=10\nTop=20\nWidth=800\nHeight=600\nMyWindowState=False\n"))
                         .toUtf8());
    }

    std::unique_ptr<Tmainfrm> makeWindow()
    {
        // FakePage::Create is the page factory, so browser tabs hold FakePage objects; this is why
        // a test can static_cast the current browser to FakePage.
        return std::make_unique<Tmainfrm>(Tmainfrm::Services{m_dir->Path(), &m_secrets, &FakePage::Create});
    }

    int questionsAsked() const
    {
        // Counts only messages captioned "Aktualisierung", the update question, so module or
        // database errors in the same run do not change the count.
        int n = 0;
        for (const MessageRequest& r : m_services->messages.Shown())
            n += r.caption == QStringLiteral("Aktualisierung") ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        // QTest calls this before each test function and again before each data row, so every row
        // gets fresh fakes.
        m_services = std::make_unique<ScopedFakeServices>();
        m_services->clock.Set(Now);
    }

    void cleanup()
    {
        // Services are dropped before the directory.
        m_services.reset();
        m_dir.reset();
    }

    // With no kor.ini there is no stored check date and no placement, so the update question comes
    // and the window is centred.
    void firstStartAsksForUpdateAndCentresTheWindow()
    {
        makeDir();
        // Queued before StartUp because the question is shown during it; answering No still ends
        // the start normally.
        m_services->messages.Answer(MessageAnswer::No);
        auto window = makeWindow();
        QVERIFY(window->StartUp());

        QCOMPARE(questionsAsked(), 1);
        const MessageRequest& question = m_services->messages.Shown().front();
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(question.icon, MessageIcon::Question);
        QVERIFY(question.text.startsWith(QStringLiteral("Eine Suche nach Aktualisierungen sollte regelmäßig")));
        QVERIFY(question.text.endsWith(QStringLiteral("\nSpäter auch über Suche|Nach Aktualisierungen suchen...")));

        // Even after a No, today's date is written as the new last check, with a comma in it.
        const QString written = SettingsFile(m_dir->File(QStringLiteral("kor.ini"))).Get(KorKeys::LastUpdateCheck);
        QVERIFY(written.contains(QLatin1Char(',')));
        QCOMPARE(*ParseDayNumber(written), DayNumber(Now));

        window->ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows 2 pixels of Manhattan distance for rounding when centring on the primary screen's
        // available area.
        QVERIFY((window->normalGeometry().center() - centre).manhattanLength() <= 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vindaro"));
        QVERIFY(!window->Actions().AddPageCmd->isChecked());
        QVERIFY(window->Actions().ViewSectionsCmd->isChecked());
    }

    // Rows on both sides of the default interval; CheckUpdateDays=0 turns checks off even after
    // 400 days; a 7-day interval is exceeded after 8 days.
    void updateQuestionFollowsTheInterval_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("asked");
        QTest::newRow("29 days, default interval") << 29 << QString() << false;
        QTest::newRow("31 days, default interval") << 31 << QString() << true;
        QTest::newRow("checks off") << 400 << QStringLiteral("CheckUpdateDays=0\n") << false;
        QTest::newRow("7 day interval after 8 days") << 8 << QStringLiteral("CheckUpdateDays=7\n") << true;
    }

    void updateQuestionFollowsTheInterval()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, interval);
        QFETCH(bool, asked);
        makeDir();
        const QString last = DayNumberText(Now.addDays(-daysAgo), QLatin1Char(','));
        m_dir->Write(QStringLiteral("kor.ini"),
                     (QStringLiteral("[Main]\nLastUpdateCheck=") + last + QLatin1Char('\n') + interval).toUtf8());
        // An answer is queued only when the question is expected.
        if (asked)
            m_services->messages.Answer(MessageAnswer::No);
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QCOMPARE(questionsAsked(), asked ? 1 : 0);
        const QString now = SettingsFile(m_dir->File(QStringLiteral("kor.ini"))).Get(KorKeys::LastUpdateCheck);
        // The stamp is rewritten exactly when the question was asked; otherwise the file keeps the
        // old date unchanged.
        QCOMPARE(now == last, !asked);
    }

    // With CloseConfirm=1, answering No to the close question cancels the close: the window stays
    // open and neither kor.ini nor cols.dat is written.
    void closeConfirmAnsweredNoWritesNothing()
    {
        makeDir();
        writeSettings(QStringLiteral("CloseConfirm=1"));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowRestored();
        // Byte snapshot taken after start-up and showing, so only writes made by the cancelled
        // close would show up as a difference.
        const QByteArray before = readFile(m_dir->File(QStringLiteral("kor.ini")));

        m_services->messages.Answer(MessageAnswer::No);
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(m_services->messages.Shown().back().caption, QStringLiteral("Beenden"));
        QCOMPARE(m_services->messages.Shown().back().text, QStringLiteral("Willst Du Vindaro wirklich beenden?"));
        QCOMPARE(readFile(m_dir->File(QStringLiteral("kor.ini"))), before);
        QVERIFY(!QFile::exists(m_dir->File(QStringLiteral("cols.dat"))));
    }

    // Closing while maximised writes only the state as True; the stored normal placement stays
    // 10,20,800,600, while cols.dat is written as on any close.
    void maximisedAtCloseWritesOnlyTheState()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        QVERIFY(window->close());

        SettingsFile settings(m_dir->File(QStringLiteral("kor.ini")));
        QCOMPARE(settings.Get(KorKeys::DimWindowState), QStringLiteral("True"));
        QCOMPARE(settings.Get(KorKeys::DimLeft), 10);
        QCOMPARE(settings.Get(KorKeys::DimTop), 20);
        QCOMPARE(settings.Get(KorKeys::DimWidth), 800);
        QCOMPARE(settings.Get(KorKeys::DimHeight), 600);
        QVERIFY(QFile::exists(m_dir->File(QStringLiteral("cols.dat"))));
    }

    // A normal close stores the new geometry, the command check states and the statistics currency
    // index; a second window then reads them back.
    void normalCloseWritesPlacementAndChoices()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->geometry(), QRect(10, 20, 800, 600));
        // The user moves and resizes the window and picks another currency in the statistics.
        window->setGeometry(QRect(70, 90, 720, 510));
        QTRY_COMPARE(window->geometry(), QRect(70, 90, 720, 510));
        // At least four entries are needed for index 3 to exist.
        QVERIFY(window->Statistics().CurrCombo->count() > 3);
        window->Statistics().CurrCombo->setCurrentIndex(3);
        window->Actions().AddPageCmd->setChecked(true);
        window->Actions().ViewSectionsCmd->setChecked(false);
        QVERIFY(window->close());

        SettingsFile settings(m_dir->File(QStringLiteral("kor.ini")));
        QCOMPARE(settings.Get(KorKeys::DimWindowState), QStringLiteral("False"));
        QCOMPARE(settings.Get(KorKeys::DimLeft), 70);
        QCOMPARE(settings.Get(KorKeys::DimTop), 90);
        QCOMPARE(settings.Get(KorKeys::DimWidth), 720);
        QCOMPARE(settings.Get(KorKeys::DimHeight), 510);
        QVERIFY(settings.Get(KorKeys::AddPage));
        QVERIFY(!settings.Get(KorKeys::SectionsVisible));
        QCOMPARE(settings.Get(KorKeys::StatCurrSel), 3);

        // The next start puts the window exactly where it was.
        auto again = makeWindow();
        QVERIFY(again->StartUp());
        again->ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QCOMPARE(again->geometry(), QRect(70, 90, 720, 510));
        QCOMPARE(again->Statistics().CurrCombo->currentIndex(), 3);
        // No section was selected: the last one stays.
        QVERIFY(!settings.Has(KorKeys::SecLastSel));
    }

    // Without rules.so, start-up reports the path once and still succeeds, and the decimal
    // separator falls back to a comma.
    void missingModuleIsReportedAndStartGoesOn()
    {
        makeDir(false, true);
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        QCOMPARE(m_services->messages.Shown().front().text,
                 QStringLiteral("Die Datei ") + m_dir->Path() +
                     QStringLiteral("/rules.so konnte nicht gefunden werden. Sie ist jedoch wichtig für die "
                                    "Ausführung! Installiere das Programm erneut."));
        QCOMPARE(window->DecimalSeparator(), QLatin1Char(','));

        // A later command that needs the module reports the failure and the program goes on.
        m_services->messages.Clear();
        // A command that needs the module gives one message of its own and opens no browser tab.
        window->Actions().EbayStartCmd->trigger();
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        QVERIFY(m_services->messages.LastText().contains(QStringLiteral("wurde nicht gefunden")));
        QCOMPARE(window->Browser().TabCount(), 0);

        m_services->messages.Clear();
        // Loading a page in a browser tab shows no further message: the title stays unshortened.
        window->ShowBrowserView();
        // Loopback port 1, so nothing real is fetched; the FakePage is loaded by hand below.
        window->OpenInBrowser(QStringLiteral("http://127.0.0.1:1/seite"), true);
        auto* page = static_cast<FakePage*>(window->Browser().CurrentBrowser());
        const QString title = QStringLiteral("eBay-Artikel 4100123456 (Endet 12.03.05 18:30:00 MEZ) - Lampe");
        page->Load(title);
        QVERIFY2(m_services->messages.Empty(), qPrintable(m_services->messages.LastText()));
        // The tab caption is the first 15 characters of the title followed by "...", and loading
        // it produces no module message.
        QCOMPARE(window->Browser().TabCaption(window->Browser().CurrentIndex()), title.left(15) + QStringLiteral("..."));
    }

    // Two modules that exist but cannot serve the start: bytes that are no library at all, and the
    // FAKE_MODULE build, whose message must name GetDecimalSeparator.
    void moduleThatCannotServeTheStartIsToldOnce_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QString>("reason");
        QTest::newRow("broken file") << QByteArray("kein Modul") << QStringLiteral("konnte nicht geladen werden");
        // Read from the path given by the FAKE_MODULE macro; the row is skipped if the file cannot
        // be opened.
        QFile fake(QStringLiteral(FAKE_MODULE));
        QVERIFY(fake.open(QIODevice::ReadOnly));
        QTest::newRow("export missing") << fake.readAll() << QStringLiteral("GetDecimalSeparator");
    }

    // Either failure yields exactly one message containing the row's reason, the start goes on and
    // the comma fallback applies.
    void moduleThatCannotServeTheStartIsToldOnce()
    {
        QFETCH(QByteArray, module);
        QFETCH(QString, reason);
        makeDir(false, true);
        writeSettings();
        // Written in place of the copied module, since makeDir was told not to copy rules.so.
        QVERIFY(m_dir->Write(QStringLiteral("rules.so"), module));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        QVERIFY2(m_services->messages.LastText().contains(reason), qPrintable(m_services->messages.LastText()));
        QCOMPARE(window->DecimalSeparator(), QLatin1Char(','));
    }

    // A missing database is the one failure that makes StartUp return false; the message quotes
    // the path and ends by announcing the program's exit.
    void missingDatabaseEndsTheStart()
    {
        makeDir(true, false);
        auto window = makeWindow();
        QVERIFY(!window->StartUp());
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        const QString text = m_services->messages.LastText();
        QVERIFY(text.startsWith(QStringLiteral("Die Datei \"") + m_dir->File(QStringLiteral("db.sqlite")) + QLatin1Char('"')));
        QVERIFY(text.endsWith(QStringLiteral("\nDas Programm wird jetzt beendet.")));
        // The failed start does not create the database file.
        QVERIFY(!QFile::exists(m_dir->File(QStringLiteral("db.sqlite"))));
    }

    // A scrambled Pass entry left in kor.ini is unscrambled into the secret store during start-up
    // and removed from the file.
    void oldPasswordMovesIntoTheSecretStore()
    {
        makeDir();
        const std::string scrambled = ScrambleText("Gehe1m");
        writeSettings(QStringLiteral("Username=bieter\nPass=") + QString::fromLatin1(scrambled.c_str()));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QString error;
        QCOMPARE(m_secrets.ReadPassword(&error).value_or(QString()), QStringLiteral("Gehe1m"));
        QVERIFY(!readFile(m_dir->File(QStringLiteral("kor.ini"))).contains("Pass="));
    }

    // Tone limits: exactly 3600 seconds is already Soon while 3601 is Normal; any negative
    // remainder is Ended. Tones go in as ints so they fit a QTest column.
    void remainingTimeText_data()
    {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        const int normal = int(RemainingTime::Tone::Normal);
        const int soon = int(RemainingTime::Tone::Soon);
        const int ended = int(RemainingTime::Tone::Ended);
        QTest::newRow("exactly one hour") << qint64(3600) << QStringLiteral("0T 01:00:00") << soon;
        QTest::newRow("one hour and a second") << qint64(3601) << QStringLiteral("0T 01:00:01") << normal;
        // 26 * 3600 = 93600 s, one day of 86400 plus 7200 s, hence "1T 02:00:00".
        QTest::newRow("26 hours") << qint64(26 * 3600) << QStringLiteral("1T 02:00:00") << normal;
        // 172800 + 18000 + 420 + 9 = 191229 s, which splits back into 2 days, 5 h, 7 min, 9 s.
        QTest::newRow("two days five hours") << qint64(2 * 86400 + 5 * 3600 + 7 * 60 + 9) << QStringLiteral("2T 05:07:09") << normal;
        QTest::newRow("41 minutes") << qint64(41 * 60 + 13) << QStringLiteral("0T 00:41:13") << soon;
        QTest::newRow("just ended") << qint64(-1) << QStringLiteral("Artikel beendet") << ended;
    }

    void remainingTimeText()
    {
        QFETCH(qint64, secondsLeft);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const RemainingTime r = RemainingTimeAt(Now.addSecs(secondsLeft), Now);
        QCOMPARE(r.text, text);
        QCOMPARE(int(r.tone), tone);
    }

    // A running countdown takes the BitTimeColor colour, and once it ends the label switches to
    // NoTimeColor and the countdown stops, as the compared colours show.
    void remainingTimeLabelTurnsToEndedAndStops()
    {
        makeDir();
        writeSettings(QStringLiteral("BitTimeColor=clFuchsia\nNoTimeColor=$00008000"));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QLabel label;
        // The provider returns a stack label, so the label must outlive every timer tick the
        // window handles.
        window->SetTimeLabelProvider([&label] { return &label; });

        window->StartRemainingTime(Now.addSecs(3600));
        QCOMPARE(label.text(), QStringLiteral("0T 01:00:00"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 255));
        QVERIFY(window->RemainingTimeRunning());

        // The clock moves one second past the end and the timer handler is called directly, so no
        // real waiting happens.
        m_services->clock.Set(Now.addSecs(3601));
        window->STimerTimer();
        QCOMPARE(label.text(), QStringLiteral("Artikel beendet"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QVERIFY(!window->RemainingTimeRunning());
    }

    // Html/index.html opens only the first time the browser view is shown; switching away and back
    // adds no second tab.
    void browserViewOpensTheStartPageOnlyOnFirstShow()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowBrowserView();
        QCOMPARE(window->Browser().TabCount(), 1);
        QCOMPARE(window->Browser().PageAt(0)->Url(),
                 QUrl::fromLocalFile(m_dir->File(QStringLiteral("Html/index.html"))));
        window->ShowArticlesView();
        window->ShowBrowserView();
        QCOMPARE(window->Browser().TabCount(), 1);
        QCOMPARE(window->CurrentView(), Tmainfrm::View::Browser);
        QVERIFY(window->Actions().ViewBrowserCmd->isChecked());
    }

    // A site command switches to the browser view; the start page opens first as tab 0 and the
    // site tab becomes current at index 1.
    void siteCommandsOpenTheModulesAddressesInNewTabs()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->Actions().EbayTimeCmd->trigger();
        QCOMPARE(window->CurrentView(), Tmainfrm::View::Browser);
        // The start page came first, in the background.
        QCOMPARE(window->Browser().TabCount(), 2);
        QCOMPARE(window->Browser().CurrentIndex(), 1);
        QVERIFY(window->Browser().CurrentBrowser()->Url().toString().endsWith(
            QStringLiteral("/aw-cgi/eBayISAPI.dll?TimeShow")));
        QVERIFY(m_services->messages.Empty());
    }

    void trackArticleTakesTheNumberFromTheArticlePage()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowBrowserView();
        // URL template 14 carries a %s placeholder, filled here with the article number.
        const QString article = window->TheURL(14).replace(QStringLiteral("%s"), QStringLiteral("4100123456"));
        window->OpenInBrowser(article, true);
        // Enablement is recomputed only on UpdateActions, so it runs after the page is opened.
        window->UpdateActions();
        QVERIFY(window->Actions().TrackArticleCmd->isEnabled());
        window->Actions().TrackArticleCmd->trigger();
        QVERIFY(window->Browser().CurrentBrowser()->Url().toString().endsWith(
            QStringLiteral("MakeTrack&item=4100123456")));

        // Outside the browser view, running the command directly opens no tab.
        window->ShowStatisticsView();
        const int tabs = window->Browser().TabCount();
        window->TrackArticleCmdExecute();
        QCOMPARE(window->Browser().TabCount(), tabs);
    }

    void maximisedAtCloseComesBackMaximised()
    {
        makeDir();
        writeSettings();
        {
            auto window = makeWindow();
            QVERIFY(window->StartUp());
            window->ShowRestored();
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
            QVERIFY(window->close());
        }
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowRestored();
        // The stored True state brings the window back maximised, filling the available screen
        // area.
        QTRY_VERIFY(window->isMaximized());
        QTRY_COMPARE(window->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
        // Back to normal it takes the placement kept from before.
        window->showNormal();
        QTRY_COMPARE(window->geometry(), QRect(10, 20, 800, 600));
    }

    void datePanelIsGermanUnderAnyLocale()
    {
        makeDir();
        writeSettings();
        const QLocale before;
        // The US English default is set only around construction and restored before StartUp; the
        // panel still shows a German weekday and date.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_services->clock.Set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        auto window = makeWindow();
        QLocale::setDefault(before);
        QVERIFY(window->StartUp());
        auto* panel = window->findChild<QLabel*>(QStringLiteral("DatePanel"));
        QVERIFY(panel);
        QCOMPARE(panel->text(), QStringLiteral("So, 13.12.2026"));
    }

    void hintThatDisappearsLeavesThePanelEmpty_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("articles view") << false;
        QTest::newRow("browser view") << true;
    }

    // In both views, an empty status tip clears the hint panel instead of leaving the last text.
    void hintThatDisappearsLeavesThePanelEmpty()
    {
        QFETCH(bool, browser);
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        if (browser)
            window->ShowBrowserView();
        QStatusTipEvent tip(window->Actions().FindNewSearchCmd->statusTip());
        QCoreApplication::sendEvent(window.get(), &tip);
        QVERIFY(window->StatusText().contains(QStringLiteral("Eine neue Suchanfrage")));
        QStatusTipEvent gone{QString()};
        QCoreApplication::sendEvent(window.get(), &gone);
        QCOMPARE(window->StatusText(), QString());
    }

    // Export needs nothing marked and no particular view: it can be chosen in every state of the
    // window, also after the commands were updated while it was still being wired.
    void exportCanAlwaysBeChosen()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        // First pass in the view shown after start-up, second after switching to the browser view.
        for (int i = 0; i < 2; ++i) {
            window->UpdateActions();
            QVERIFY(window->Actions().ExportCmd->isEnabled());
            window->ShowBrowserView();
        }
    }

    // The alarm command is enabled only once an "alarm" file exists in the program directory, and
    // only after UpdateActions checks again.
    void alarmCommandNeedsTheAlarmProgram()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->UpdateActions();
        QVERIFY(!window->Actions().StartAlarmCmd->isEnabled());
        // The file is created while the window is already running, so a later UpdateActions must
        // notice it.
        QVERIFY(m_dir->Write(QStringLiteral("alarm"), QByteArray("#!/bin/sh\n")));
        window->UpdateActions();
        QVERIFY(window->Actions().StartAlarmCmd->isEnabled());
    }

    // Answering Yes fires UpdateCentreRequested once and hands the opened dialog out through
    // UpdateCentreOpened, and the check date is still set to today.
    void yesToTheUpdateQuestionOpensTheUpdateCentre()
    {
        makeDir();
        // "Ja" opens the update centre and the reminder starts anew.
        m_services->messages.Answer(MessageAnswer::Yes);
        auto window = makeWindow();
        int requested = 0;
        // QPointer becomes null if the dialog is deleted, so QVERIFY(opened) also checks it still
        // exists.
        QPointer<QDialog> opened;
        // With this as context, the lambdas are disconnected if the test object goes away before
        // the window.
        connect(window.get(), &Tmainfrm::UpdateCentreRequested, this, [&requested] { ++requested; });
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&opened](QDialog* d) { opened = d; });
        QVERIFY(window->StartUp());
        QCOMPARE(questionsAsked(), 1);
        QCOMPARE(requested, 1);
        QVERIFY(opened);
        const QString written = SettingsFile(m_dir->File(QStringLiteral("kor.ini"))).Get(KorKeys::LastUpdateCheck);
        QCOMPARE(*ParseDayNumber(written), DayNumber(Now));
        // Closes the dialog left open by StartUp.
        opened->reject();
    }

    void hintsGoToTheMessagePanel()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QStatusTipEvent tip(window->Actions().FindNewSearchCmd->statusTip());
        QCoreApplication::sendEvent(window.get(), &tip);
        // The hint is shown with one leading space.
        QCOMPARE(window->StatusText(),
                 QStringLiteral(" Eine neue Suchanfrage an eBay auf einer neuen Registerkarte starten..."));
        // The expired-article count panel pads the number with a space on each side.
        QCOMPARE(window->ExpiredCountText(), QStringLiteral(" 0 "));
    }
};

// Defines main for this test class.
VINDARO_QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
