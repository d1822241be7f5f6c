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

namespace {

using namespace readertest;

class HostilePageTest : public ReaderTest
{
protected:
    // Runs every reader of the module over one page.
    void ReadWithEveryReader(const std::string& page)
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
        for (std::size_t length = 0; length <= page.size(); ++length)
            ReadWithEveryReader(page.substr(0, length));
    }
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
    for (const std::string& page : pages)
        ReadWithEveryReader(page);
}

} // namespace
