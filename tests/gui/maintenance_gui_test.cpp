// The update centre, the login fill, the page import and the old watch list from the main window.

#include "archiverun.h"
#include "articlestore.h"
#include "browserview.h"
#include "cp1252.h"
#include "daynumber.h"
#include "fakepage.h"
#include "fakeservices.h"
#include "importfrm.h"
#include "korkeys.h"
#include "loginfill.h"
#include "mainactions.h"
#include "mainwindow.h"
#include "moduleupdater.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "runpanels.h"
#include "savefrm.h"
#include "secpanel.h"
#include "secretstore.h"
#include "sectiontree.h"
#include "simlauncher.h"
#include "siteclock.h"
#include "updatefrm.h"
#include "watchlistimport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Drives the main window's maintenance features through Qt Test: the update centre dialog
// (versions, category refresh, site-time sync and a module install held back by a running update),
// the browser login fill, importing an article from a shown page, and importing an old watch list
// file. Before each test, init installs fake host services (clock fixed at Now, queued message-box
// answers, a clock setter) and empties the memory secret store; cleanup tears them down. Windows
// come from makeWindow or startedWindow over a fresh temporary program directory. FakeForms stands
// in for a page's forms, so the login fill's writes can be seen and its script answers held back.
// Several tests start a site simulator in that directory and reach it through the loaded module.
const QDateTime Now(QDate(2026, 12, 12), QTime(12, 0, 0));

// The forms of a page as the login fill sees them: elements with a name, a value and a tick.
class FakeForms final : public IFormAccess
{
public:
    // One form control as the fill sees it; checked is only ever set by CheckFormField.
    struct Element
    {
        QString name;
        QString value;
        bool checked = false;
    };

    // Returns the url field as it is now, so a test that changes url between the fill call and the
    // answers makes the fill see a page that has moved on.
    QUrl Url() const override { return url; }
    // done receives false when the page has moved to another host or port, or when no element
    // carries the name; with deferAnswers set, neither the write nor done happens until the queued
    // write is run.
    void FillFormField(const QString& name, const QString& value, const QUrl& onlyOn,
                       std::function<void(bool)> done) override
    {
        // As the document does it: the host and port are checked when the value is written.
        auto write = [this, name, value, onlyOn, done] {
            // An invalid onlyOn turns the check off; only host and port are compared, so another
            // path or query on the same host and port still counts as the login page.
            const bool away = onlyOn.isValid() && (url.host() != onlyOn.host() || url.port() != onlyOn.port());
            // The && keeps visit from running when the page is away, so nothing is written there.
            done(!away && visit(name, [&](Element& e) { e.value = value; }));
        };
        // Deferred writes run in call order, either from AnswerPending or from a test that pops
        // pending entries by hand.
        if (deferAnswers)
            pending.push_back(write);
        else
            write();
    }
    // Not deferred and not host-checked: it ticks every element with the name and reports whether
    // one existed.
    void CheckFormField(const QString& name, std::function<void(bool)> done) override
    {
        done(visit(name, [](Element& e) { e.checked = true; }));
    }
    // The form index that was submitted; the default -1 tells the tests no submit happened.
    void SubmitForm(int index) override { submitted = index; }

    // Applies change to every element named name across all forms, so duplicates are all changed;
    // returns whether at least one matched. Tests also use it to assert on the pass field.
    bool visit(const QString& name, const std::function<void(Element&)>& change)
    {
        bool found = false;
        for (auto& form : forms) {
            for (Element& e : form) {
                if (e.name == name) {
                    change(e);
                    found = true;
                }
            }
        }
        return found;
    }

    // The simulator's login page: the search form of the page head, then the login form.
    static std::shared_ptr<FakeForms> LoginPage(const QString& address)
    {
        // forms[0] holds only the search field, forms[1] is the login form, so a correct fill
        // submits index 1; userid starts as "alt" so a test can tell whether it was overwritten.
        auto page = std::make_shared<FakeForms>();
        page->url = QUrl(address);
        page->forms = {{{QStringLiteral("query"), {}}},
                       {{QStringLiteral("userid"), QStringLiteral("alt")},
                        {QStringLiteral("pass"), {}},
                        {QStringLiteral("keepMeSignInOption"), {}}}};
        return page;
    }

