// Faults of the site, played by the simulator, through the program's own paths: a search into a
// tab and the site time check of the update centre. Each fault gives its message (or, where the
// page can be read after all, the normal result), leaves the program working, and leaves the
// database as it was.

#include "articlerows.h"
#include "articletab.h"
#include "heldport.h"
#include "mainactions.h"
#include "modulecancel.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "settings.h"
#include "simlauncher.h"
#include "siteclock.h"
#include "updatefrm.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <httplib.h>

namespace {

// The simulator's reference time; its clock and the test's clock stand still there.
constexpr qint64 Epoch = 1700000000;

const QString Refused = QStringLiteral("refused");

QStringList texts(const MessageRecorder& messages)
{
    QStringList shown;
    for (const MessageRequest& m : messages.Shown())
        shown << m.text;
    return shown;
}

TFindInfo everything()
{
    return TFindInfo();
}

} // namespace

class FaultsGuiTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_simDir;
    std::unique_ptr<SimLauncher> m_sim;
    int m_port = 0;
    // The simulator's port while it is stopped: nothing answers there, and no other test's server
    // can take it before the simulator comes back.
    std::unique_ptr<HeldPort> m_held;
    std::unique_ptr<WindowFixture> m_f;

    Tmainfrm& window() { return *m_f->window; }
    TSearchTabs& tabs() { return m_f->window->SearchTabs(); }
    MessageRecorder& messages() { return m_f->services.messages; }
    QString database() const { return m_f->dir->File(QStringLiteral("db.sqlite")); }

    ResultTable& activeTable() { return qobject_cast<ResultRowSource*>(&tabs().ActiveTab()->Source())->Table(); }

    QStringList activeTitles()
    {
        QStringList titles;
        const ResultTable& table = activeTable();
        for (int i = 0; i < table.RowCount(); ++i)
            titles << table.At(i).title;
        return titles;
    }

    bool startSim(int port)
    {
        m_sim = std::make_unique<SimLauncher>(
            VINDARO_SITESIM,
            std::vector<std::string>{"--port", std::to_string(port), "--seed", "3", "--articles", "300", "--epoch",
                                     std::to_string(Epoch), "--freeze-clock", std::to_string(Epoch)},
            m_simDir->Path().toStdString());
        if (!m_sim->start())
            return false;
        m_port = m_sim->port();
        return true;
    }

    void control(const std::string& target)
    {
        httplib::Client client("127.0.0.1", m_port);
        client.set_url_encode(false);
        const auto result = client.Get(target);
        QVERIFY2(result && result->status == 200, target.c_str());
    }

    // "refused" stops the simulator, so that nothing listens on its port (held by the test
    // meanwhile); anything else is a fault of its control path.
    void applyFault(const QString& fault)
    {
        if (fault == Refused) {
            m_held = std::make_unique<HeldPort>(m_port);
            QVERIFY(m_held->Held());
            QVERIFY2(m_sim->stop(), m_sim->error().c_str());
        } else {
            control("/_sim/fault?" + fault.toStdString());
        }
    }

    // The simulator again on the port the program's rules.ini names, which the test held for it.
    void restartOnHeldPort()
    {
        QVERIFY2(startSim(m_port), m_sim->error().c_str());
        m_held.reset();
    }

    // The site comes back.
    void clearFault(const QString& fault)
    {
        if (fault == Refused)
            restartOnHeldPort();
        else
            control("/_sim/reset");
    }

    void storeArticle(const QString& id)
    {
        ArticleValues values;
        values.id = id;
        values.title = QStringLiteral("Gespeichert ") + id;
        values.currency = QStringLiteral("4");
        values.endtime = QStringLiteral("20.11.2023 10:00:00");
        QVERIFY(window().Store().Articles().StoreArticle(values, -2, true).has_value());
    }

    static void faultRows()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("searchMessages");
        QTest::addColumn<QStringList>("timeMessages");

        const QString loadError =
            QStringLiteral("Beim Laden der eBay-Seite zur Zeit-Aktualisierung ist ein Fehler aufgetreten.");
        const QString timeSet = QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen.");
        const auto both = [&](const QString& text) {
            return QStringList{text, loadError};
        };

        const QString refused =
            QStringLiteral("Es konnte keine Verbindung mit dem Server \"127.0.0.1\" hergestellt werden.");
        QTest::newRow("connection refused") << Refused << false << QStringList{refused} << both(refused);
        // Cancel is the user's own doing: the search shows no box; the time check says it got no page.
        QTest::newRow("30 s stall, Cancel pressed")
            << QStringLiteral("latency=30000") << true << QStringList() << QStringList{loadError};
        QTest::newRow("401 five times") << QStringLiteral("401=5") << false
                                        << QStringList{QStringLiteral(
                                               "Der Server \"127.0.0.1\" verlangt eine Anmeldung (Status 401).")}
                                        << QStringList{loadError};
        QTest::newRow("404") << QStringLiteral("404=1") << false
                             << QStringList{QStringLiteral("Die Ebay-Suche konnte nicht gefunden werden!")}
                             << QStringList{QStringLiteral(
                                    "Die eBay-Seite zur Zeit-Aktualisierung konnte nicht gefunden werden!")};
        const QString serverError =
            QStringLiteral("Der Server \"127.0.0.1\" meldet einen Fehler: 500 Internal Server Error");
        QTest::newRow("500") << QStringLiteral("500=1") << false << QStringList{serverError} << both(serverError);
        const QString cut = QStringLiteral("Die Verbindung mit dem Server \"127.0.0.1\" wurde abgebrochen.");
        QTest::newRow("body cut in the middle") << QStringLiteral("cut=1") << false << QStringList{cut} << both(cut);
        const QString loop = QStringLiteral("Der Server \"127.0.0.1\" leitet endlos weiter.");
        QTest::newRow("redirect loop") << QStringLiteral("redirectloop=1000") << false << QStringList{loop}
                                       << both(loop);
        // Pages that can be read after all are read as usual.
        QTest::newRow("10 MB page") << QStringLiteral("huge=1") << false << QStringList() << QStringList{timeSet};
        for (const char* encoding : {"utf8", "utf8-unlabelled", "utf16", "utf16-unlabelled"}) {
            QTest::newRow(encoding) << QStringLiteral("encoding=") + QLatin1String(encoding) << false << QStringList()
                                    << QStringList{timeSet};
        }
    }

