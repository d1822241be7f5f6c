#pragma once

// Writes the site's pages in the layout the module's readers expect. Every page is Windows-1252.

#include "catalogue.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sitesim {

struct ResultListPage
{
    std::vector<size_t> hits; // all hits, in list order
    size_t skip = 0;
    size_t pageSize = 100;
    std::string query;      // decoded search words, for the search box
    std::string pagingLink; // relative address of this list without "&skip=" (for the page links)
};

class Pages final
{
public:
    // base: "http://127.0.0.1:PORT", the address of every host of the site.
    Pages(const Catalogue& catalogue, std::string base);

    const std::string& base() const { return m_base; }

    std::string home() const;
    std::string resultList(const ResultListPage& page, int64_t now) const;
    std::string rejectedSearch(std::string_view query) const;
    std::string article(const Article& article, int64_t now) const;
    std::string invalidArticle(std::string_view number) const;
    // The category page of one main category; the overview page is the first main category's page
    // with the links to all the others.
    std::string categoryPage(size_t mainSlot, bool overview) const;
    // withTimeLine false: the page as it is, but the cell of the time holds only its zone caption.
    std::string timePage(int64_t shownTime, bool withTimeLine = true) const;
    std::string login() const;
    std::string loginWelcome(std::string_view user) const;
    std::string bidHistory(const Article& article, int64_t now) const;
    std::string highBidders(const Article& article, int64_t now) const;
    std::string feedback(std::string_view member) const;
    std::string watch(const Article& article) const;
    // signature: base64 for the META mxSignature; empty leaves the META out.
    std::string updateInfo(std::string_view version, std::string_view signature = {},
                           std::string_view clientName = "rules.so") const;
    std::string errorPage(int status) const;

    // Link of an article in result lists.
    std::string articleLink(const Article& article) const;
    // Link of a category's article list (the address carries "category<number>/").
    std::string categoryListLink(int categoryIndex) const;
    // Address of a main category's page (relative; "/pool..." as the category reader expects).
    std::string mainCategoryPath(size_t mainSlot) const;

    // Inserts filler before the end of the body until the page has at least the given size.
    static void padTo(std::string& page, size_t size);

private:
    void head(std::string& out, std::string_view title) const;
    void navigation(std::string& out) const;
    void foot(std::string& out) const;
    void resultRow(std::string& out, const Article& article, int64_t now) const;
    void categoryPath(std::string& out, int categoryIndex) const;
    void categoryList(std::string& out, int categoryIndex) const;
    void memberLink(std::string& out, const std::string& member) const;

    const Catalogue& m_catalogue;
    std::string m_base;
};

} // namespace sitesim
