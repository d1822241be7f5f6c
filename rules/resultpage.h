#pragma once

// The result list reader in pieces, so that the tests and the benchmark can reach the parts that
// do not need a fetch: the page text reader and the row routines.

#include "records.h"
#include "tables.h"

#include <string>
#include <string_view>

class PageOperation;

// Reads a result page's text into the caller's table, as after a fetch (SearchEbayPnt). Sets the
// caller's holder variable to null when the site rejected the search.
void ReadResultTextInto(PageOperation& op, std::string_view page, TDbReturning*& holder,
                        const ICurrencyTable* currencies);

// Reads a result page's text into a list of records (SearchEbay). False when the site rejected the
// search; the caller then discards `result`.
bool ReadResultTextList(PageOperation& op, std::string_view page, TReturning& result);

// What a picture-column icon says, from an attribute's text as written.
enum class IconKind
{
    Other,
    Picture,
    NoPicture,
    BuyNow,
    EndMarker,
};
IconKind ClassifyIcon(std::string_view attribute);

// The article number and category of a result row's article link.
void ParseLink(std::string_view link, TAuction& record);

// The end of a listing from its remaining time ("3T 04Std 12Min"), counted from the host clock's
// current time; empty for an empty text.
std::string EndFromRemaining(std::string_view remaining);
