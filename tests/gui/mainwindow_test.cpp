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

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <memory>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(12, 0, 0));

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<ScopedFakeServices> m_services;
    MemorySecretStore m_secrets;

    void makeDir(bool module = true, bool database = true)
    {
        m_dir = std::make_unique<TempProgramDir>();
        if (module) {
            QVERIFY(m_dir->CopyFromDist(QStringLiteral("rules.so")));
            QVERIFY(m_dir->CopyFromDist(QStringLiteral("rules.ini")));
        }
        if (database)
            QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
    }

    // A kor.ini as a user's earlier session left it: placement stored, update checked yesterday.
    void writeSettings(const QString& extra = QString())
    {
        const QString yesterday = DayNumberText(Now.addDays(-1), QLatin1Char(','));
        m_dir->Write(QStringLiteral("kor.ini"),
                     (QStringLiteral("[Main]\nLastUpdateCheck=") + yesterday + QLatin1Char('\n') + extra +
                      QStringLiteral("\n[Dimensions]\nLeft=10\nTop=20\nWidth=800\nHeight=600\nMyWindowState=False\n"))
                         .toUtf8());
    }

    std::unique_ptr<Tmainfrm> makeWindow()
    {
        return std::make_unique<Tmainfrm>(Tmainfrm::Services{m_dir->Path(), &m_secrets, &FakePage::Create});
    }

    int questionsAsked() const
    {
        int n = 0;
        for (const MessageRequest& r : m_services->messages.Shown())
            n += r.caption == QStringLiteral("Aktualisierung") ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ScopedFakeServices>();
        m_services->clock.Set(Now);
    }

    void cleanup()
    {
        m_services.reset();
        m_dir.reset();
    }

    void firstStartAsksForUpdateAndCentresTheWindow()
    {
        makeDir();
        m_services->messages.Answer(MessageAnswer::No);
        auto window = makeWindow();
        QVERIFY(window->StartUp());

        QCOMPARE(questionsAsked(), 1);
        const MessageRequest& question = m_services->messages.Shown().front();
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(question.icon, MessageIcon::Question);
        QVERIFY(question.text.startsWith(QStringLiteral("Eine Suche nach Aktualisierungen sollte regelmäßig")));
        QVERIFY(question.text.endsWith(QStringLiteral("\nSpäter auch über Suche|Nach Aktualisierungen suchen...")));

        const QString written = SettingsFile(m_dir->File(QStringLiteral("kor.ini"))).Get(KorKeys::LastUpdateCheck);
        QVERIFY(written.contains(QLatin1Char(',')));
        QCOMPARE(*ParseDayNumber(written), DayNumber(Now));

        window->ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((window->normalGeometry().center() - centre).manhattanLength() <= 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vindaro"));
        QVERIFY(!window->Actions().AddPageCmd->isChecked());
        QVERIFY(window->Actions().ViewSectionsCmd->isChecked());
    }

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
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QCOMPARE(questionsAsked(), asked ? 1 : 0);
        const QString now = SettingsFile(m_dir->File(QStringLiteral("kor.ini"))).Get(KorKeys::LastUpdateCheck);
        QCOMPARE(now == last, !asked);
    }

    void closeConfirmAnsweredNoWritesNothing()
    {
        makeDir();
        writeSettings(QStringLiteral("CloseConfirm=1"));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowRestored();
        const QByteArray before = readFile(m_dir->File(QStringLiteral("kor.ini")));

        m_services->messages.Answer(MessageAnswer::No);
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(m_services->messages.Shown().back().caption, QStringLiteral("Beenden"));
        QCOMPARE(m_services->messages.Shown().back().text, QStringLiteral("Willst Du Vindaro wirklich beenden?"));
        QCOMPARE(readFile(m_dir->File(QStringLiteral("kor.ini"))), before);
        QVERIFY(!QFile::exists(m_dir->File(QStringLiteral("cols.dat"))));
    }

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

    void normalCloseWritesPlacementAndChoices()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        window->ShowRestored();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->Actions().AddPageCmd->setChecked(true);
        window->Actions().ViewSectionsCmd->setChecked(false);
        QVERIFY(window->close());

        SettingsFile settings(m_dir->File(QStringLiteral("kor.ini")));
        QCOMPARE(settings.Get(KorKeys::DimWindowState), QStringLiteral("False"));
        QCOMPARE(settings.Get(KorKeys::DimWidth), 800);
        QCOMPARE(settings.Get(KorKeys::DimHeight), 600);
        QVERIFY(settings.Get(KorKeys::AddPage));
        QVERIFY(!settings.Get(KorKeys::SectionsVisible));
        QCOMPARE(settings.Get(KorKeys::StatCurrSel), 2);
        // No section was selected: the last one stays.
        QVERIFY(!settings.Has(KorKeys::SecLastSel));
    }

    void missingModuleIsReportedAndStartGoesOn()
    {
        makeDir(false, true);
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QVERIFY(!m_services->messages.Empty());
        QVERIFY(m_services->messages.Shown().front().text.contains(
            QStringLiteral("rules.so konnte nicht gefunden werden. Sie ist jedoch wichtig für die Ausführung!")));
        QCOMPARE(window->DecimalSeparator(), QLatin1Char(','));

        // A later command that needs the module reports the failure and the program goes on.
        m_services->messages.Clear();
        window->Actions().EbayStartCmd->trigger();
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        QVERIFY(m_services->messages.LastText().contains(QStringLiteral("wurde nicht gefunden")));
        QCOMPARE(window->Browser().TabCount(), 0);
    }

    void missingDatabaseEndsTheStart()
    {
        makeDir(true, false);
        auto window = makeWindow();
        QVERIFY(!window->StartUp());
        QCOMPARE(m_services->messages.Shown().size(), std::size_t(1));
        const QString text = m_services->messages.LastText();
        QVERIFY(text.startsWith(QStringLiteral("Die Datei \"") + m_dir->File(QStringLiteral("db.sqlite")) + QLatin1Char('"')));
        QVERIFY(text.endsWith(QStringLiteral("\nDas Programm wird jetzt beendet.")));
        QVERIFY(!QFile::exists(m_dir->File(QStringLiteral("db.sqlite"))));
    }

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
        QTest::newRow("26 hours") << qint64(26 * 3600) << QStringLiteral("1T 02:00:00") << normal;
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

    void remainingTimeLabelTurnsToEndedAndStops()
    {
        makeDir();
        writeSettings(QStringLiteral("BitTimeColor=clFuchsia\nNoTimeColor=$00008000"));
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QLabel label;
        window->SetTimeLabelProvider([&label] { return &label; });

        window->StartRemainingTime(Now.addSecs(3600));
        QCOMPARE(label.text(), QStringLiteral("0T 01:00:00"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 255));
        QVERIFY(window->RemainingTimeRunning());

        m_services->clock.Set(Now.addSecs(3601));
        window->STimerTimer();
        QCOMPARE(label.text(), QStringLiteral("Artikel beendet"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QVERIFY(!window->RemainingTimeRunning());
    }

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
        const QString article = window->TheURL(14).replace(QStringLiteral("%s"), QStringLiteral("4100123456"));
        window->OpenInBrowser(article, true);
        window->UpdateActions();
        QVERIFY(window->Actions().TrackArticleCmd->isEnabled());
        window->Actions().TrackArticleCmd->trigger();
        QVERIFY(window->Browser().CurrentBrowser()->Url().toString().endsWith(
            QStringLiteral("MakeTrack&item=4100123456")));

        window->ShowStatisticsView();
        const int tabs = window->Browser().TabCount();
        window->TrackArticleCmdExecute();
        QCOMPARE(window->Browser().TabCount(), tabs);
    }

    void hintsGoToTheMessagePanel()
    {
        makeDir();
        writeSettings();
        auto window = makeWindow();
        QVERIFY(window->StartUp());
        QStatusTipEvent tip(window->Actions().FindNewSearchCmd->statusTip());
        QCoreApplication::sendEvent(window.get(), &tip);
        QCOMPARE(window->StatusText(),
                 QStringLiteral(" Eine neue Suchanfrage an eBay auf einer neuen Registerkarte starten..."));
        QCOMPARE(window->ExpiredCountText(), QStringLiteral(" 0 "));
    }
};

VINDARO_QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
