/*
 * Keeps the currency, region and result tables in plain vectors, in the order rows are appended,
 * and writes nothing anywhere else. Currency and region rows are read by a 1-based row number, and
 * a number outside 1..RowCount gives an empty string. The result table adds a set of ids, so
 * ContainsId needs no scan of its rows.
 */
#pragma once

#include "tables.h"

#include <string>
#include <unordered_set>
#include <vector>

// Plain in-memory implementations of the module's tables, for the alarm program and the tests.

class CurrencyMemTable final : public ICurrencyTable
{
public:
    struct Row
    {
        std::string name;
        int ebayid = 0;
        std::string shortcut;
    };

    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    // Row 1 is m_rows[0]; row 0 or RowCount()+1 returns an empty string.
    std::string Shortcut(int row) const override { return valid(row) ? m_rows[row - 1].shortcut : std::string(); }
    void AppendCurrency(std::string_view name, int ebayid, std::string_view shortcut) override
    {
        m_rows.push_back({std::string(name), ebayid, std::string(shortcut)});
    }

    const std::vector<Row>& Rows() const { return m_rows; }
    void Clear() { m_rows.clear(); }

private:
    bool valid(int row) const { return row >= 1 && row <= RowCount(); }
    std::vector<Row> m_rows;
};

class RegionMemTable final : public IRegionTable
{
public:
    struct Row
    {
        std::string region;
        int ebayid = 0;
    };

    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string Region(int row) const override { return valid(row) ? m_rows[row - 1].region : std::string(); }
    void AppendRegion(std::string_view region, int ebayid) override
    {
        m_rows.push_back({std::string(region), ebayid});
    }

    const std::vector<Row>& Rows() const { return m_rows; }
    void Clear() { m_rows.clear(); }

private:
    bool valid(int row) const { return row >= 1 && row <= RowCount(); }
    std::vector<Row> m_rows;
};

class ResultMemTable final : public IResultTable
{
public:
    bool ContainsId(std::string_view id) const override { return m_ids.count(std::string(id)) > 0; }
    // A row whose id is already present is still appended; the set then keeps that id once.
    void AppendRow(const TResultRow& row) override
    {
        m_rows.push_back(row);
        m_ids.insert(row.id);
    }

    const std::vector<TResultRow>& Rows() const { return m_rows; }
    // Rows and ids are cleared together, so ContainsId keeps agreeing with Rows.
    void Clear()
    {
        m_rows.clear();
        m_ids.clear();
    }

private:
    std::vector<TResultRow> m_rows;
    std::unordered_set<std::string> m_ids;
};
