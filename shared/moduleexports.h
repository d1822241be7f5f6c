#pragma once

// The exported operations of the site module rules.so. The programs never link against these
// declarations: they resolve each export by name through TTestPlugIn directly before the call
// (VINDARO_RESOLVE below), so the module file can be replaced while a program runs.
//
// Texts are Windows-1252 bytes. All page operations are synchronous, run on the caller's
// user-interface thread, show the module's progress window and must not overlap.
// Ownership: "Pnt" operations fill objects the caller owns; the others return new objects the
// caller frees. Module and programs share one allocator.

#include "records.h"
#include "tables.h"

#include <string>
#include <vector>

#if defined(VINDARO_BUILDING_RULES)
#define VINDARO_EXPORT __attribute__((visibility("default")))
#else
#define VINDARO_EXPORT
#endif

extern "C" {

// Searches the site and writes one row per new hit into holder->source; holder->total receives a
// new count text (the caller frees it with FreeText). When the site rejects the search, the
// caller's variable is set to null (the holder itself is not freed: the caller keeps a copy).
// mode: 0 all words, 1 any word, 2 exact phrase. si: continuation token, "" for none.
VINDARO_EXPORT void SearchEbayPnt(TDbReturning*& holder, ICurrencyTable* currencies, const char* query,
                                  unsigned char srchdesc, const char* category0, int skip, int itf,
                                  const char* appendix, const char* minprice, const char* maxprice, int mode,
                                  const char* region, const char* si);

// Searches one seller's listings; si_out receives the continuation token ("0" when none came).
VINDARO_EXPORT void SearchEbaySellerPnt(std::string& si_out, TDbReturning*& holder, ICurrencyTable* currencies,
                                        const char* query, unsigned char srchdesc, const char* seller, int mode);

// Returns a new TReturning (free it with DisposeReturning), or null when the page was missing or
// the site rejected the search.
VINDARO_EXPORT TReturning* SearchEbay(const char* query, unsigned char srchdesc, const char* category0, int page,
                                      int itf, const char* appendix, const char* minprice, const char* maxprice,
                                      int mode);

// Reads the article page of auction->id into the caller's record. Returns 0 when the user pressed
// Cancel, else 1 (also when the article was not found: its id is then empty).
VINDARO_EXPORT int UpdEbayArticlePnt(TUpdAuction* auction, ICurrencyTable* currencies, IRegionTable* regions);

// Reads an article page into a new record the caller frees (currency "4", no region).
VINDARO_EXPORT TUpdAuction* UpdEbayArticle(const char* id);

// Reads a page the caller already holds (HTML) into the caller's record. Always returns 1.
VINDARO_EXPORT int ReadArticlePagePnt(TUpdAuction* auction, std::string& page, ICurrencyTable* currencies,
                                      IRegionTable* regions);

// Reads an article page's visible text (no tags) into the caller's record.
VINDARO_EXPORT void ReadArticlePage(std::string& page, TUpdAuction*& auction);

// Appends the addresses of the pictures an article page links to rather than shows (the large
// photos behind its thumbnails), as the page writes them, in page order. Reads no network and
// shows no window, so it may be called while another operation is in progress.
VINDARO_EXPORT void ReadArticlePictures(const std::string& page, std::vector<std::string>& pictures);
// Where the site keeps the article pictures, as a base address: 0 the pictures' host, 1 the
// thumbnails' host; null beyond. A client that keeps a page takes its pictures from these hosts and
// the article page's own only. A constant of the module: copy it, never free it.
VINDARO_EXPORT const char* GetPictureHost(unsigned index);

// Reads the category overview: urls receives the main category pages (the overview first),
// lines the category lines "number=name;parent" of the first main category.
VINDARO_EXPORT void UpdateCategories1(std::vector<std::string>& urls, std::vector<std::string>& lines);

// Adds the category lines of one further main category page.
VINDARO_EXPORT void UpdateCategories2(std::vector<std::string>& lines, const char* url);

// Reads all main category pages and writes categories.ini and Cat/<number>.cat beside the module.
VINDARO_EXPORT void UpdateCategories();

// Append the fixed region and currency rows to the caller's table (a second call appends again).
VINDARO_EXPORT void ReadRegionsPnt(IRegionTable* regions);
VINDARO_EXPORT void ReadCurrPnt(ICurrencyTable* currencies);

// Sets the computer's clock to the site's official time and reports the outcome.
VINDARO_EXPORT void SetEbayTime();

// The returned strings are constants of the module: copy them, never free them.
VINDARO_EXPORT const char* GetTheURL(unsigned index);
VINDARO_EXPORT const char* GetArticleURL(int unused);
VINDARO_EXPORT const char* GetWordfilter();
VINDARO_EXPORT const char* GetWordfilter2();
VINDARO_EXPORT const char* GetWordfilterISO();
VINDARO_EXPORT char GetDecimalSeparator();
VINDARO_EXPORT const char* GetVersion();

} // extern "C"

// Names of every export, for checks and diagnostics.
inline constexpr const char* ModuleExportNames[] = {
    "SearchEbayPnt",   "SearchEbaySellerPnt", "SearchEbay",      "UpdEbayArticlePnt", "UpdEbayArticle",
    "ReadArticlePagePnt", "ReadArticlePage",  "ReadArticlePictures", "GetPictureHost", "UpdateCategories1", "UpdateCategories2", "UpdateCategories",
    "ReadRegionsPnt",  "ReadCurrPnt",         "SetEbayTime",     "GetTheURL",         "GetArticleURL",
    "GetWordfilter",   "GetWordfilter2",      "GetWordfilterISO", "GetDecimalSeparator", "GetVersion",
};

// Resolves an export with its declared type: auto fn = VINDARO_RESOLVE(plugin, GetVersion);
#define VINDARO_RESOLVE(plugin, Name) (plugin).Resolve<decltype(::Name)>(#Name)
