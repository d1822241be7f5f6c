#pragma once

#include "articlequery.h"
#include "articlevalues.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class StoreDatabase;

// Section numbers with a fixed meaning. -2 and -3 are real places of articles; -1 and -4 are
// nodes of the section tree only; -5 is the save routine's "leave the section as it is".
namespace ReservedSection {
inline constexpr int MyArticles = -1; // "Meine Artikel"
inline constexpr int Watched = -2;    // "Beobachtete Artikel"
inline constexpr int MySales = -3;    // "Meine Verkäufe"
inline constexpr int Root = -4;       // "Sektionen"
inline constexpr int Keep = -5;
} // namespace ReservedSection

// One row of Articles as a list over the database reads it. Columns the statement did not select
// stay empty. Date-times are in the database form ("2005-03-12 18:30:00"; StorageTime converts),
// amounts in ten-thousandths; empty optionals and texts are values the row does not have.
struct StoredArticle
{
    qint64 id = 0;
    QString title;
    QString subtitle;
    std::optional<int> sektion;
    bool watched = false;
    bool image = false;
    bool isPrivate = false;
    bool allcurrent = false;
    std::optional<int> typeId;
    std::optional<int> currencyId;
    std::optional<qint64> curprice;
    std::optional<qint64> buynowprice;
    std::optional<qint64> startprice;
    std::optional<qint64> curbids;
    std::optional<qint64> amount;
    QString starttime;
    QString endtime;
    QString originalend;
    QString firstsave;
    QString lastsave;
    QString seller;
    QString highestbidder;
    std::optional<qint64> category1;
    std::optional<qint64> category2;
    std::optional<qint64> region;
    QString snote;

    // The row's values in the list form, for saving it again (into another section, as watched).
    ArticleValues Values() const;
};
// Lists of thousands of rows grow by moving their rows' bytes.
Q_DECLARE_TYPEINFO(StoredArticle, Q_RELOCATABLE_TYPE);

// The table Articles: every statement on it and the two routines that write articles.
// Failures return false or nullopt with the reason in LastError() (see StoreDatabase).
class ArticleTable final
{
public:
    explicit ArticleTable(StoreDatabase& db) : m_db(db) {}

    QString LastError() const;

    // The number of articles that have ended (before the clock's now) and whose data is not final:
    // the status-bar count.
    std::optional<qint64> CountExpiredIncomplete();
    // Article number -> watched, for every stored article: marks the stored hits of a search.
    std::optional<QHash<qint64, bool>> StoredMarks();
    // The stored article, or nullopt when it is not stored (LastError empty) or on failure.
    std::optional<StoredArticle> Article(qint64 id);
    // The article's note ("" when it has none), or nullopt when it is not stored or on failure.
    std::optional<QString> Note(qint64 id);
    bool SetNote(qint64 id, const QString& note);
    // Removes a stored article (the remove command in a list over the database).
    bool DeleteArticle(qint64 id);
    // The number of articles whose section is `section`, also of a section that no longer exists.
    std::optional<qint64> CountInSection(int section);

    // The rows a statement selects, in its order.
    std::optional<QList<StoredArticle>> Rows(const ArticleQuery& query);
    // The same one row at a time, for long lists (the export); `visit` returns false to stop.
    bool ForEachRow(const ArticleQuery& query, const std::function<bool(const StoredArticle&)>& visit);
    // The article numbers a statement selects, in its order (a refresh run walks them).
    std::optional<QList<qint64>> Ids(const ArticleQuery& query);
    std::optional<qint64> CountRows(const ArticleQuery& query);

    // Saves one article: updates the row with its article number or inserts a new one. `section`
    // is a section number, -2, -3, or -5 to leave the row's section as it is (a new row then has
    // none). Returns whether the row existed before; nullopt on failure, nothing written then.
    //
    // An existing row keeps firstsave and originalend; lastsave is set to firstsave. Prices lose
    // their thousands points. Empty current, buy-now and start prices, start time, amount, seller
    // and highest bidder leave the stored values; empty categories, subtitle and region clear
    // them. The private flag is only ever set here, never cleared. Note and allcurrent stay.
    std::optional<bool> StoreArticle(const ArticleValues& values, int section, bool watched);

    // Writes a refreshed record into the stored row `id`: currency, prices, bids, end and start
    // time, second category, seller, amount (by the quantity rule, see PrepareRefreshedRecord),
    // highest bidder, start price and region; sets private for a private auction and allcurrent
    // when the article has ended by the clock's now, and lastsave to the clock's now (when the row
    // was last read from the site: Klaxira's background refresh leaves an article alone until its
    // turn). Title, subtitle, picture, first category, watched and section stay. `record` receives
    // the bid text the rules gave it, so the caller can save the same record elsewhere. False on
    // failure (also when the article is not stored); nothing is written then.
    bool MergeRefreshedArticle(qint64 id, ArticleValues& record);

private:
    StoreDatabase& m_db;
};
