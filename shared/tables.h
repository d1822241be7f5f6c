#pragma once

#include <string>
#include <string_view>

// Tables the programs own and hand into the site module. Texts are Windows-1252 bytes; row
// numbers are 1-based, because records carry a currency or region as its row position.

// One hit of a result page as the module writes it into the caller's result table.
struct TResultRow
{
    bool image = false;
    std::string id;
    std::string title;
    int currencyid = 4;
    std::string curprice;
    std::string buynowprice;
    std::string curbids;
    std::string endtime;
    std::string starttime; // always empty from a result page
    int watched = 0;       // set by the main program after the search
    std::string category1;
    std::string subtitle;
};

class IResultTable
{
public:
    virtual ~IResultTable() = default;
    virtual bool ContainsId(std::string_view id) const = 0;
    virtual void AppendRow(const TResultRow& row) = 0;
};

// Columns: name, ebayid, shortcut.
class ICurrencyTable
{
public:
    virtual ~ICurrencyTable() = default;
    virtual int RowCount() const = 0;
    virtual std::string Shortcut(int row) const = 0;
    virtual void AppendCurrency(std::string_view name, int ebayid, std::string_view shortcut) = 0;
};

// Columns: region, ebayid.
class IRegionTable
{
public:
    virtual ~IRegionTable() = default;
    virtual int RowCount() const = 0;
    virtual std::string Region(int row) const = 0;
    virtual void AppendRegion(std::string_view region, int ebayid) = 0;
};
