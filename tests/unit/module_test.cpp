/*
 * Exercises the built rules module through TTestPlugIn, which loads it from a temporary program
 * directory and resolves its exported functions by name. One loopback server, one program
 * directory and one plugin are made once per suite and shared by every ModuleTest case. The server
 * must be started before its base address is written into rules.ini, and the plugin is made last.
 * The server's two routes answer the search path with a 401 every time, and the article path with
 * a slow stream that a cancel can interrupt mid-read. ModuleHolder cases build their own
 * directories to check how load and lookup failures are reported.
 */
#include "fakeservices.h"
#include "loopbackserver.h"
#include "memtables.h"
#include "moduleexports.h"
#include "programdir.h"
#include "testplugin.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The built module, copied into a program directory whose rules.ini points at a loopback server.
class ModuleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new LoopbackServer();
        httplib::Server& r = server->Routes();
        r.Get("/search/search.dll", [](const httplib::Request&, httplib::Response& res) {
            // The handler runs on the server's own threads, hence the atomic counter, which the
            // 401 test reads after the call returns.
            ++searchRequests;
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"site\"");
        });
        r.Get("/ws/eBayISAPI.dll", [](const httplib::Request& req, httplib::Response& res) {
            // Item number 1 gets a short, complete page without an article, so a read of it ends
            // at once.
            if (req.get_param_value("item") == "1") {
                res.set_content("<html>kein Artikel</html>", "text/html");
                return;
            }
            // Any other item gets 100-byte chunks every 50 ms until the offset passes 10000. That
            // is 101 chunks, about five seconds, long enough for the 300 ms cancel timer to fire
            // mid-read.
            res.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 100 * 100)
                    return false;
                std::this_thread::sleep_for(50ms);
                return sink.write(std::string(100, 'y').data(), 100);
            });
        });
        server->Start();
        dir = new TempProgramDir({QStringLiteral("rules.so")});
        // The server's base is written only after Start, so every address the module builds from
        // rules.ini points at this server.
        dir->WriteRulesIni(QString::fromStdString(server->Base()));
        plugin = new TTestPlugIn(dir->Path());
    }

    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation: the plugin lets go of the module before the
        // directory holding its file is removed, and the server goes last.
        delete plugin;
        delete dir;
        delete server;
    }

    // Made fresh for each test, so the message list checked in a test starts empty.
    ScopedFakeServices services;

    static inline LoopbackServer* server = nullptr;
    static inline TempProgramDir* dir = nullptr;
    static inline TTestPlugIn* plugin = nullptr;
    // Static, so it is shared by all tests; the 401 test resets it before counting.
    static inline std::atomic<int> searchRequests{0};
};

TEST_F(ModuleTest, LoadsByAbsolutePathAndFindsEveryExport)
{
    EXPECT_TRUE(QFileInfo(plugin->Path()).isAbsolute());
    // LastExportName is checked after each lookup to show that it tracks the name just resolved.
    for (const char* name : ModuleExportNames) {
        EXPECT_NE(plugin->ResolveSymbol(name), nullptr) << name << ": " << qPrintable(plugin->LastError());
        EXPECT_EQ(plugin->LastExportName(), QString::fromLatin1(name));
    }
    // Nothing but the exports is visible.
    EXPECT_EQ(plugin->ResolveSymbol("_Z10TrimBlanksSt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
}

TEST_F(ModuleTest, AnswersItsFixedValues)
{
    EXPECT_STREQ(VINDARO_RESOLVE(*plugin, GetVersion)(), "105");
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, GetDecimalSeparator)(), ',');
    EXPECT_STREQ(VINDARO_RESOLVE(*plugin, GetWordfilter)(), "");
    EXPECT_STREQ(VINDARO_RESOLVE(*plugin, GetWordfilter2)(), "");

    const std::string words = VINDARO_RESOLVE(*plugin, GetWordfilterISO)();
    EXPECT_EQ(std::count(words.begin(), words.end(), ','), 27);
    EXPECT_EQ(words.find(' '), std::string::npos);
}

