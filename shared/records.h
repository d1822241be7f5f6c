#pragma once

#include "shortstring.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The auction records that pass between the site module and the programs. Both sides are built
// by the same compiler and share one allocator, so a record created on one side may be freed on
// the other. Field order, widths and value formats are part of the module contract: do not reorder.
//
// Value formats: prices are the amount as printed without thousands points and with the decimal
// comma ("1234,56"); dates are date-time texts (see datetimetext.h); `currency` holds the currency
// text of a result row, or the 1-based currency row number for an article page ("4" = euro).

class TAuction
{
public:
    TAuction() = default;
    TAuction(const TAuction&) = default;
    TAuction& operator=(const TAuction&) = default;
    virtual ~TAuction() = default;

    // The record kind, asked by name (the article page reader fills some fields only for a
    // "TNewUpdAuction").
    virtual const char* ClassName() const { return "TAuction"; }
    bool IsKind(std::string_view name) const { return name == ClassName(); }

    ShortString id;          // article number, digits only; empty = not found
    std::uint8_t image = 0;  // 1 when the listing has a picture
    ShortString title;
    ShortString currency;    // currency text (result row) or currency row number (article page)
    ShortString curprice;
    ShortString curbids;     // bid count, or the marker "Frühere Käufer..."
    std::uint8_t buynow = 0; // 1 when the result row showed a second price
    ShortString buynowprice;
    std::uint8_t buynowmark = 0; // 3 when buynowprice came from the second price of the price cell
    ShortString endtime;
    ShortString category1;
};

class TNewAuction : public TAuction
{
public:
    const char* ClassName() const override { return "TNewAuction"; }

    ShortString subtitle;
};

class TUpdAuction : public TAuction
{
public:
    const char* ClassName() const override { return "TUpdAuction"; }

    ShortString starttime;
    ShortString amount;
    ShortString seller;
    ShortString highestbidder; // member name, or "*Privatauktion*" / "*Powerauktion*"
    ShortString startprice;
};

// Declared for the programs; the module recognises it only by its class name.
class TNewUpdAuction : public TUpdAuction
{
public:
    const char* ClassName() const override { return "TNewUpdAuction"; }

    ShortString category2;
    ShortString region; // 1-based region row number; empty when not found
    ShortString subtitle;
};

class IResultTable;

// Result of SearchEbay: a list of records in page order and the hit count as printed ("1.234"),
// or null when the page printed none. Freeing a TReturning frees neither the list, nor the records,
// nor the count; DisposeReturning frees all of it.
struct TReturning
{
    std::vector<TAuction*>* items = nullptr;
    char* total = nullptr;
};

// Result holder of SearchEbayPnt: the caller creates it and sets `source`; the module writes one
// row per new hit into `source` and stores a newly allocated count text in `total`.
struct TDbReturning
{
    IResultTable* source = nullptr;
    char* total = nullptr;
};

// Marker texts of the records (Windows-1252 bytes).
namespace Markers {
inline constexpr std::string_view PrivateAuction = "*Privatauktion*";
inline constexpr std::string_view PowerAuction = "*Powerauktion*";
inline constexpr std::string_view EarlierBuyers = "Fr\xFChere K\xE4ufer...";
} // namespace Markers

// A count text handed over by the module (TReturning::total, TDbReturning::total).
char* NewText(std::string_view text);
void FreeText(char* text);

// Frees a TReturning returned by SearchEbay with its list, records and count.
void DisposeReturning(TReturning* result);
