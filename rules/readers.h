#pragma once

// The page work behind the exported operations. Each reader runs inside a PageOperation and
// leaves the running flag cleared when it ends.

#include "modulestate.h"
#include "records.h"
#include "tables.h"

#include <string>
#include <string_view>
#include <vector>

class PageOperation;

// Search request: turns the search parameters into the request address. The query of `params` is
// replaced by its transformed form (mode wrapping and appendix), as the site expects it.
std::string BuildSearchURL(SearchParams& params);

// Result page of the fetched search, written into the caller's table (SearchEbayPnt). Sets the
// caller's holder variable to null when the site rejected the search.
void ReadResultPageInto(PageOperation& op, TDbReturning*& holder, ICurrencyTable* currencies);

// Result page of the fetched search, collected as records (SearchEbay). Returns false when the page
// was missing or the site rejected the search (the caller then discards `result`).
bool ReadResultPageList(PageOperation& op, TReturning& result);

// Article page: fetched for the record's id (or `number` when the id is empty) unless `page` is
// given, then read into `record`. Tables may be null.
void ReadArticleHtml(PageOperation& op, TUpdAuction& record, const std::string& number, const std::string* page,
                     ICurrencyTable* currencies, IRegionTable* regions);

// The addresses of pictures an article page links to (as written, possibly relative), in page order.
void ReadPictureLinks(std::string_view page, std::vector<std::string>& pictures);

// An article page's visible text, read word by word.
void ReadArticleText(std::string_view page, TUpdAuction& record);

// Category catalogue.
void ReadFirstCategoryPage(PageOperation& op, std::vector<std::string>& urls, std::vector<std::string>& lines);
void ReadCategoryPage(PageOperation& op, std::vector<std::string>& lines, const std::string& url);
void RunCategoryUpdate(PageOperation& op);

// Site time.
void SyncSiteTime(PageOperation& op);
