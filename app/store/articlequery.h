#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <array>
#include <optional>

// The criteria of a search in the stored articles, as the search dialog's database page gives them.
// Every criterion left empty or unchecked adds nothing.
struct ArticleSearch
{
    enum class EndRelation
    {
        None,   // end date not checked
        On,     // "am": on that day (or at that moment, with a time)
        Before, // "vor": before the start of that day (or before that moment)
        After,  // "nach": after the end of that day (or after that moment)
    };

    QString text;        // found in title or subtitle, or in the note; matched literally, any case
    bool inNote = false; // search the note instead of title and subtitle
    QString category;    // category number, first or second category; empty for all
    QString minPrice;    // bounds of the current price as typed ("20,5"); empty for none
    QString maxPrice;
    QString seller;                                    // the seller's exact name, any case
    int regionIndex = 0;                               // position in the region list (0 "Alle" or below: all regions)
    std::array<bool, 4> kinds{true, true, true, true}; // Auktionen, Sofort-Kaufen, Beides, Powerauktionen
    bool sectionOnly = false;
    int section = 0; // with sectionOnly: a section, -2 the watched articles of every section; 0 all
    bool withImage = false;
    bool onlyPrivate = false;
    EndRelation endRelation = EndRelation::None;
    QDate endDate;
    std::optional<QTime> endTime;
};

// A statement that reads articles: the stored-article views, the database search, the refresh
// runs, the statistics, the export and the alarm program's watch list. It holds the statement's
// text and values apart, so that no value is ever pasted into SQL; "now" is bound from the clock
// service each time the statement runs. The sort order of a view can be changed, to known columns
// only.
class ArticleQuery final
{
public:
    // A section tab by end time: the watched articles of every section for -2, else the articles
    // whose section is `section` (also -3).
    static ArticleQuery SectionView(int section);
    // The database search, by end time. nullopt with `error` set when a criterion cannot be read
    // (a price or category that is not a number, no kind checked).
    static std::optional<ArticleQuery> DatabaseSearch(const ArticleSearch& search, QString* error = nullptr);
    // Every article of a section (the watched articles of every section for -2): the section's
    // refresh and statistics.
    static ArticleQuery SectionArticles(int section);
    // The same rows with only the columns the statistics count (a section of thousands of articles
    // is read on every change of the statistics view's choices).
    static ArticleQuery SectionStatistics(int section);
    // The articles that have ended but whose data is not final, of every section or of one.
    static ArticleQuery IncompleteArticles();
    static ArticleQuery IncompleteArticles(int section);
    // Every stored article (the export).
    static ArticleQuery AllArticles();
    // The alarm program: the watched articles that have not ended yet, by end time.
    static ArticleQuery WatchedNotEnded();
    // The alarm program's background refresh: the watched articles whose data is not final yet
    // (running, or ended and not read since), by end time, with the columns that choose when their
    // page is read again and tell what changed.
    static ArticleQuery WatchedToRefresh();

    // Replaces the sort order by the grid's order text: column names separated by commas, each
    // optionally followed by DESC (or ASC). An empty text, or just "DESC", removes the order.
    // Unknown columns or other words leave the order unchanged and give false.
    bool SetOrder(QStringView orderText);
    QString OrderText() const;

    QString Sql() const;
    // The values to bind, in order; `now` is the current time in the database form.
    QVariantList Values(const QString& now) const;

private:
    struct Value
    {
        QVariant value;
        bool isNow = false;
    };
    struct OrderKey
    {
        QString column;
        bool descending = false;
    };

    ArticleQuery(QString select, QStringList conditions, QList<Value> values, QList<OrderKey> order);

    QString m_select;
    QStringList m_conditions; // joined by AND
    QList<Value> m_values;
    QList<OrderKey> m_order;
};
