// Every reader on truncated and malformed pages: they read what is there and end, whatever the
// page looks like (the sanitizer runs check that no index runs past a list or a text).

#include "categorytree.h"
#include "hyperparse.h"
#include "operation.h"
#include "readerfixture.h"
#include "readers.h"
#include "resultpage.h"
#include "sitetime.h"

#include <QDir>
#include <algorithm>

namespace {

using namespace readertest;

class HostilePageTest : public ReaderTest
{
protected:
    // Runs every reader of the module over one page; returns the result rows it read.
    std::vector<TResultRow> ReadWithEveryReader(const std::string& page)
    {
        ResultMemTable table;
        TDbReturning holder{&table, nullptr};
        TDbReturning* variable = &holder;
        ReadResultTextInto(m_op, page, variable, &currencies);
        FreeText(holder.total);

        TReturning list{new std::vector<TAuction*>(), nullptr};
        ReadResultTextList(m_op, page, list);
        for (TAuction* a : *list.items)
            delete a;
        delete list.items;
        FreeText(list.total);

        TNewUpdAuction full;
        full.id = "1";
        ReadArticleHtml(m_op, full, "1", &page, &currencies, &regions);
        TUpdAuction small;
        ReadArticleHtml(m_op, small, "1", &page, nullptr, nullptr);
        TUpdAuction fromText;
        ReadArticleText(page, fromText);

        THyperParse parser;
        parser.Parse(page);
        std::vector<std::string> lines;
        std::vector<std::string> urls;
        ReadCategoryTree(parser, lines);
        MainCategoryLinks(parser, urls);
        CategoryFileText(parser);
        if (const auto line = FindTimeLine(parser))
            TimeFromLine(*line);
        return table.Rows();
    }

    // Each row read from a shortened page is one of the full page's rows: the same article, with
    // its title and end either the full page's or not read at all. (Prices may still sit in the
    // other price field: a buy-now icon after the cut would have moved them.)
    static void ExpectPartOf(const std::vector<TResultRow>& part, const std::vector<TResultRow>& full,
                             const QString& name, std::size_t length)
    {
        for (const TResultRow& row : part) {
            const auto same = std::find_if(full.begin(), full.end(), [&row](const TResultRow& f) { return f.id == row.id; });
            ASSERT_NE(same, full.end()) << qPrintable(name) << " cut at " << length << ": row " << row.id;
            const auto fits = [](const std::string& value, const std::string& whole) {
                return value.empty() || value == whole;
            };
            EXPECT_TRUE(fits(row.title, same->title)) << qPrintable(name) << " cut at " << length;
            EXPECT_TRUE(fits(row.endtime, same->endtime)) << qPrintable(name) << " cut at " << length;
        }
    }

    PageOperation m_op{false};
};

TEST_F(HostilePageTest, TruncatedStoredPagesAreReadAsFarAsTheyGo)
{
    // The stored site pages (other suites keep fixtures of their own there too).
    const QStringList names = QDir(TempProgramDir::FixturesDir())
                                  .entryList({QStringLiteral("result_*"), QStringLiteral("article_*"),
                                              QStringLiteral("category_*"), QStringLiteral("time_*")},
                                             QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::string page = TempProgramDir::Fixture(name).toStdString();
        const std::vector<TResultRow> full = ReadWithEveryReader(page);
        // A result list with article links gives rows, or every shortened page would pass for
        // giving none.
        if (name.startsWith(QLatin1String("result_")) && page.find("ViewItem") != std::string::npos) {
            ASSERT_FALSE(full.empty()) << qPrintable(name);
        }
        for (std::size_t length = 0; length <= page.size(); ++length)
            ExpectPartOf(ReadWithEveryReader(page.substr(0, length)), full, name, length);
    }
}

// The checks above rely on the standard library noticing any access past a list or a text.
TEST(HostilePageBuild, StandardLibraryAccessIsChecked)
{
#ifndef _GLIBCXX_ASSERTIONS
    FAIL() << "the tests are built without _GLIBCXX_ASSERTIONS";
#endif
}

// Pages whose reading used to grow with the square of their size read correctly in one pass.
TEST_F(HostilePageTest, RepeatedLabelsReadAsOnAnOrdinaryPage)
{
    // Every "Kategorie:" label takes the last link before the end of its row.
    std::string page = "<html><head><title>t</title></head><body><table><tr><td>";
    for (int k = 0; k < 12; ++k)
        page += "<p>x</p>";
    page += "<a href=\"/category11/\">a</a><p>Kategorie:</p><p>Kategorie:</p></tr><tr><td>"
            "<p>Kategorie:</p><a href=\"/category22/\">b</a></tr><tr><td><p>Kategorie:</p></tr>";
    for (int k = 0; k < 20; ++k)
        page += "<p>y</p>";
    TUpdAuction record;
    ReadArticleHtml(m_op, record, "1", &page, &currencies, nullptr);
    // The last label's row has no link of its own: the last link before its end is the second row's.
    EXPECT_EQ(record.category1, "22");

    // "Endet" without a zone after it reads nothing; the one with a zone reads the time and title.
    std::string text = "eBay-Artikel 42 ";
    for (int k = 0; k < 50; ++k)
        text += "Endet 1 ";
    text += "Endet 12.03.05 18:30:00 MEZ) - Lampe\n" + std::string(60, ' ');
    TUpdAuction fromText;
    ReadArticleText(text, fromText);
    EXPECT_EQ(fromText.id, "42");
    EXPECT_EQ(fromText.title, "Lampe");

    EXPECT_EQ(DecodeEntities(std::string(30000, '&') + "&amp;" + std::string(3, '&')),
              std::string(30000, '&') + "&" + std::string(3, '&'));
}

TEST_F(HostilePageTest, MalformedPagesEndTheReaders)
{
    const std::string pages[] = {
        "",
        "<",
        ">",
        "Verbleibende Zeit<tr><td>",
        "Verbleibende Zeit" + std::string(40, '<') + "tr><td><a href=\"eBayISAPI.dll?ViewItem&item=",
        std::string(30, '>') + "Verbleibende Zeit<tr><tr><tr><td><td><td><td><td><td>",
        "<!--started:><font a size=4><!--><a><!-- begin description",
        Cp1252("Käufer:<a>Kategorie:</tr>Zweite Kategorie:<a href>Ort:Übersicht:Angebotsdauer: 9"),
        "<p>Kategorie:</p><a href=\"/category12/\"><p>x</p>" + std::string(20, '.') + "Kategorie:</tr>",
        Cp1252("Die unten neben den Kategoriebezeichnungen aufgeführten Nummern bezeichnen die "
               "eBay-Kategorienummer.<UL><UL><UL></UL></UL></UL></UL></UL>x (#<!--L-->"),
        "Berlin, Wien, Bern",
        "<b>Mo, Jan</b>Berlin, Wien, Bern",
        std::string(60, ' ') + Cp1252("Endet Angebotsdauer: Übersicht: Höchstbietender: Käufer:") +
            std::string(60, ' '),
        "eBay-Artikel" + std::string(60, ':') + "Endet ME)" + std::string(60, '('),
    };
    for (std::size_t k = 0; k < std::size(pages); ++k) {
        services.messages.Clear();
        EXPECT_TRUE(ReadWithEveryReader(pages[k]).empty()) << "page " << k;
        EXPECT_TRUE(Shown().empty()) << "page " << k << ": " << qPrintable(services.messages.LastText());
    }
}

} // namespace