TEST_F(ModuleTest, SiteAddressesComeFromRulesIni)
{
    auto getTheURL = VINDARO_RESOLVE(*plugin, GetTheURL);
    const std::string base = server->Base();
    // Indexes 0, 1, 4, 7 and 14 are addresses built on the base from rules.ini, while 9, 10 and 13
    // are fixed texts.
    EXPECT_EQ(std::string(getTheURL(0)), base + "/");
    EXPECT_EQ(std::string(getTheURL(1)), base + "/aw-cgi/eBayISAPI.dll?TimeShow");
    EXPECT_EQ(std::string(getTheURL(4)), base + "/update.htm");
    EXPECT_EQ(std::string(getTheURL(7)), base + "/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=%s");
    EXPECT_STREQ(getTheURL(9), "^eBay Deutschland ");
    EXPECT_STREQ(getTheURL(10), "error");
    EXPECT_STREQ(getTheURL(13), "keepMeSignInOption");
    EXPECT_EQ(std::string(getTheURL(14)), base + "/ws/eBayISAPI.dll?ViewItem&item=%s");
    EXPECT_STREQ(getTheURL(15), "error");
    // An index past the table, even one near the top of the unsigned range, yields "error" like 15
    // rather than reading beyond the table.
    EXPECT_STREQ(getTheURL(4000000000u), "error");

    // The hosts a page's pictures may be kept from.
    auto pictureHost = VINDARO_RESOLVE(*plugin, GetPictureHost);
    EXPECT_EQ(std::string(pictureHost(0)), base);
    EXPECT_EQ(std::string(pictureHost(1)), base);
    // There are only two picture hosts; index 2 ends the list with a null pointer.
    EXPECT_EQ(pictureHost(2), nullptr);

    char link[512];
    // GetArticleURL(0) is a printf format with one %s, which the item number fills; the 512-byte
    // buffer truncates rather than overflows.
    std::snprintf(link, sizeof link, VINDARO_RESOLVE(*plugin, GetArticleURL)(0), "1234567890");
    EXPECT_EQ(std::string(link), base + "/rover/1/707-37276-13436-0/1?pid=5574637318&loc=" + base +
                                     "/ws/eBayISAPI.dll%3fViewItem%26item=1234567890");
}

TEST_F(ModuleTest, CurrencyAndRegionRowsAreAppendedInOrder)
{
    CurrencyMemTable currencies;
    VINDARO_RESOLVE(*plugin, ReadCurrPnt)(&currencies);
    // An ASSERT, so the indexed reads below never run past the rows.
    ASSERT_EQ(currencies.RowCount(), 8);
    EXPECT_EQ(currencies.Shortcut(4), "EUR");
    EXPECT_EQ(currencies.Shortcut(7), "US$");
    EXPECT_EQ(currencies.Shortcut(6), "\xA3");
    EXPECT_EQ(currencies.Rows()[0].name, "Alle W\xE4hrungen");
    EXPECT_EQ(currencies.Rows()[3].ebayid, 7);

    RegionMemTable regions;
    auto readRegions = VINDARO_RESOLVE(*plugin, ReadRegionsPnt);
    readRegions(&regions);
    // Called twice on purpose: rows are appended, not replaced, so 24 rows per call make 48.
    // Region(25) is the first row of the second pass and matches Region(1).
    readRegions(&regions);
    ASSERT_EQ(regions.RowCount(), 48);
    EXPECT_EQ(regions.Region(1), "Alle");
    EXPECT_EQ(regions.Region(16), "M\xFCnchen");
    EXPECT_EQ(regions.Rows()[15].ebayid, 100005);
    EXPECT_EQ(regions.Region(25), "Alle");
    EXPECT_EQ(regions.Region(48), "Stuttgart");
}