private slots:
    void initTestCase()
    {
        m_simDir = std::make_unique<TempProgramDir>();
        QVERIFY2(startSim(0), m_sim->error().c_str());
    }

    void init()
    {
        control("/_sim/reset");
        m_f = std::make_unique<WindowFixture>(QDateTime::fromSecsSinceEpoch(Epoch),
                                              m_simDir->File(QStringLiteral("rules.ini")));
        QVERIFY(m_f->ok);
        messages().Clear();
        window().ShowRestored();
    }

    void cleanup()
    {
        m_f.reset();
        if (!m_sim->running())
            restartOnHeldPort();
    }

    // The simulator ends inside a test function, so that a bad end (a sanitizer's report) fails it.
    void cleanupTestCase() { m_sim.reset(); }

    void searchFaults_data() { faultRows(); }

    void searchFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, cancel);
        QFETCH(QStringList, searchMessages);

        // What the site lists when all is well, and stored articles the search must leave alone.
        QVERIFY(tabs().RunSearch(false, everything()));
        const QStringList plain = activeTitles();
        QCOMPARE(plain.size(), 100);
        // What the detail panel says of the first hit (the window knows no categories here).
        const QStringList normal = texts(messages());
        messages().Clear();
        storeArticle(activeTable().At(0).id);
        storeArticle(QStringLiteral("1234567"));
        const QStringList stored = ArticleTableRows(database());
        QCOMPARE(stored.size(), 2);

        applyFault(fault);
        if (cancel)
            PressModuleCancelSoon();
        QElapsedTimer took;
        took.start();
        QVERIFY(tabs().RunSearch(false, everything()));
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        const bool listed = searchMessages.isEmpty() && !cancel;
        QCOMPARE(texts(messages()), listed ? normal : searchMessages);
        if (!listed) {
            for (const MessageRequest& m : messages().Shown())
                QCOMPARE(m.caption, QStringLiteral("Fehler"));
        }
        QCOMPARE(tabs().TabCount(), 2);
        // Either the list as it is, or nothing; never a part of it or other text.
        QCOMPARE(activeTitles(), listed ? plain : QStringList());
        QVERIFY(!window().SiteRequestRunning());
        QCOMPARE(ArticleTableRows(database()), stored);

        // The program goes on working once the site does.
        clearFault(fault);
        messages().Clear();
        QVERIFY(tabs().RunSearch(true, everything()));
        QCOMPARE(activeTitles(), plain);
        QCOMPARE(texts(messages()), normal);
        QCOMPARE(ArticleTableRows(database()), stored);
    }

    void siteTimeFaults_data() { faultRows(); }

    void siteTimeFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, cancel);
        QFETCH(QStringList, timeMessages);

        storeArticle(QStringLiteral("1234567"));
        const QStringList stored = ArticleTableRows(database());
        QPointer<QDialog> opened;
        connect(&window(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        window().Actions().FindUpdateCmd->trigger();
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);
        const auto offset = [this] {
            return SiteTimeOffset::Load(SettingsFile(m_f->dir->File(QStringLiteral("kor.ini"))));
        };

        applyFault(fault);
        if (cancel)
            PressModuleCancelSoon();
        QElapsedTimer took;
        took.start();
        centre->TimeBtn->click();
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(texts(messages()), timeMessages);
        const bool read = timeMessages == QStringList{QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen.")};
        QCOMPARE(m_f->services.clockSetter.calls.size(), size_t(read ? 1 : 0));
        QCOMPARE(offset().IsKnown(), read);
        if (read)
            QCOMPARE(m_f->services.clockSetter.calls.front(), QDateTime::fromSecsSinceEpoch(Epoch));
        QCOMPARE(ArticleTableRows(database()), stored);

        clearFault(fault);
        messages().Clear();
        m_f->services.clockSetter.calls.clear();
        centre->TimeBtn->click();
        QCOMPARE(texts(messages()), QStringList{QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen.")});
        QCOMPARE(m_f->services.clockSetter.calls.size(), size_t(1));
        QCOMPARE(offset().msecs, 0);
        QVERIFY(offset().IsKnown());
        centre->reject();
    }

    // The time page comes, but without the time on it: nothing is set, and the user is told.
    void timePageWithoutItsTimeLine()
    {
        QPointer<QDialog> opened;
        connect(&window(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        window().Actions().FindUpdateCmd->trigger();
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);
        control("/_sim/fault?notime=1");
        centre->TimeBtn->click();
        QCOMPARE(texts(messages()),
                 QStringList{QStringLiteral("Bei der Aktualisierung der Systemzeit ist ein Fehler aufgetreten.")});
        QVERIFY(m_f->services.clockSetter.calls.empty());
        QVERIFY(!SiteTimeOffset::Load(SettingsFile(m_f->dir->File(QStringLiteral("kor.ini")))).IsKnown());

        messages().Clear();
        centre->TimeBtn->click();
        QCOMPARE(texts(messages()), QStringList{QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen.")});
        centre->reject();
    }
};

VINDARO_QTEST_MAIN(FaultsGuiTest)
#include "faults_gui_test.moc"
