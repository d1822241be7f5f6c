#pragma once

// The simulated site's content: a category tree, sellers, bidders and articles, generated
// deterministically from a seed. Texts are Windows-1252 bytes. Times are Unix seconds; the schedule of
// bids and purchases is fixed at generation, so what a page shows is a function of the clock alone.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sitesim {

enum class Kind
{
    Auction,
    FixedPrice,
    Both,
    Power
};

const char* kindName(Kind kind);

struct Currency
{
    std::string listText; // as printed in a result row ("EUR", "CHF", "US$", byte 163)
    std::string pageCode; // as printed before an amount on an article page
};

struct Region
{
    std::string name; // as in the site's region list
    int ebayId = 0;
    std::vector<std::string> towns;
};

struct Category
{
    int number = 0;
    std::string name;
    int parent = -1; // index, -1 for a main category
    int depth = 0;   // 0 for a main category
    int mainIndex = 0;
    std::vector<int> children;
    size_t splitAt = 0; // when not 0, the category pages print the name in two runs split here
};

// A bid (auctions) or a purchase (fixed-price offers).
struct Event
{
    int64_t time = 0;
    int64_t priceCents = 0; // the current price after a bid; the unit price of a purchase
    int member = 0;         // index into the bidders
    int quantity = 1;
};

struct Article
{
    uint64_t number = 0;
    Kind kind = Kind::Auction;
    bool isPrivate = false;
    int quantity = 1;
    std::string title;
    std::string subtitle;
    std::string description;
    std::string foldedTitle;      // lower-cased title, for the search
    std::string foldedEverything; // lower-cased title, subtitle and description
    int category1 = -1;           // index into the categories
    int category2 = -1;
    int seller = 0;
    int currency = 0;    // index into currencies()
    int region = -1;     // index into regions(), -1 for a place abroad
    std::string town;    // the place line of the article page
    std::string country; // the country in the location line
    int64_t start = 0;
    int64_t end = 0;
    int durationDays = 0;
    int64_t startPrice = 0;
    int64_t buyNowPrice = 0; // fixed price of FixedPrice, buy-now price of Both
    std::vector<Event> events;
    int picture = 0; // 0 none, 1 picture icon, 2 gallery thumbnail
};

// What an article looks like at one moment.
struct ArticleState
{
    bool ended = false;
    size_t events = 0;       // bids or purchases made so far
    int64_t priceCents = 0;  // current bid, start price without bids, fixed price for offers
    int lastMember = -1;     // highest bidder or last buyer, -1 when none
    int64_t secondsLeft = 0; // 0 once ended
};

class Rng;

class Catalogue final
{
public:
    // liveHours > 0: the live mode (SimOptions::liveHours).
    Catalogue(uint64_t seed, int articleCount, int64_t epoch, int liveHours = 0);

    static const std::vector<Currency>& currencies();
    static const std::vector<Region>& regions(); // in the site's order; entry 0 is "Alle"

    const std::vector<Article>& articles() const { return m_articles; }
    const Article* findArticle(uint64_t number) const;
    // Article indices in order of their end time (the order of the site's result lists).
    const std::vector<size_t>& byEndTime() const { return m_byEnd; }

    const std::vector<Category>& categories() const { return m_categories; }
    const std::vector<int>& mainCategories() const { return m_mains; }
    int categoryIndex(int number) const; // -1 when unknown
    bool inSubtree(int index, int rootIndex) const;

    const std::vector<std::string>& sellers() const { return m_sellers; }
    const std::vector<std::string>& bidders() const { return m_bidders; }
    int sellerIndex(const std::string& foldedName) const; // -1 when unknown
    int feedbackScore(const std::string& name) const;

    int64_t epoch() const { return m_epoch; }

    static ArticleState stateAt(const Article& article, int64_t now);

private:
    void buildCategories(Rng& rng);
    void buildMembers(Rng& rng);
    void buildArticles(Rng& rng, int count);
    void moveLastBidsAfterEpoch(int hours);

    int64_t m_epoch;
    std::vector<Category> m_categories;
    std::vector<int> m_mains;
    std::unordered_map<int, int> m_categoryByNumber;
    std::vector<std::string> m_sellers;
    std::vector<std::string> m_bidders;
    std::unordered_map<std::string, int> m_sellerByName;
    std::vector<Article> m_articles;
    std::unordered_map<uint64_t, size_t> m_articleByNumber;
    std::vector<size_t> m_byEnd;
};

} // namespace sitesim