    // Answers the scripts one at a time, as the engine does, when the test says so.
    void AnswerPending()
    {
        // The loop rereads pending each time, so writes queued by an earlier answer (the next step
        // of the fill) are answered too.
        while (!pending.empty()) {
            // The entry is copied before it is erased, so it stays alive while it runs even if it
            // appends to pending.
            const std::function<void()> next = pending.front();
            pending.erase(pending.begin());
            next();
        }
    }

    QUrl url;
    QList<QList<Element>> forms;
    int submitted = -1;
    // Off by default, so every write finishes inside BrowserLoginFill.
    bool deferAnswers = false;
    std::vector<std::function<void()>> pending;
};

} // namespace

class MaintenanceGuiTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by each makeWindow call and reset in cleanup after the fake services.
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<ScopedFakeServices> m_services;
    // Replaced in init, so a password written by one test is gone in the next; the no-password
    // test relies on this.
    MemorySecretStore m_secrets;

    // Builds a window over a fresh program directory without starting it; lastCheck goes into
    // LastUpdateCheck of kor.ini.
    std::unique_ptr<Tmainfrm> makeWindow(const QString& lastCheck)
    {
        m_dir = std::make_unique<TempProgramDir>();
        // QVERIFY returns from the function it sits in, which must then return void; the
        // immediately called lambda allows that here. A failed copy ends only the lambda, so a
        // window is still built while the failure stays recorded.
        for (const char* file : {"rules.so", "db.sqlite"})
            [&] {
                QVERIFY(m_dir->CopyFromDist(QString::fromLatin1(file)));
            }();
        // Written before the window is constructed; the user name hans matches the member name in
        // loginSettings.
        m_dir->Write(
            QStringLiteral("kor.ini"),
            (QStringLiteral("[Main]\nUsername=hans\nLastUpdateCheck=") + lastCheck + QLatin1Char('\n')).toUtf8());
        // FakePage::Create as the page factory makes browser pages FakePage objects, which the
        // page-import tests cast to.
        auto window = std::make_unique<Tmainfrm>(Tmainfrm::Services{m_dir->Path(), &m_secrets, &FakePage::Create});
        return window;
    }

    // Records the last update check as one day before Now, unlike the "0" used where the start-up
    // question is wanted; returns null when StartUp fails, so callers QVERIFY the result.
    std::unique_ptr<Tmainfrm> startedWindow()
    {
        auto window = makeWindow(DayNumberText(Now.addDays(-1), QLatin1Char(',')));
        if (!window->StartUp())
            return nullptr;
        return window;
    }

    LoginFillSettings loginSettings()
    {
        // Login address, names of the user, password and keep-signed-in fields, and the member
        // name to fill; the fill compares a page's host and port with this address.
        return {QUrl(QStringLiteral("http://127.0.0.1:4711/aw-cgi/eBayISAPI.dll?MyEbayLogin")),
                QStringLiteral("userid"), QStringLiteral("pass"), QStringLiteral("keepMeSignInOption"),
                QStringLiteral("hans")};
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ScopedFakeServices>();
        // Every test starts with the fake clock at Now.
        m_services->clock.Set(Now);
        m_secrets = MemorySecretStore();
    }

    void cleanup()
    {
        // The services go first, then the program directory they may refer to.
        m_services.reset();
        m_dir.reset();
    }

    // --- update centre ---

    void startUpQuestionsYesOpensTheUpdateCentreWithItsVersions()
    {
        // A last check of "0" makes StartUp ask about updates; the Yes answer has to be queued
        // before StartUp runs.
        auto window = makeWindow(QStringLiteral("0"));
        QPointer<QDialog> opened;
        // A QPointer becomes null once the dialog is destroyed, which the final QTRY_VERIFY relies
        // on.
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        m_services->messages.Answer(MessageAnswer::Yes);
        QVERIFY(window->StartUp());
        QVERIFY(opened);
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);
        QCOMPARE(centre->windowTitle(), QStringLiteral("Update-Center"));
        QCOMPARE(centre->lblProgramVersion->text(), QStringLiteral("2.06"));
        QCOMPARE(centre->lblModuleVersion->text(), QStringLiteral("105"));
        QCOMPARE(centre->lblOnlineVersion->text(), QStringLiteral("\"Starten\", um nachzusehen"));
        QCOMPARE(centre->lblStatus->text(), QStringLiteral("Status"));
        QCOMPARE(centre->CatBtn->text(), QStringLiteral("Kategorien"));
        QCOMPARE(centre->TimeBtn->text(), QStringLiteral("eBay-Zeit"));
        QVERIFY(centre->Updater().InfoUrl().toString().endsWith(QStringLiteral("/update.htm")));
        centre->CloseBtn->click();
        // QTRY_VERIFY keeps the event loop running while it polls, so destruction may come after
        // the click returns.
        QTRY_VERIFY(!opened);
    }

    void findUpdateCommandOpensTheCentre()
    {
        auto window = startedWindow();
        QVERIFY(window);
        QPointer<QDialog> opened;
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        // Not while a site request works in a nested loop: the centre could swap the module under it.
        window->SetSearchCommandsEnabled(false);
        QVERIFY(!window->Actions().FindUpdateCmd->isEnabled());
        window->SetSearchCommandsEnabled(true);
        QVERIFY(window->Actions().FindUpdateCmd->isEnabled());
        window->Actions().FindUpdateCmd->trigger();
        QVERIFY(opened);
        // Accepts either the modal flag or any window modality other than NonModal.
        QVERIFY(opened->isModal() || opened->windowModality() != Qt::NonModal);
        opened->reject();
    }

    void categoryUpdateAndSiteTimeThroughTheModuleAgainstTheSimulator()
    {
        auto window = makeWindow(DayNumberText(Now.addDays(-1), QLatin1Char(',')));
        // The simulator runs in the program directory with 50 articles and a frozen clock.
        SimLauncher sim(VINDARO_SITESIM, {"--articles", "50", "--freeze-clock", "1700000000"},
                        m_dir->Path().toStdString());
        QVERIFY2(sim.start(), sim.error().c_str());
        QVERIFY(window->StartUp());
        // Before the category update the reference data has no top categories.
        QCOMPARE(window->Reference().TopCategoryCount(), 0);
        QPointer<QDialog> opened;
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        window->Actions().FindUpdateCmd->trigger();
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);

        // The status is checked right after the click, so the whole category update runs before
        // click returns.
        centre->CatBtn->click();
        QCOMPARE(centre->lblStatus->text(), QStringLiteral("Aktualisierung abgeschlossen"));
        QCOMPARE(centre->CatBtn->text(), QStringLiteral("Kategorien"));
        // A finished update leaves the progress bar at its maximum.
        QCOMPARE(centre->Progress->value(), centre->Progress->maximum());
        QVERIFY(m_services->messages.Empty());
        // Ten main categories, their list reloaded in the main window.
        QCOMPARE(window->Reference().TopCategoryCount(), 10);

        centre->TimeBtn->click();
        // The site-time button makes exactly one call to set the clock, then reports success in a
        // message.
        QCOMPARE(m_services->clockSetter.calls.size(), size_t(1));
        QCOMPARE(m_services->messages.LastText(), QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen."));
        centre->reject();
    }

    // "Starten" while the category update waits for a page: the module is not swapped under the
    // running call; the update waits until the category update has ended normally.
    void moduleInstallWaitsForARunningCategoryUpdate()
    {
        auto window = makeWindow(DayNumberText(Now.addDays(-1), QLatin1Char(',')));
        // fault-latency slows each simulator answer, keeping the category update waiting long
        // enough; the simulator also offers RULES_NEXT as module version 106.
        SimLauncher sim(VINDARO_SITESIM,
                        {"--articles", "50", "--freeze-clock", "1700000000", "--fault-latency", "250", "--module-file",
                         RULES_NEXT, "--module-version", "106"},
                        m_dir->Path().toStdString());
        QVERIFY2(sim.start(), sim.error().c_str());
        QVERIFY(window->StartUp());
        QPointer<QDialog> opened;
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        window->Actions().FindUpdateCmd->trigger();
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);
        // Key the updater uses to check the offered module; the confirmation below always agrees
        // to install.
        centre->Updater().SetPublicKey(QStringLiteral("Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM="));
        centre->Updater().SetConfirmation([](const UpdateInfo&, const QByteArray&) { return true; });
        QSignalSpy replaced(&centre->Updater(), &TModuleUpdater::ModuleReplaced);
        bool startedDuringTheUpdate = false;
        // The timer fires while the CatBtn click is still running its update: the button then
        // reads "Abbrechen", the other two buttons are disabled, and the update check is started
        // from inside that wait.
        QTimer::singleShot(400, centre, [&] {
            startedDuringTheUpdate = centre->CatBtn->text() == QStringLiteral("Abbrechen");
            QVERIFY(!centre->Button1->isEnabled());
            QVERIFY(!centre->TimeBtn->isEnabled());
            centre->Updater().Check();
        });
        centre->CatBtn->click();
        // Only true if the timer fired while the category update was still running.
        QVERIFY(startedDuringTheUpdate);
        // The module has not been replaced by the time the category update ends, and its ten
        // categories were stored with the old module.
        QVERIFY(replaced.isEmpty());
        QCOMPARE(window->Reference().TopCategoryCount(), 10);
        QVERIFY(centre->Button1->isEnabled());
        QVERIFY(m_services->messages.Empty());
        // The replacement comes after the category update, allowing up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 20000);
        QCOMPARE(centre->lblModuleVersion->text(), QStringLiteral("106"));
        QCOMPARE(centre->lblStatus->text(), QStringLiteral("Aktualisierung erfolgreich abgeschlossen"));
        centre->reject();
    }

    // The clock may not be set: the centre shows the measured difference, the programs count in it,
    // and it can be cleared again.
    void siteTimeDifferenceIsShownCountedAndCleared()
    {
        auto window = makeWindow(DayNumberText(Now.addDays(-1), QLatin1Char(',')));
        // The simulator's clock runs 180 s behind; five articles keep the run short.
        SimLauncher sim(VINDARO_SITESIM, {"--articles", "5", "--freeze-clock", "1700000000", "--time-offset", "-180"},
                        m_dir->Path().toStdString());
        QVERIFY2(sim.start(), sim.error().c_str());
        QVERIFY(window->StartUp());
        // The fake clock is set after StartUp to the simulator's frozen instant, so the measured
        // difference is exactly the -180 s offset.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(1700000000);
        m_services->clock.Set(local);
        // With setting the clock failing, the centre keeps the measured difference instead.
        m_services->clockSetter.succeed = false;
        QPointer<QDialog> opened;
        connect(window.get(), &Tmainfrm::UpdateCentreOpened, this, [&](QDialog* d) { opened = d; });
        window->Actions().FindUpdateCmd->trigger();
        auto* centre = qobject_cast<TUpdateFrm*>(opened.data());
        QVERIFY(centre);
        QCOMPARE(centre->lblSiteTime->text(), QStringLiteral("Abweichung zur eBay-Zeit: noch nicht gemessen"));
        QVERIFY(!centre->ClearTimeBtn->isEnabled());

        centre->TimeBtn->click();
        QVERIFY(m_services->messages.LastText().startsWith(QStringLiteral("Die Systemzeit konnte nicht geändert werden.")));
        // The label carries the offset in seconds and the measurement time in German dd.MM.yyyy
        // HH:mm form.
        QCOMPARE(centre->lblSiteTime->text(),
                 QStringLiteral("Abweichung zur eBay-Zeit: -180 s, gemessen am ") +
                     QLocale(QLocale::German).toString(local, QStringLiteral("dd.MM.yyyy HH:mm")));
        // From now on the program's clock reads local time plus the offset, -180 s.
        QCOMPARE(HostServices::Clock().Now(), local.addSecs(-180));
        // The offset is saved in kor.ini in milliseconds: -180 s gives -180'000.
        QCOMPARE(SiteTimeOffset::Load(SettingsFile(m_dir->File(QStringLiteral("kor.ini")))).msecs, -180'000);

        // Clearing resets the label and brings the program's clock back to plain local time.
        centre->ClearTimeBtn->click();
        QCOMPARE(centre->lblSiteTime->text(), QStringLiteral("Abweichung zur eBay-Zeit: noch nicht gemessen"));
        QCOMPARE(HostServices::Clock().Now(), local);
        centre->reject();
    }

    // --- login fill ---

    void loginFillFillsAndSubmitsTheLoginForm()
    {
        // The stored password has non-ASCII characters, so the fill must write it unchanged.
        m_secrets.WritePassword(QStringLiteral("Grüße!"), nullptr);
        auto page = FakeForms::LoginPage(QStringLiteral("http://127.0.0.1:4711/aw-cgi/eBayISAPI.dll?MyEbayLogin"));
        BrowserLoginFill(page, loginSettings(), m_secrets);
        // forms[1] holds userid, pass and keepMeSignInOption in that order: member name, password,
        // tick, then a submit of form 1.
        QCOMPARE(page->forms[1][0].value, QStringLiteral("hans"));
        QCOMPARE(page->forms[1][1].value, QStringLiteral("Grüße!"));
        QVERIFY(page->forms[1][2].checked);
        QCOMPARE(page->submitted, 1);
        QVERIFY(m_services->messages.Empty());
    }

    void loginFillWithoutPasswordSaysFelderLeer()
    {
        // No password is stored and this query differs from the login address, yet host and port
        // match, so the page counts as the login page.
        auto page = FakeForms::LoginPage(QStringLiteral("http://127.0.0.1:4711/aw-cgi/eBayISAPI.dll?SignIn"));
        BrowserLoginFill(page, loginSettings(), m_secrets);
        QCOMPARE(m_services->messages.Shown().size(), size_t(1));
        QCOMPARE(m_services->messages.Shown().front().caption, QStringLiteral("Felder leer"));
        QVERIFY(
            m_services->messages.LastText().startsWith(QStringLiteral("Eines der Felder, Benutzername oder Passwort")));
        QCOMPARE(page->forms[1][0].value, QString()); // the test emptied it
        QCOMPARE(page->submitted, -1);
    }

    void loginFillLeavesOtherPagesAlone_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withUserField");
        // Three pages that must not be filled: another host, another port on the same host, and a
        // login form without a user field.
        QTest::newRow("another host") << QStringLiteral("http://example.org/login") << true;
        QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:4712/aw-cgi/eBayISAPI.dll") << true;
        QTest::newRow("no user field") << QStringLiteral("http://127.0.0.1:4711/") << false;
    }

    void loginFillLeavesOtherPagesAlone()
    {
        QFETCH(QString, address);
        QFETCH(bool, withUserField);
        m_secrets.WritePassword(QStringLiteral("geheim"), nullptr);
        auto page = FakeForms::LoginPage(address);
        // Removes userid, which is the first element of the login form.
        if (!withUserField)
            page->forms[1].removeFirst();
        BrowserLoginFill(page, loginSettings(), m_secrets);
        QCOMPARE(page->submitted, -1);
        // Every row still has a pass field, so visit returns true; the lambda asserts it stayed
        // empty.
        QVERIFY(page->visit(QStringLiteral("pass"), [](FakeForms::Element& e) { QVERIFY(e.value.isEmpty()); }));
        if (withUserField)
            QCOMPARE(page->forms[1][0].value, QStringLiteral("alt"));
        QVERIFY(m_services->messages.Empty());
    }

    // The page leaves the login host while the scripts run: the password is not written there.
    void loginFillWritesNothingOnceThePageHasMovedOn()
    {
        m_secrets.WritePassword(QStringLiteral("geheim"), nullptr);
        auto page = FakeForms::LoginPage(QStringLiteral("http://127.0.0.1:4711/aw-cgi/eBayISAPI.dll?MyEbayLogin"));
        page->deferAnswers = true;
        BrowserLoginFill(page, loginSettings(), m_secrets);
        // The url changes after the fill has queued its writes but before any is answered, so each
        // answer sees the new host.
        page->url = QUrl(QStringLiteral("http://evil.example.org:4711/login"));
        page->AnswerPending();
        QVERIFY(page->visit(QStringLiteral("pass"), [](FakeForms::Element& e) { QVERIFY(e.value.isEmpty()); }));
        QCOMPARE(page->submitted, -1);

        // Between the name and the password: the name went in, the password does not.
        page = FakeForms::LoginPage(QStringLiteral("http://127.0.0.1:4711/aw-cgi/eBayISAPI.dll?MyEbayLogin"));
        page->deferAnswers = true;
        BrowserLoginFill(page, loginSettings(), m_secrets);
        page->pending.front()(); // the look for the member name field
        page->pending.erase(page->pending.begin());
        page->pending.front()(); // the member name
        page->pending.erase(page->pending.begin());
        // Only the port changes, after the name was written; the password write that follows sees
        // a different port.
        page->url = QUrl(QStringLiteral("http://127.0.0.1:4712/"));
        page->AnswerPending();
        // The name written before the move stays; nothing after it is written or submitted.
        QCOMPARE(page->forms[1][0].value, QStringLiteral("hans"));
        QCOMPARE(page->forms[1][1].value, QString());
        QCOMPARE(page->submitted, -1);
        QVERIFY(m_services->messages.Empty());
    }

    // --- page import ---

    void pageImportShowsEmptyBidsForEarlierBuyersAndStoresWatched()
    {
        auto window = startedWindow();
        QVERIFY(window);
        // The fixture is Windows-1252 text, turned into a QString by FromWin1252 before it is
        // read.
        const QByteArray bytes = TempProgramDir::Fixture(QStringLiteral("article_fixed_price_sold.html"));
        const std::optional<ArticleValues> read = ReadArticleFromPage(
            window->Module(), window->Reference(), FromWin1252(std::string_view(bytes.constData(), bytes.size())));
        QVERIFY(read);
        QVERIFY(!read->id.isEmpty());
        TImportfrm dialog;
        // An empty bid count on the page leaves edBids empty; the target starts at section -2,
        // shown as the watched section.
        dialog.Fill(*read, window->Reference(), window->Store().Categories());
        QCOMPARE(dialog.edBids->text(), QString());
        QCOMPARE(dialog.edCurrency->text(), QStringLiteral("CHF"));
        QCOMPARE(dialog.edSection->text(), QStringLiteral("Meine Artikel > Beobachtete Artikel"));
        QCOMPARE(dialog.TargetSection(), -2);

        // The currency is typed in lower case; Values maps it to the id 4 that the stored row
        // carries.
        dialog.edCurrency->setText(QStringLiteral("eur"));
        dialog.SetTarget(-2, false);
        const ArticleValues values = dialog.Values(*read, window->Reference());
        QCOMPARE(values.currency, QStringLiteral("4"));
        QVERIFY(
            StoreImportedArticle(window->Store().Articles(), values, dialog.TargetSection(), dialog.TargetWatched()));
        const std::optional<StoredArticle> row = window->Store().Articles().Article(read->id.toLongLong());
        QVERIFY(row);
        QVERIFY(row->watched);
        QCOMPARE(row->sektion, std::optional<int>(-2));
        QCOMPARE(row->currencyId, std::optional<int>(4));
        // The empty bid count is stored as 0.
        QCOMPARE(row->curbids, std::optional<qint64>(0));
    }

    void pageImportCommandStoresIntoTheChosenSection_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("not watched") << false;
        QTest::newRow("watched") << true;
    }

    void pageImportCommandStoresIntoTheChosenSection()
    {
        QFETCH(bool, watched);
        auto window = startedWindow();
        QVERIFY(window);
        // A watched article is archived on its own when the user wants it.
        window->Settings().Set(KorKeys::ArchiveAutomatic, true);
        const std::optional<int> lamps = window->Store().Sections().AddSection(QStringLiteral("Lampen"), 0, {}, 0);
        QVERIFY(lamps);
        // The tree is reloaded so the new section can be selected in the chooser.
        window->SectionPanel().LoadTree(0);
        window->ShowBrowserView();
        auto* page = qobject_cast<FakePage*>(window->Browser().OpenInBrowser(QStringLiteral("http://127.0.0.1:1/x")));
        QVERIFY(page);
        const QByteArray bytes = TempProgramDir::Fixture(QStringLiteral("article_auction.html"));
        const QString html = FromWin1252(std::string_view(bytes.constData(), bytes.size()));
        // The fake page answers every script with the page HTML and a title that matches the
        // article-page pattern.
        page->script = [html](const QString&) {
            return QVariant(
                QVariantList{html, QStringLiteral("eBay-Artikel 123 (Endet 12.03.05 18:30:00 MEZ) - Lampe")});
        };
        // The chooser: the user's section "Lampen", watched or not.
        window->SectionPanel().SetDialogRunner([&](QDialog& d) {
            auto* save = qobject_cast<TSavefrm*>(&d);
            save->SaveSections->Select(save->SaveSections->UserEntry(*lamps));
            save->chkWatch->setChecked(watched);
            return int(QDialog::Accepted);
        });
        QString shownPath;
        // The dialog first shows the watched section; SectionBtn runs the chooser through the
        // runner set above.
        connect(window.get(), &Tmainfrm::PageImportDialogOpened, this, [&](QDialog* d) {
            auto* import = qobject_cast<TImportfrm*>(d);
            QCOMPARE(import->edSection->text(), QStringLiteral("Meine Artikel > Beobachtete Artikel"));
            QVERIFY(import->SectionBtn->isEnabled());
            import->SectionBtn->click();
            shownPath = import->edSection->text();
            // Accept is queued for the next event-loop pass rather than called inside the signal.
            QTimer::singleShot(0, import, &QDialog::accept);
        });
        // Refreshes the commands, so the import command reflects the browser view just shown.
        window->UpdateActions();
        QVERIFY(window->Actions().BrowserImportCmd->isVisible());
        QVERIFY(window->Actions().BrowserImportCmd->isEnabled());
        window->Actions().BrowserImportCmd->trigger();
        QCOMPARE(shownPath, QStringLiteral("Lampen"));
        const QString id = ReadArticleFromPage(window->Module(), window->Reference(), html)->id;
        const std::optional<StoredArticle> row = window->Store().Articles().Article(id.toLongLong());
        QVERIFY(row);
        QCOMPARE(row->sektion, std::optional<int>(*lamps));
        QCOMPARE(row->watched, watched);
        // Only a watched article is queued for archiving.
        QCOMPARE(window->ArchiveRunner().Queued(id.toLongLong()), watched);
    }

    void pageImportIgnoresPagesThatAreNoArticlePages()
    {
        auto window = startedWindow();
        QVERIFY(window);
        window->ShowBrowserView();
        auto* page = qobject_cast<FakePage*>(window->Browser().OpenInBrowser(QStringLiteral("http://127.0.0.1:1/")));
        // The title does not match the article pattern, so the command does nothing and shows no
        // message.
        page->script = [](const QString&) {
            return QVariant(QVariantList{QStringLiteral("<p>x</p>"), QStringLiteral("eBay Deutschland - Start")});
        };
        bool opened = false;
        connect(window.get(), &Tmainfrm::PageImportDialogOpened, this, [&] { opened = true; });
        window->Actions().BrowserImportCmd->trigger();
        QVERIFY(!opened);
        QVERIFY(m_services->messages.Empty());
    }

    void articlePageTextIsRecognised()
    {
        const QString pattern = QStringLiteral("^eBay-Artikel [0-9]* [endtmsz0-9\\.:() ]* - ");
        QVERIFY(IsArticlePageText(pattern, QStringLiteral("eBay-Artikel 1234 (Endet 12.03.05 18:30:00 MEZ) - Lampe")));
        QVERIFY(!IsArticlePageText(pattern, QStringLiteral("eBay Deutschland - Startseite")));
        // A pattern that is not a valid regular expression makes any text count as an article
        // page.
        QVERIFY(IsArticlePageText(QStringLiteral("(kaputt"), QStringLiteral("irgendwas")));
    }

    // --- old watch list ---

    void importCommandReportsTheArticlesReallyImported()
    {
        auto window = startedWindow();
        QVERIFY(window);
        // Two entries; the first has a comma-decimal price, bids and a lower-case currency, the
        // second only a text.
        m_dir->Write(QStringLiteral("watch.lst"),
                     QByteArrayLiteral("[111]\nText=Kamera\nPrice=12,50\nBids=3\nCurrency=eur\n[222]\nText=Uhr\n"));
        // Answers the question asked before the import starts.
        m_services->messages.Answer(MessageAnswer::Yes);
        const int imported = ImportWatchListCmdExecute(window.get(), window->Store().Articles(), window->Reference(),
                                                       [this] { return m_dir->File(QStringLiteral("watch.lst")); });
        QCOMPARE(imported, 2);
        QCOMPARE(m_services->messages.LastText(), QStringLiteral("2 Artikel importiert."));
        // The first box shown is a Yes/No question.
        QCOMPARE(m_services->messages.Shown().front().buttons, MessageButtons::YesNo);
    }

    // A long import counts its articles in the status bar; the stop panel ends it between two
    // articles, and the box names what was really imported.
    void importCommandShowsItsProgressAndStopsBetweenArticles()
    {
        auto window = startedWindow();
        QVERIFY(window);
        // Three entries, so the stop can come after the first.
        m_dir->Write(QStringLiteral("watch.lst"), QByteArrayLiteral("[111]\nText=a\n[222]\nText=b\n[333]\nText=c\n"));
        m_services->messages.Answer(MessageAnswer::Yes);
        window->show();
        // Pacing of the run panels set to zero.
        window->RunPanels().SetPacing(0, 0);
        QToolButton* stop = window->RunPanels().StopPanel();
        QStringList texts;
        // With interval 0 the timer fires on every pass of the import's event loop, recording each
        // new "Importiere" status once.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString text = window->StatusText().trimmed();
            if (text.startsWith(QStringLiteral("Importiere")) && (texts.isEmpty() || texts.last() != text))
                texts << text;
            // The stop is clicked as soon as article 2 of 3 is announced.
            if (text == QStringLiteral("Importiere Artikel 2 von 3") && stop->isVisible())
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        watch.start(0);
        const int imported = ImportWatchListCmdExecute(window.get(), window->Store().Articles(), window->Reference(),
                                                       [this] { return m_dir->File(QStringLiteral("watch.lst")); },
                                                       &window->RunPanels());
        watch.stop();
        QCOMPARE(texts, (QStringList{QStringLiteral("Importiere Artikel 1 von 3"), QStringLiteral("Importiere Artikel 2 von 3")}));
        // The stop takes effect before article 222 is stored, so only 111 counts.
        QCOMPARE(imported, 1);
        QVERIFY(window->Store().Articles().Article(111));
        QVERIFY(!window->Store().Articles().Article(222));
        QCOMPARE(m_services->messages.LastText(), QStringLiteral("1 Artikel importiert."));
        QCOMPARE(window->StatusText().trimmed(), QStringLiteral("Import nach 1 Artikeln vom Benutzer abgebrochen"));
        // The stop panel is hidden again once the import ends.
        QVERIFY(!stop->isVisible());
    }

    void importCommandStopsWithAMessageNamingTheFile()
    {
        auto window = startedWindow();
        QVERIFY(window);
        // The second entry's section name is not a number, which stops the import.
        m_dir->Write(QStringLiteral("watch.lst"), QByteArrayLiteral("[111]\nText=a\n[abc]\nText=b\n"));
        m_services->messages.Answer(MessageAnswer::Yes);
        ImportWatchListCmdExecute(window.get(), window->Store().Articles(), window->Reference(),
                                  [this] { return m_dir->File(QStringLiteral("watch.lst")); });
        // The message names the file and gives no count; the article read before the bad entry
        // stays stored.
        QVERIFY(m_services->messages.LastText().contains(m_dir->File(QStringLiteral("watch.lst"))));
        QVERIFY(!m_services->messages.LastText().contains(QStringLiteral("Artikel importiert.")));
        QVERIFY(window->Store().Articles().Article(111));
    }

    void importCommandAnsweredNoDoesNothing()
    {
        auto window = startedWindow();
        QVERIFY(window);
        // Answered No, the import never asks the file provider for a path.
        m_services->messages.Answer(MessageAnswer::No);
        bool asked = false;
        ImportWatchListCmdExecute(window.get(), window->Store().Articles(), window->Reference(), [&] {
            asked = true;
            return QString();
        });
        QVERIFY(!asked);
    }
};

VINDARO_QTEST_MAIN(MaintenanceGuiTest)
#include "maintenance_gui_test.moc"
