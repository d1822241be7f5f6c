// The search dialog and the favourites in the main window: F3 with the dialog, the menu
// "Favoriten", AddToFavsCmd, running a favourite and the favourites in kor.ini after closing.
#include "fakepage.h"
#include "fakeservices.h"
#include "favoritesdialog.h"
#include "findcommands.h"
#include "inputbox.h"
#include "korkeys.h"
#include "mainactions.h"
#include "mainwindow.h"
#include "programdir.h"
#include "referencedata.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "articletab.h"
#include "searchtabs.h"
#include "articlestore.h"
#include "savefrm.h"
#include "secpanel.h"
#include "sectiontable.h"
#include "sectiontree.h"
#include "secretstore.h"
#include "simlauncher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <deque>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString, so literals with umlauts, such as the section chooser's
// caption, compare equal to the widgets' texts.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs `act` on the search dialog as soon as it is shown modally. Each try schedules the next one
// itself, so nothing keeps the callback alive once it has run or given up.
void whenDialogShows(const std::function<void(TFindfrm&)>& act, int tries = 0)
{
    // The first try runs on the next pass of the event loop and later ones every 10 ms. Callers
    // schedule this before triggering the command, because the trigger only returns once the modal
    // dialog is closed, so `act` must run from inside its event loop.
    QTimer::singleShot(tries == 0 ? 0 : 10, [act, tries] {
        if (auto* dialog = qobject_cast<TFindfrm*>(QApplication::activeModalWidget())) {
            act(*dialog);
            return;
        }
        // After 500 tries, about 5 s of 10 ms waits, no further try is scheduled, so a dialog that
        // never opens leaves no timer chain behind.
        if (tries + 1 < 500)
            whenDialogShows(act, tries + 1);
    });
}

// Builds one kor.ini favourite section with the given name and words and every other search field
// empty or zero. For example, favSection(2, "C", "c") yields a [Fav2] section with FindName=C and
// FindText=c. The tests pair n such sections with FavCount=n in Main.
QString favSection(int i, const char* name, const char* words)
{
    return qs("[Fav%1]\nFindName=%2\nFindText=%3\nFindDesc=0\nFindCat=\nFindArticleMode=0\nFindExclude=\n"
              "FindMinPrice=\nFindMaxPrice=\nFindType=0\nFindSellerName=\nFindRegion=\n")
        .arg(i)
        .arg(qs(name), qs(words));
}

} // namespace

class FindCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Recreated in each init and dropped last in cleanup, so each test sees a fresh message
    // recorder.
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<SimLauncher> m_sim;
    // Handed to every window as its secret store; it lives in memory only.
    MemorySecretStore m_secrets;
    // Answers for the next input boxes, taken front first; std::nullopt stands for a cancelled
    // box.
    std::deque<std::optional<QString>> m_inputs;

    // A program directory whose module talks to the simulator, and a kor.ini with `extra` in Main.
    void makeDir(const QString& extraMain = QString(), const QString& sections = QString())
    {
        m_dir = std::make_unique<TempProgramDir>(QStringList{qs("rules.so"), qs("db.sqlite")});
        // A fixed seed gives the same article listing in every run, and the simulator runs in the
        // program directory that the window later opens.
        m_sim = std::make_unique<SimLauncher>(VINDARO_SITESIM, std::vector<std::string>{"--seed", "5"},
                                              m_dir->Path().toStdString());
        QVERIFY2(m_sim->start(), m_sim->error().c_str());
        // Main gets the fixed update-check keys, then `extraMain` and a line break, then the
        // favourite sections. For example, makeDir("FavCount=1", favSection(0, ...)) gives a Main
        // section that ends in FavCount=1, followed by [Fav0].
        m_dir->Write(qs("kor.ini"), (qs("[Main]\nLastUpdateCheck=99999\nCheckUpdateDays=0\n") + extraMain + qs("\n") + sections).toUtf8());
    }

    // Returns null when StartUp fails, so every caller QVERIFYs the pointer. FakePage::Create
    // gives pages that only record navigations and never load anything.
    std::unique_ptr<Tmainfrm> startWindow()
    {
        auto window = std::make_unique<Tmainfrm>(Tmainfrm::Services{m_dir->Path(), &m_secrets, &FakePage::Create});
        if (!window->StartUp())
            return nullptr;
        return window;
    }

    // The menu's items are rebuilt on aboutToShow, so the signal is emitted by hand before reading
    // them. The order the tests rely on is the manage command, the add command, a separator, and
    // then one action per favourite from index 3 on.
    static QList<QAction*> favouriteItems(Tmainfrm& window)
    {
        QMenu* menu = window.Actions().FavsMenu;
        emit menu->aboutToShow();
        return menu->actions();
    }

    // The window is closed before it is destroyed, so its close handling runs; the favourites test
    // reads the rewritten kor.ini only after this.
    static void closeWindow(std::unique_ptr<Tmainfrm>& window)
    {
        window->close();
        window.reset();
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ScopedFakeServices>();
        m_inputs.clear();
        // Both an empty queue and a queued std::nullopt answer as cancelled; a queued std::nullopt
        // is used up, so the next answer in the queue comes from the following box.
        InstallInputAsker([this](const InputRequest&) -> std::optional<QString> {
            if (m_inputs.empty() || !m_inputs.front().has_value()) {
                if (!m_inputs.empty())
                    m_inputs.pop_front();
                return std::nullopt;
            }
            const QString text = *m_inputs.front();
            m_inputs.pop_front();
            return text;
        });
        // Search words are kept in the per-user QSettings store, which outlives the temporary
        // directory; clearing them stops an earlier test's words from appearing as FindMRU/Item_0.
        QSettings(qs("Norvik Soft"), qs("KOR")).remove(qs("FindMRU"));
    }

    void cleanup()
    {
        // The asker captures `this`, so it is removed before anything else. The simulator stops
        // before the directory it runs in is deleted.
        InstallInputAsker({});
        m_sim.reset();
        m_dir.reset();
        m_services.reset();
    }

    void emptyFavouritesMenuShowsNoSeparator()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        const QList<QAction*> items = favouriteItems(*window);
        // With no favourites there are only the two commands and a hidden separator.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], window->Actions().ManageFavsCmd);
        QCOMPARE(items[1], window->Actions().AddToFavsCmd);
        QVERIFY(!items[2]->isVisible());
        QVERIFY(window->Actions().ManageFavsCmd->isEnabled());
    }

    void managerMovesTheThirdToTheTopOfMenuAndFile()
    {
        makeDir(qs("FavCount=3"), favSection(0, "A", "a") + favSection(1, "B", "b") + favSection(2, "C", "c"));
        auto window = startWindow();
        QVERIFY(window);
        QList<QAction*> items = favouriteItems(*window);
        // Three favourites plus the two commands and the separator make 6 items, and the separator
        // is now visible.
        QCOMPARE(items.size(), 6);
        QVERIFY(items[2]->isVisible());
        QCOMPARE(items[3]->text(), qs("A"));
        QCOMPARE(items[3]->statusTip(), qs("Diese gespeicherte Suchanfrage starten..."));
        {
            // The manager is scoped so that it is gone before the menu is rebuilt. Two Up clicks
            // on row 2 turn A, B, C into C, A, B, which is why C is at item 3 and A at item 4, and
            // Fav0 is C and Fav2 is B in the written file.
            TManageFavsfrm manager(window->FindCommands().Favorites(), window.get());
            manager.SelectRow(2);
            manager.btnUp->click();
            manager.btnUp->click();
        }
        items = favouriteItems(*window);
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[3]->text(), qs("C"));
        QCOMPARE(items[4]->text(), qs("A"));
        closeWindow(window);
        const SettingsFile written(m_dir->File(qs("kor.ini")));
        QCOMPARE(written.Get(KorKeys::FavCount), 3);
        QCOMPARE(written.Ini().Read(qs("Fav0"), qs("FindName")), qs("C"));
        QCOMPARE(written.Ini().Read(qs("Fav0"), qs("FindText")), qs("c"));
        QCOMPARE(written.Ini().Read(qs("Fav2"), qs("FindName")), qs("B"));
    }

    void addToFavsFollowsTheActiveTab()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        TSearchTabs& tabs = window->SearchTabs();
        window->UpdateActions();
        QVERIFY(!window->Actions().AddToFavsCmd->isEnabled()); // no tab

        TFindInfo section;
        // A tab whose info has Kind 3 still leaves AddToFavsCmd disabled; only the following site
        // search tab enables it.
        section.Kind = 3;
        tabs.AddTab(tabs.MakeTab(std::make_unique<ResultRowSource>()), section, qs("Sektion"));
        window->UpdateActions();
        QVERIFY(!window->Actions().AddToFavsCmd->isEnabled());

        TFindInfo site;
        site.SearchText = qs("Lampe");
        site.Exclude = ExcludeTerm(qs("kaputt"));
        site.Category = qs("1234");
        tabs.AddTab(tabs.MakeTab(std::make_unique<ResultRowSource>()), site, qs("Suche (Lampe)"));
        window->UpdateActions();
        QVERIFY(window->Actions().AddToFavsCmd->isEnabled());

        // The first answer cancels, so no favourite is added. The empty answer that follows is
        // stored under the name "<kein Name>", and the exclusion keeps the encoded form that
        // ExcludeTerm gave it.
        m_inputs.push_back(std::nullopt);
        window->Actions().AddToFavsCmd->trigger();
        QCOMPARE(window->FindCommands().Favorites().Count(), 0);
        m_inputs.push_back(QString());
        window->Actions().AddToFavsCmd->trigger();
        const FavoriteList& favorites = window->FindCommands().Favorites();
        QCOMPARE(favorites.Count(), 1);
        QCOMPARE(favorites.At(0).Name, qs("<kein Name>"));
        QCOMPARE(favorites.At(0).SearchText, qs("Lampe"));
        QCOMPARE(favorites.At(0).Exclude, qs("+-%28kaputt%29"));
        QCOMPARE(favorites.At(0).Category, qs("1234"));

        // Going back to the first tab, both in the tab list and in the tab widget, disables the
        // command again.
        tabs.TabChanged(0);
        window->ArticleTabs().setCurrentIndex(0);
        window->UpdateActions();
        QVERIFY(!window->Actions().AddToFavsCmd->isEnabled());
    }

    void cancelledDialogMakesNoTabButRecordsTheWords()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        QVERIFY(window->Actions().FindNewSearchCmd->isEnabled());
        // A cancelled dialog still records its words in the history, but no FindText is written to
        // kor.ini.
        whenDialogShows([](TFindfrm& dialog) {
            QCOMPARE(dialog.btnSearch->text(), qs("eBay-Suche"));
            dialog.edFind->setEditText(qs("Lampe"));
            dialog.btnCancel->click();
        });
        window->Actions().FindNewSearchCmd->trigger();
        QCOMPARE(window->SearchTabs().TabCount(), 0);
        QSettings store(qs("Norvik Soft"), qs("KOR"));
        QCOMPARE(store.value(qs("FindMRU/Item_0")).toString(), qs("Lampe"));
        QVERIFY(!SettingsFile(m_dir->File(qs("kor.ini"))).Has(KorKeys::FindText));
    }

    void dialogSearchRunsIntoANewTabAndIsRemembered()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        whenDialogShows([](TFindfrm& dialog) {
            dialog.edFind->setEditText(QString());
            dialog.edExclude->setText(qs("kaputt"));
            // Region 1 is taken when the list has more than one entry; the expected region id is
            // looked up by the name at list position 1.
            dialog.lstRegion->setCurrentIndex(dialog.lstRegion->count() > 1 ? 1 : 0);
            dialog.btnSearch->click();
        });
        window->Actions().FindNewSearchCmd->trigger();
        QCOMPARE(window->SearchTabs().TabCount(), 1);
        const TFindInfo* info = window->SearchTabs().ActiveInfo();
        QVERIFY(info);
        QCOMPARE(info->Exclude, qs("+-%28kaputt%29"));
        QCOMPARE(info->Region, window->Reference().RegionIdForName(window->Reference().FillRegionList().value(1)));
        const SettingsFile written(m_dir->File(qs("kor.ini")));
        QCOMPARE(written.Get(KorKeys::FindExclude), qs("kaputt"));
    }

    void articleNumberButtonSearchesWithoutRecording()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        // The article numbers are queued before the dialog opens, because the number button asks
        // for them at once.
        m_inputs.push_back(qs("1234567890,2345678901"));
        whenDialogShows([](TFindfrm& dialog) {
            dialog.edSeller->setEditText(qs("hans"));
            dialog.btnArticleNumbers->click();
        });
        window->Actions().FindNewSearchCmd->trigger();
        QCOMPARE(window->SearchTabs().TabCount(), 1);
        QCOMPARE(window->SearchTabs().ActiveInfo()->SearchText, qs("(1234567890,2345678901)"));
        // The tab title keeps the first 10 characters of the search text, "(123456789", and adds
        // "...", giving "Suche ((123456789...)".
        QCOMPARE(window->ArticleTabs().tabText(0), qs("Suche ((123456789...)"));
        QVERIFY(!SettingsFile(m_dir->File(qs("kor.ini"))).Has(KorKeys::FindText));
        QSettings store(qs("Norvik Soft"), qs("KOR"));
        QVERIFY(!store.contains(qs("FindMRU/Item_0")));
        QVERIFY(!store.contains(qs("SellerMRU/Item_0")));
    }

    void sectionButtonChoosesWithTheSaveDialogsChoosingForm()
    {
        makeDir();
        auto window = startWindow();
        QVERIFY(window);
        // "Lampen" is created under the folder "Sammeln", so its path reads "Sammeln > Lampen".
        const std::optional<int> folder = window->Store().Sections().AddSection(qs("Sammeln"), 0, QString(), 1);
        QVERIFY(folder);
        const std::optional<int> lamps = window->Store().Sections().AddSection(qs("Lampen"), *folder, QString(), 2);
        QVERIFY(lamps);
        QVERIFY(window->SectionPanel().LoadTree(std::nullopt));
        QString caption;
        bool okBefore = true;
        bool watchShown = true;
        // Takes the place of the chooser's exec. It records the caption, whether OK was enabled
        // before any choice, and whether the watch box shows. It then selects "Lampen", applies
        // the selection rules and reports Accepted.
        window->SectionPanel().SetDialogRunner([&](QDialog& dialog) {
            auto& chooser = static_cast<TSavefrm&>(dialog);
            caption = chooser.windowTitle();
            okBefore = chooser.OKBtn->isEnabled();
            watchShown = chooser.chkWatch->isVisibleTo(&chooser);
            chooser.SaveSections->Select(chooser.SaveSections->UserEntry(*lamps));
            chooser.ApplySelectionRules();
            return int(QDialog::Accepted);
        });
        {
            // The dialog is scoped so its saved choice can be checked in kor.ini, and then
            // restored by a fresh dialog.
            std::unique_ptr<TFindfrm> dialog = window->FindCommands().MakeFindDialog(TFindfrm::Mode::Database);
            dialog->SearchSection->setChecked(true);
            dialog->btnSection->click();
            QCOMPARE(caption, qs("Sektion wählen..."));
            QVERIFY(!okBefore);
            QVERIFY(!watchShown);
            QCOMPARE(dialog->SectionChoice(), *lamps);
            QCOMPARE(dialog->edSection->text(), qs("Sammeln > Lampen"));
            dialog->SaveLastSearch();
        }
        QCOMPARE(SettingsFile(m_dir->File(qs("kor.ini"))).Get(KorKeys::DbSectionID), *lamps);
        std::unique_ptr<TFindfrm> again = window->FindCommands().MakeFindDialog(TFindfrm::Mode::Database);
        QCOMPARE(again->SectionChoice(), *lamps);
        QCOMPARE(again->edSection->text(), qs("Sammeln > Lampen"));
    }

    void favouriteRunsIntoANewTabAndStaysUnchanged()
    {
        // A favourite with empty words lists everything. Running it twice opens two tabs and
        // leaves the stored favourite equal to its copy from before the first run.
        makeDir(qs("FavCount=1"), favSection(0, "Alles", ""));
        auto window = startWindow();
        QVERIFY(window);
        const TFindInfo before = window->FindCommands().Favorites().At(0);
        favouriteItems(*window).at(3)->trigger();
        QCOMPARE(window->SearchTabs().TabCount(), 1);
        QVERIFY(window->SearchTabs().ActiveInfo()->Total > 0);
        favouriteItems(*window).at(3)->trigger();
        QCOMPARE(window->SearchTabs().TabCount(), 2);
        QCOMPARE(window->FindCommands().Favorites().At(0), before);
    }
};

VINDARO_QTEST_MAIN(FindCommandsTest)
#include "findcommands_test.moc"
