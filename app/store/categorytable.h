#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class StoreDatabase;

// One row of the site's category catalogue.
struct CategoryRow
{
    qint64 id = 0;
    QString name;
    qint64 ppid = 0; // the parent category; 0 for a top-level category
    qint64 mpid = 0; // the top-level category whose list the row came from; -1 dropped by the site
};

// The table Categories. Only the category update writes it. Failures return false or nullopt with
// the reason in LastError() (see StoreDatabase).
class CategoryTable final
{
public:
    // The mpid of a category the site no longer offers.
    static constexpr qint64 Dropped = -1;

    explicit CategoryTable(StoreDatabase& db) : m_db(db) {}

    QString LastError() const;

    // The top-level categories (ppid 0).
    std::optional<QList<CategoryRow>> TopLevel();
    // One category, or nullopt when there is none (LastError empty) or on failure.
    std::optional<CategoryRow> Category(qint64 id);
    // The categories of one top-level category's list, parents' numbers ascending (the search
    // dialog's category chooser).
    std::optional<QList<CategoryRow>> CategoriesOf(qint64 mpid);

    // --- the category update ---
    // The rows stored for one top-level category, as SELECT * gives them.
    std::optional<QList<CategoryRow>> RowsOf(qint64 mpid);
    // Every stored category number, ascending.
    std::optional<QList<qint64>> Ids();
    bool SetMpid(qint64 id, qint64 mpid);
    bool Update(qint64 id, const QString& name, qint64 ppid, qint64 mpid);
    bool Insert(qint64 id, const QString& name, qint64 ppid, qint64 mpid);
    // Removes every top-level row; the update writes each anew with its list.
    bool DeleteTopLevel();

    // --- telling the user about numbers without a path, once per run ---
    // Whether the catalogue holds no category at all (a new installation before its first update).
    std::optional<bool> Empty();
    // True the first time a number is asked about in this run.
    bool FirstMissing(const QString& number) { return !std::exchange(m_toldMissing[number], true); }
    // True the first time the empty catalogue is asked about in this run.
    bool FirstNotLoaded() { return !std::exchange(m_toldNotLoaded, true); }
    // Where the empty catalogue is told (the main window's status line); unset, nothing is told.
    void SetNotLoadedNotice(std::function<void(const QString&)> notice) { m_notLoadedNotice = std::move(notice); }
    void TellNotLoaded(const QString& text) const
    {
        if (m_notLoadedNotice)
            m_notLoadedNotice(text);
    }

private:
    std::optional<QList<CategoryRow>> rows(const QString& sql, const QVariantList& values);

    StoreDatabase& m_db;
    QHash<QString, bool> m_toldMissing;
    bool m_toldNotLoaded = false;
    std::function<void(const QString&)> m_notLoadedNotice;
};