TEST_F(ModuleTest, SearchAnsweredWith401IsRepeatedFourTimes)
{
    searchRequests = 0;
    ResultMemTable table;
    TDbReturning holder{&table, nullptr};
    TDbReturning* variable = &holder;
    CurrencyMemTable currencies;
    VINDARO_RESOLVE(*plugin, SearchEbayPnt)(variable, &currencies, "lampe", 0, "", 0, 0, "", "", "", 0, "", "");
    // One first request plus four repeats gives five hits on the search route.
    EXPECT_EQ(searchRequests, 5);
    // The call leaves the caller's pointer pointing at the same holder.
    EXPECT_EQ(variable, &holder);
    // Once the retries are used up the user learns why the list stays empty.
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_EQ(services.messages.Shown()[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(services.messages.LastText(),
              QStringLiteral("Der Server \"127.0.0.1\" verlangt eine Anmeldung (Status 401)."));
    // Releases the text left in holder.total through FreeText.
    FreeText(holder.total);
}

TEST_F(ModuleTest, CancelledArticleReadReturnsZero)
{
    TNewUpdAuction record;
    record.id = "1234567890";
    CurrencyMemTable currencies;
    RegionMemTable regions;
    // Fires 300 ms into the read, while the slow article stream is still running, and clicks
    // CancelBtn in whichever top-level window has one.
    QTimer::singleShot(300, [] {
        // The Cancel button of the progress window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* button = w->findChild<QPushButton*>(QStringLiteral("CancelBtn")))
                button->click();
    });
    // A cancel yields 0 without any message box.
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions), 0);
    EXPECT_TRUE(services.messages.Empty());

    // Without a Cancel the answer is 1 (the fake page holds no article).
    record.id = "1";
    // Item 1 takes the short page route, so this read finishes on its own and reports 1.
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions), 1);
}

TEST_F(ModuleTest, ArticleReadWithoutNumberReturnsAnEmptyRecord)
{
    // With a null argument the module still returns a heap record, which the unique_ptr owns and
    // deletes.
    std::unique_ptr<TUpdAuction> record(VINDARO_RESOLVE(*plugin, UpdEbayArticle)(nullptr));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->id.empty());
    EXPECT_STREQ(record->ClassName(), "TUpdAuction");
}

TEST(ModuleHolder, MissingModuleIsAClearError)
{
    TempProgramDir empty;
    TTestPlugIn plugin(empty.Path());
    // With no rules.so in the directory, lookup fails, and the error text names the full path that
    // was tried.
    EXPECT_EQ(plugin.ResolveSymbol("GetVersion"), nullptr);
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_TRUE(plugin.LastError().contains(QStringLiteral("wurde nicht gefunden"))) << qPrintable(plugin.LastError());
    EXPECT_TRUE(plugin.LastError().contains(empty.File(QStringLiteral("rules.so"))));
}

TEST(ModuleHolder, MissingExportIsAClearError)
{
    const QFileInfo fake(QStringLiteral(FAKE_MODULE));
    // The second argument picks a module file other than rules.so; this one exports GetVersion but
    // not SearchEbayPnt.
    TTestPlugIn plugin(fake.absolutePath(), fake.fileName());
    EXPECT_STREQ(VINDARO_RESOLVE(plugin, GetVersion)(), "fake");
    EXPECT_EQ(VINDARO_RESOLVE(plugin, SearchEbayPnt), nullptr);
    EXPECT_TRUE(plugin.LastError().contains(QStringLiteral("\"SearchEbayPnt\""))) << qPrintable(plugin.LastError());
}

TEST(ModuleHolder, BrokenModuleFileIsAClearError)
{
    TempProgramDir dir;
    // A text file under the module's name must make Load fail and report it, not crash.
    dir.Write(QStringLiteral("rules.so"), "kein Modul");
    TTestPlugIn plugin(dir.Path());
    EXPECT_FALSE(plugin.Load());
    EXPECT_TRUE(plugin.LastError().contains(QStringLiteral("konnte nicht geladen werden")));
}

} // namespace
