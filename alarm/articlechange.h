#pragma once

#include <QList>
#include <QString>
#include <optional>

class ReferenceData;
struct StoredArticle;

// What changed on a watched article between two readings of its row, in the words Klaxira tells
// the user.
struct ArticleChange
{
    enum class Kind
    {
        NewBid,      // "Neues Gebot: Taschenuhr Silber – jetzt 14,00 EUR (4 Gebote)"
        NewPurchase, // a fixed-price offer sold more items: "Neuer Kauf: Kerzenständer – jetzt 3 verkauft"
        Sold,        // "Beendet: Wanduhr Eiche – verkauft für 31,00 EUR"
        Unsold,      // "Beendet ohne Verkauf: Wanduhr Eiche"
    };
    qint64 id = 0;
    Kind kind = Kind::NewBid;
    QString text;
};

namespace ArticleChanges {

// The change between the row before a reading of the article's page and after it; nullopt when
// nothing changed that the user is told of. An article whose data became final has ended: sold
// when it has bids or a buyer. A running article tells of bids (purchases for a fixed-price offer)
// that came in.
std::optional<ArticleChange> Between(const StoredArticle& before, const StoredArticle& after,
                                     const ReferenceData& reference);

// One notification for the changes of one round: a single change is the notification's summary;
// several give their count as the summary and their lines (the first five) as the body.
struct Notice
{
    QString summary;
    QString body;
};
Notice NoticeOf(const QList<ArticleChange>& changes);
inline constexpr int NoticeLines = 5;

} // namespace ArticleChanges
