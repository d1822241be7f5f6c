/*
 * Builds a whole simulated auction site from one seed: a category tree, seller and bidder names,
 * and articles with titles, prices, times and a schedule of bids or purchases, with the text
 * passed through cp1252. The constructor feeds a single Rng through buildCategories, buildMembers
 * and buildArticles in that order, so each draw depends on all the draws before it, and adding,
 * dropping or reordering a draw changes the site for the same seed. Articles refer to categories,
 * sellers and bidders by their index in the vectors, and maps from site numbers and names to those
 * indices are filled as the items are added. stateAt then works out what a page shows at a given
 * moment from an article's event list, which is kept sorted by time.
 */
#include "catalogue.h"

#include "text.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace sitesim {

// splitmix64: small, fast and the same on every platform, so a seed always gives the same site.
class Rng final
{
public:
    // The seed is used directly as the state, so equal seeds give equal sequences.
    explicit Rng(uint64_t seed) : m_state(seed) {}

    uint64_t next()
    {
        // Each call advances the state by a fixed constant, and the xor-shift and multiply steps
        // that follow mix it into the output.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int64_t range(int64_t lo, int64_t hi)
    {
        // Needs hi >= lo. The count hi - lo + 1 is taken modulo next(), so range(2, 4) adds next()
        // % 3 to 2.
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Keeps the top 53 bits and divides them by 2^53, which gives a double in [0, 1) that never
    // reaches 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Because unit() is below 1, chance(0) is never true and chance(1) is always true.
    bool chance(double p) { return unit() < p; }
    template <typename T> const T& pick(const std::vector<T>& items)
    {
        // items must not be empty, because the index is next() modulo its size.
        return items[static_cast<size_t>(next() % items.size())];
    }

private:
    uint64_t m_state;
};

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

// Runs each literal through cp1252. Callers keep the result in function-local statics, so the
// conversion happens once, on first use.
std::vector<std::string> converted(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> out;
    for (const char* text : utf8)
        out.push_back(cp1252(text));
    return out;
}

struct MainCategoryWords
{
    const char* name;
    std::vector<std::string> subcategories;
    std::vector<std::string> products;
};

// The position in this vector becomes Category::mainIndex, which buildArticles uses to pick
// product words. The main names stay as raw literals and go through cp1252 only where
// buildCategories copies them, while the subcategory and product lists are converted when the
// static is built.
const std::vector<MainCategoryWords>& mainCategoryWords()
{
    static const std::vector<MainCategoryWords> words = [] {
        std::vector<MainCategoryWords> w;
        w.push_back({"Antiquitäten & Kunst",
                     converted({"Möbel", "Porzellan & Keramik", "Gemälde", "Glas & Kristall", "Silber"}),
                     converted({"Biedermeier Kommode", "Jugendstil Vase", "Meissen Tasse mit Untertasse",
                                "Ölgemälde Landschaft", "Kristall Karaffe", "Silberbesteck 800er",
                                "Bauernschrank Eiche", "Porzellanfigur Rosenthal"})});
        w.push_back(
            {"Auto & Motorrad", converted({"Ersatzteile", "Oldtimer", "Zubehör", "Reifen & Felgen", "Motorrad-Teile"}),
             converted({"Scheinwerfer links", "Bremsscheiben & Beläge", "Ölfilter Satz", "Winterreifen 195/65 R15",
                        "Auspuff Endtopf", "Lichtmaschine 90A", "Sitzbezüge Leder", "Käfer Kotflügel"})});
        w.push_back({"Bücher", converted({"Romane", "Sachbücher", "Kinderbücher", "Antiquarische Bücher", "Comics"}),
                     converted({"Goethe Faust Erstausgabe", "Roman Sammlung 12 Bände", "Kochbuch Großmutters Küche",
                                "Atlas der Weltgeschichte", "Karl May Winnetou", "Asterix Band 1–10",
                                "Brockhaus Lexikon", "Märchenbuch Grimm"})});
        w.push_back({"Briefmarken", converted({"Deutschland", "Europa", "Übersee", "Motive", "Zubehör"}),
                     converted({"Berlin Block 1949 postfrisch", "DDR Jahrgang 1975", "Bund Dauerserie gestempelt",
                                "Schweiz Pro Juventute", "Österreich Sammlung", "Zeppelin Brief 1933",
                                "Briefmarkenalbum Leuchtturm", "Motiv Eisenbahn Konvolut"})});
        w.push_back(
            {"Computer", converted({"Notebooks", "Drucker", "Monitore", "Software", "Netzwerk"}),
             converted({"Notebook 15 Zoll", "Laserdrucker Duplex", "TFT Monitor 17 Zoll", "Grafikkarte 128MB",
                        "Arbeitsspeicher 512MB DDR", "Router WLAN 54Mbit", "Tastatur & Maus Set", "Festplatte 80GB"})});
        w.push_back({"Modellbau", converted({"Eisenbahn", "Flugzeuge", "Schiffe", "RC-Modelle", "Figuren"}),
                     converted({"Märklin Dampflok BR 01", "Fleischmann Güterwagen Spur H0", "Revell Flugzeug 1:72",
                                "Segelschiff Bausatz", "RC Auto Elektro 1:10", "Preiser Figuren", "Gleisoval mit Trafo",
                                "Faller Bahnhof"})});
        w.push_back(
            {"Musik", converted({"Schallplatten", "CDs", "Instrumente", "Noten", "Kassetten"}),
             converted({"Beatles LP Erstpressung", "Schellackplatten Konvolut", "Konzertgitarre", "Keyboard 61 Tasten",
                        "Klaviernoten Chopin", "Maxi-CD Sammlung", "Trompete Messing", "Kassetten Hörspiele"})});
        w.push_back({"Sammeln & Seltenes",
                     converted({"Münzen", "Ansichtskarten", "Blechspielzeug", "Militaria", "Reklame & Werbung"}),
                     converted({"Reichsmark Münzen", "Ansichtskarte Berlin 1910", "Blechauto Schuco",
                                "Emailleschild Reklame", "Zinnfiguren Konvolut", "Taschenmesser Solingen",
                                "Feuerzeug Sturmfeuerzeug", "Bierkrug Zinndeckel"})});
        w.push_back({"Uhren & Schmuck",
                     converted({"Armbanduhren", "Taschenuhren", "Ringe", "Ketten & Anhänger", "Ohrringe"}),
                     converted({"Armbanduhr Automatik", "Taschenuhr Silber 800", "Goldring 585", "Perlenkette",
                                "Chronograph Edelstahl", "Damenuhr vergoldet", "Ohrringe Silber 925",
                                "Kuckucksuhr Schwarzwald"})});
        w.push_back(
            {"Spielzeug", converted({"Puppen", "Teddybären", "Brettspiele", "Baukästen", "Holzspielzeug"}),
             converted({"Teddybär mit Knopf im Ohr", "Käthe Kruse Puppe", "Technik Baukasten", "Ritterburg mit Figuren",
                        "Holzeisenbahn", "Autorennbahn", "Brettspiel Klassiker", "Schaukelpferd"})});
        return w;
    }();
    return words;
}

const std::vector<std::string>& secondLevelNames()
{
    // Each subcategory takes 2 to 4 of these nine names, with no name used twice under the same
    // parent.
    static const auto names = converted({"Vor 1945", "1945–1970", "Nach 1970", "Neuheiten", "Gebraucht",
                                         "Sets & Konvolute", "Zubehör & Teile", "Raritäten", "Sonstige"});
    return names;
}

const std::vector<std::string>& thirdLevelNames()
{
    // Half of the second-level categories take 2 or 3 of these four names.
    static const auto names = converted({"Originale", "Nachbauten", "Ersatzteile", "Sonstige"});
    return names;
}

const std::vector<std::string>& titleExtras()
{
    static const auto words =
        converted({"TOP", "selten", "wie neu", "OVP", "unbespielt", "Sammlerstück", "gebraucht", "neuwertig", "RAR",
                   "Konvolut", "Rarität", "ungeöffnet", "guter Zustand", "NEU", "original"});
    return words;
}

// Parts with a ">" directly followed by a printable character.
const std::vector<std::string>& titleGreaterParts()
{
    static const auto words = converted({"Größe >40", ">100 Stück", "USB>Seriell", "Posten >50 Teile"});
    return words;
}

const std::vector<std::string>& titleCompounds()
{
    static const auto words =
        converted({"Donaudampfschifffahrtsgesellschaftskapitänsmütze", "Eisenbahnmodellbauanlagensteuerungstrafo",
                   "Oberweserdampfschifffahrtsgesellschaftsaktie"});
    return words;
}

const std::vector<std::string>& subtitles()
{
    static const auto words =
        converted({"Versand auch ins Ausland", "Top Zustand – siehe Bilder", "Privatverkauf, keine Garantie",
                   "Sofortversand nach Zahlungseingang", "Nichtraucherhaushalt", "Abholung möglich",
                   "Mit Rechnung & Originalverpackung"});
    return words;
}

const std::vector<std::string>& materials()
{
    static const auto words =
        converted({"Messing", "Eichenholz", "Porzellan", "Leder", "Blech", "Kunststoff", "Sterlingsilber", "Glas"});
    return words;
}

// The site's bid increments by price.
int64_t bidIncrement(int64_t priceCents)
{
    // The thresholds are in cents: below 50,00 the step is 0,50, below 500,00 it is 1,00, below
    // 1000,00 it is 5,00, and from there on 10,00. So 4999 gives 50 and 5000 gives 100.
    if (priceCents < 5000)
        return 50;
    if (priceCents < 50000)
        return 100;
    if (priceCents < 100000)
        return 500;
    return 1000;
}

} // namespace

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Auction:
        return "auction";
    case Kind::FixedPrice:
        return "fixedprice";
    case Kind::Both:
        return "both";
    case Kind::Power:
        return "power";
    }
    // Reached only for a value outside the four enumerators, which is then named as an auction.
    return "auction";
}

const std::vector<Currency>& Catalogue::currencies()
{
    // An article's currency field is an index into this list. buildArticles gives index 0 to 85 %
    // of the articles and indices 1 to 3 to 5 % each, and it ties 1 to 3 to the towns abroad in
    // the same order.
    static const std::vector<Currency> list = {
        {"EUR", "EUR"},
        {"CHF", "CHF"},
        {"US$", "US$"},
        // The article page reader takes the currency from the first three characters and the amount from
        // the fifth on, so the pound is written with its code there; the result list prints the sign.
        {cp1252("£"), "GBP"},
    };
    return list;
}

const std::vector<Region>& Catalogue::regions()
{
    // An article's region field is an index into this list, not the id, and the ids are not in
    // list order. Index 0 is the catch-all entry with id 0 and no towns, and buildArticles never
    // assigns it.
    static const std::vector<Region> list = [] {
        std::vector<Region> r;
        auto add = [&r](const char* name, int id, std::initializer_list<const char*> towns) {
            r.push_back({cp1252(name), id, converted(towns)});
        };
        add("Alle", 0, {});
        add("Berlin & Potsdam", 100001, {"Berlin", "Potsdam"});
        add("Bremen & Oldenburg", 100010, {"Bremen", "Oldenburg"});
        add("Dresden & Chemnitz", 100011, {"Dresden", "Chemnitz"});
        add("Düsseldorf", 100012, {"Düsseldorf", "Neuss"});
        add("Erfurt & Jena", 100013, {"Erfurt", "Jena"});
        add("Freiburg", 100014, {"Freiburg im Breisgau"});
        add("Hamburg", 100002, {"Hamburg"});
        add("Hannover", 100009, {"Hannover", "Hildesheim"});
        add("Karlsruhe & Pforzheim", 100015, {"Karlsruhe", "Pforzheim"});
        add("Kassel & Göttingen", 100016, {"Kassel", "Göttingen"});
        add("Kiel", 100017, {"Kiel"});
        add("Köln & Bonn", 100008, {"Köln", "Bonn"});
        add("Leipzig & Halle", 100007, {"Leipzig", "Halle"});
        add("Magdeburg", 100018, {"Magdeburg"});
        add("München", 100005, {"München", "Freising"});
        add("Nürnberg & Erlangen", 100020, {"Nürnberg", "Erlangen", "Fürth"});
        add("Rhein-Main", 100006, {"Frankfurt am Main", "Offenbach", "Wiesbaden"});
        add("Rhein-Neckar", 100019, {"Mannheim", "Heidelberg"});
        add("Osnabrück & Bielefeld", 100021, {"Osnabrück", "Bielefeld"});
        add("Rostock & Schwerin", 100022, {"Rostock", "Schwerin"});
        add("Saarbrücken & Trier", 100023, {"Saarbrücken", "Trier"});
        add("Ruhrgebiet", 100003, {"Essen", "Dortmund", "Bochum"});
        add("Stuttgart", 100004, {"Stuttgart", "Esslingen"});
        return r;
    }();
    return list;
}

// The order matters twice over: articles need the main categories and the member lists built
// first, and the three steps share one random sequence. A negative count builds no articles, and
// liveHours of 0 or less leaves every bid where it was drawn.
Catalogue::Catalogue(uint64_t seed, int articleCount, int64_t epoch, int liveHours) : m_epoch(epoch)
{
    Rng rng(seed);
    buildCategories(rng);
    buildMembers(rng);
    buildArticles(rng, std::max(0, articleCount));
    if (liveHours > 0)
        moveLastBidsAfterEpoch(liveHours);
}

void Catalogue::moveLastBidsAfterEpoch(int hours)
{
    // Bids spread over days leave few for the last hour: the last third of the bids on an article
    // that ends soon after the epoch move to even steps between a minute after the epoch and half
    // a minute before the end. Bidders and prices stay, so the page reads as before, only later.
    // Purchases of fixed-price offers stay where they are.
    for (Article& a : m_articles) {
        // Fixed-price offers and articles without events are skipped, and so is any article that
        // ends within two minutes of the epoch, before it, or more than the given hours after it.
        // The two-minute floor keeps the span below positive.
        if (a.kind == Kind::FixedPrice || a.events.empty() || a.end <= m_epoch + 2 * kMinute ||
            a.end > m_epoch + hours * kHour)
            continue;
        // Moves a third of the events, rounded up: 7 events move 3 (indices 4 to 6), and 1 event
        // moves 1.
        const size_t moved = (a.events.size() + 2) / 3;
        const size_t first = a.events.size() - moved;
        const int64_t from = m_epoch + kMinute;
        const int64_t span = a.end - 30 - from;
        for (size_t k = 0; k < moved; ++k) {
            // The moved events get evenly spaced targets. With the end at epoch+3600 and 3 moved,
            // from is epoch+60 and span is 3510, so the targets are epoch+937, epoch+1815 and
            // epoch+2692.
            const int64_t at = from + span * static_cast<int64_t>(k + 1) / static_cast<int64_t>(moved + 1);
            // max only ever moves an event later. The original times and the targets both rise, so
            // the events stay sorted, which stateAt relies on.
            a.events[first + k].time = std::max(a.events[first + k].time, at);
        }
    }
}

void Catalogue::buildCategories(Rng& rng)
{
    std::unordered_set<int> used;
    // Draws again until a number is new. The set covers every level, so numbers stay unique across
    // the whole tree even though the ranges for main categories and the others overlap.
    auto uniqueNumber = [&](int lo, int hi) {
        for (;;) {
            const int n = static_cast<int>(rng.range(lo, hi));
            if (used.insert(n).second)
                return n;
        }
    };
    // In 15 % of the calls a split point is set just after the first blank, when the byte after it
    // is above 33; "Porzellan & Keramik" gets 10. Failing that, names of 6 or more bytes are split
    // at half their length, and shorter names stay whole.
    auto maybeSplit = [&](Category& c) {
        if (!rng.chance(0.15))
            return;
        const size_t blank = c.name.find(' ');
        if (blank != std::string::npos && blank + 1 < c.name.size() &&
            static_cast<unsigned char>(c.name[blank + 1]) > 33)
            c.splitAt = blank + 1;
        else if (c.name.size() >= 6)
            c.splitAt = c.name.size() / 2;
    };
    auto add = [&](Category c) {
        // The new index is the size before the push. It is entered in the parent's child list and
        // in the number map before the category itself is stored.
        const int index = static_cast<int>(m_categories.size());
        if (c.parent >= 0)
            m_categories[static_cast<size_t>(c.parent)].children.push_back(index);
        m_categoryByNumber[c.number] = index;
        m_categories.push_back(std::move(c));
        return index;
    };

    // Built depth first, so the vector is in the order the category pages print.
    const auto& words = mainCategoryWords();
    for (size_t m = 0; m < words.size(); ++m) {
        Category main;
        // Main numbers come from 100 to 99999 and all other levels from 1000 to 199999.
        main.number = uniqueNumber(100, 99999);
        main.name = cp1252(words[m].name);
        main.mainIndex = static_cast<int>(m);
        const int mainIndex = add(main);
        m_mains.push_back(mainIndex);
        for (const auto& subName : words[m].subcategories) {
            Category sub;
            sub.number = uniqueNumber(1000, 199999);
            sub.name = subName;
            sub.parent = mainIndex;
            sub.depth = 1;
            sub.mainIndex = static_cast<int>(m);
            maybeSplit(sub);
            const int subIndex = add(sub);
            // A fresh copy for each subcategory; erasing each picked name keeps siblings from
            // sharing a name.
            std::vector<std::string> second = secondLevelNames();
            const int secondCount = static_cast<int>(rng.range(2, 4));
            for (int k = 0; k < secondCount; ++k) {
                const size_t pickAt = static_cast<size_t>(rng.next() % second.size());
                Category leaf;
                leaf.number = uniqueNumber(1000, 199999);
                leaf.name = second[pickAt];
                second.erase(second.begin() + static_cast<long>(pickAt));
                leaf.parent = subIndex;
                leaf.depth = 2;
                leaf.mainIndex = static_cast<int>(m);
                maybeSplit(leaf);
                const int leafIndex = add(leaf);
                // Half of the second-level categories stay leaves at depth 2; the others get a
                // third level.
                if (!rng.chance(0.5))
                    continue;
                std::vector<std::string> third = thirdLevelNames();
                const int thirdCount = static_cast<int>(rng.range(2, 3));
                for (int t = 0; t < thirdCount; ++t) {
                    const size_t at = static_cast<size_t>(rng.next() % third.size());
                    Category deepest;
                    deepest.number = uniqueNumber(1000, 199999);
                    deepest.name = third[at];
                    third.erase(third.begin() + static_cast<long>(at));
                    deepest.parent = leafIndex;
                    deepest.depth = 3;
                    deepest.mainIndex = static_cast<int>(m);
                    maybeSplit(deepest);
                    add(deepest);
                }
            }
        }
    }
}

void Catalogue::buildMembers(Rng& rng)
{
    static const std::vector<std::string> sellerHeads = {
        "antik",   "bastler",    "briefmarken", "buecherwurm", "flohmarkt", "hobby",   "kiste",
        "moebel",  "modellbahn", "muenzen",     "oldie",       "retro",     "sammler", "schatz",
        "technik", "troedel",    "uhren",       "vinyl",       "dachboden", "keller"};
    static const std::vector<std::string> sellerTails = {"-berlin", "_hamburg", "24",   "-shop",   "_de",
                                                         "1971",    "-koeln",   "_muc", "-handel", "2000"};
    static const std::vector<std::string> bidderHeads = {
        "anna", "bernd",  "claudia", "dieter", "erika", "frank", "gabi",   "heinz",  "ines", "jens",   "karin",
        "lutz", "monika", "norbert", "olaf",   "petra", "ralf",  "sabine", "thomas", "ute",  "volker", "wolfgang"};

    std::unordered_set<std::string> used;
    // 20 heads and 10 tails give 200 possible names, so 100 distinct ones can always be reached;
    // duplicates are simply drawn again. The set is shared with the bidder loop, so no bidder can
    // repeat a seller's name.
    while (m_sellers.size() < 100) {
        // One draw per statement: the order of the operands of one "+" is up to the compiler, and
        // the same seed must give the same catalogue whatever built the simulator.
        const std::string& tail = rng.pick(sellerTails);
        std::string name = rng.pick(sellerHeads) + tail;
        if (used.insert(name).second) {
            // The index is taken before the push, so it matches the name's slot in m_sellers.
            m_sellerByName[name] = static_cast<int>(m_sellers.size());
            m_sellers.push_back(name);
        }
    }
    // 300 names out of 22 × 2 × 999 combinations. Bidders get no name map here and are referred to
    // only by index.
    while (m_bidders.size() < 300) {
        const std::string number = std::to_string(rng.range(1, 999));
        const char* separator = rng.chance(0.5) ? "_" : ".";
        std::string name = rng.pick(bidderHeads) + separator + number;
        if (used.insert(name).second)
            m_bidders.push_back(name);
    }
}

void Catalogue::buildArticles(Rng& rng, int count)
{
    const auto& words = mainCategoryWords();
    std::unordered_set<uint64_t> numbers;
    m_articles.reserve(static_cast<size_t>(count));

    for (int i = 0; i < count; ++i) {
        Article a;

        // Half of the numbers lie above the signed 32-bit range, as on the real site.
        for (;;) {
            // Drawn again until the number is new, so m_articleByNumber never overwrites an entry.
            const uint64_t n = rng.chance(0.5) ? static_cast<uint64_t>(rng.range(1000000000, 2147483647))
                                               : static_cast<uint64_t>(rng.range(2147483648LL, 9999999999LL));
            if (numbers.insert(n).second) {
                a.number = n;
                break;
            }
        }

        // The shares are 42 % plain auctions, 13 % private auctions, 20 % fixed price, 15 % both,
        // and 10 % power.
        const double kindRoll = rng.unit();
        if (kindRoll < 0.42) {
            a.kind = Kind::Auction;
        } else if (kindRoll < 0.55) {
            a.kind = Kind::Auction;
            a.isPrivate = true;
        } else if (kindRoll < 0.75) {
            a.kind = Kind::FixedPrice;
        } else if (kindRoll < 0.90) {
            a.kind = Kind::Both;
        } else {
            a.kind = Kind::Power;
        }
        // Other kinds, and 60 % of the fixed-price offers, keep the default quantity.
        if (a.kind == Kind::Power)
            a.quantity = static_cast<int>(rng.range(2, 10));
        else if (a.kind == Kind::FixedPrice && rng.chance(0.4))
            a.quantity = static_cast<int>(rng.range(2, 20));

        // Category: a main category, then a walk down its tree.
        const int mainSlot = static_cast<int>(rng.range(0, static_cast<int64_t>(m_mains.size()) - 1));
        int cat = m_mains[static_cast<size_t>(mainSlot)];
        // Every subcategory has children, so the walk always passes depth 1. From depth 2 on, each
        // step stops with a 30 % chance, and otherwise the walk runs to a leaf, so category1
        // always lies at depth 2 or 3.
        while (!m_categories[static_cast<size_t>(cat)].children.empty()) {
            const auto& children = m_categories[static_cast<size_t>(cat)].children;
            cat = children[static_cast<size_t>(rng.next() % children.size())];
            if (m_categories[static_cast<size_t>(cat)].depth >= 2 && rng.chance(0.3))
                break;
        }
        a.category1 = cat;
        // In 10 % of the articles a random second category is drawn; it is kept only if it differs
        // from the first and is not a main category, and otherwise category2 keeps its default.
        if (rng.chance(0.1)) {
            const int other = static_cast<int>(rng.range(0, static_cast<int64_t>(m_categories.size()) - 1));
            if (other != cat && m_categories[static_cast<size_t>(other)].depth > 0)
                a.category2 = other;
        }

        // Title, subtitle, description.
        const auto& mainWords = words[static_cast<size_t>(m_categories[static_cast<size_t>(cat)].mainIndex)];
        // The product words belong to the main category at the root of the walk.
        std::string title = rng.pick(mainWords.products);
        if (rng.chance(0.6))
            title += " " + rng.pick(titleExtras());
        if (rng.chance(0.06))
            title += cp1252(" & Zubehör");
        if (rng.chance(0.05))
            title += " " + rng.pick(titleGreaterParts());
        if (rng.chance(0.05)) {
            // Gives a decade such as "1950–1960", starting from 1900 to 1980.
            const int64_t from = rng.range(190, 198) * 10;
            title += " " + std::to_string(from) + cp1252("–") + std::to_string(from + 10);
        }
        if (rng.chance(0.04))
            title += " " + rng.pick(titleCompounds());
        if (rng.chance(0.015)) {
            // Longer than a record slot holds.
            title += cp1252(" – Sammlung aus Nachlass");
            // Keeps appending until the title passes 300 bytes, beyond the 255 that a record slot
            // keeps.
            while (title.size() <= 300)
                title += cp1252(", vollständig, gepflegt, mit allen Papieren und Zubehör");
        }
        a.title = std::move(title);
        if (rng.chance(0.3))
            a.subtitle = rng.pick(subtitles());

        const std::string material = rng.pick(materials());
        a.description = cp1252("Angeboten wird: ") + a.title + cp1252(". Material: ") + material +
                        cp1252(". Der Zustand ist den Bildern zu entnehmen. Versand als versichertes Paket, "
                               "Kosten trägt der Käufer. Privatverkauf, keine Rücknahme.");

        // Seller, currency and place.
        // A quarter of the listings belong to three power sellers, whose lists run over several pages.
        a.seller = rng.chance(0.25) ? static_cast<int>(rng.range(0, 2))
                                    : static_cast<int>(rng.range(3, static_cast<int64_t>(m_sellers.size()) - 1));
        const double currencyRoll = rng.unit();
        // EUR for 85 % of the articles and CHF, US$ and the pound for 5 % each.
        a.currency = currencyRoll < 0.85 ? 0 : currencyRoll < 0.90 ? 1 : currencyRoll < 0.95 ? 2 : 3;
        static const std::vector<std::string> abroadTowns = {"Zürich", "New York", "London"};
        static const std::vector<std::string> abroadCountries = {"Schweiz", "USA", cp1252("Großbritannien")};
        if (a.currency == 0) {
            // Starts at 1, which skips the catch-all entry. Articles abroad keep the default
            // region.
            a.region = static_cast<int>(rng.range(1, static_cast<int64_t>(regions().size()) - 1));
            a.town = rng.pick(regions()[static_cast<size_t>(a.region)].towns);
            a.country = "Deutschland";
        } else {
            // The currency index minus one matches the town and country lists in order.
            a.town = cp1252(abroadTowns[static_cast<size_t>(a.currency - 1)]);
            a.country = abroadCountries[static_cast<size_t>(a.currency - 1)];
        }

        // Times: most listings end within ten days of the epoch, a few within the hour, some are over.
        const double endRoll = rng.unit();
        int64_t endOffset;
        // 8 % ended 2 min to 5 days ago, 5 % end within 3 min to 1 h, 15 % within 1 h to a day,
        // and the rest within 1 to 10 days minus an hour.
        if (endRoll < 0.08)
            endOffset = -rng.range(2 * kMinute, 5 * kDay);
        else if (endRoll < 0.13)
            endOffset = rng.range(3 * kMinute, kHour);
        else if (endRoll < 0.28)
            endOffset = rng.range(kHour, kDay);
        else
            endOffset = rng.range(kDay, 10 * kDay - kHour);
        a.end = m_epoch + endOffset;
        static const int durations[] = {1, 3, 5, 7, 10};
        std::vector<int> possible;
        for (int d : durations) {
            // Only durations longer than the remaining time qualify, so every listing starts
            // before the epoch. Because endOffset stays below 10 days, 10 always qualifies and
            // possible is never empty; an end 4 days off allows 5, 7 or 10.
            if (d * kDay > endOffset)
                possible.push_back(d);
        }
        a.durationDays = rng.pick(possible);
        // Whole days of local time, as the site counts them (the same wall-clock time on the first day).
        std::tm startTm = localTime(a.end);
        // mktime turns a day of the month below 1 into a date in the previous month. tm_isdst = -1
        // lets it decide daylight saving itself, so the start keeps the end's wall-clock time
        // across a clock change.
        startTm.tm_mday -= a.durationDays;
        startTm.tm_isdst = -1;
        a.start = static_cast<int64_t>(mktime(&startTm));

        // Prices (log-uniform 1 to 500 in the currency's units, rounded to halves).
        a.startPrice = std::max<int64_t>(100, static_cast<int64_t>(std::exp(rng.unit() * std::log(500.0)) * 2) * 50);
        if (a.kind == Kind::FixedPrice)
            a.buyNowPrice = a.startPrice + 500 * rng.range(0, 10);
        else if (a.kind == Kind::Both)
            a.buyNowPrice = a.startPrice * rng.range(2, 4);

        // The schedule of bids or purchases, weighted towards the end as on the real site.
        const int64_t span = std::max<int64_t>(1, a.end - a.start - 1);
        std::vector<int64_t> times;
        int eventCount = 0;
        // A fixed-price offer of more than one item gets 0 to quantity - 1 purchases, with at
        // least one once it has ended. A single item gets one purchase only when it has ended,
        // with a 60 % chance.
        if (a.kind == Kind::FixedPrice) {
            if (a.quantity > 1)
                eventCount = static_cast<int>(rng.range(0, a.quantity - 1));
            else if (endOffset < 0 && rng.chance(0.6))
                eventCount = 1;
            if (endOffset < 0 && a.quantity > 1 && eventCount == 0)
                eventCount = 1;
        } else {
            // 20 % of the auctions get no bid; the rest get 1 to 8 bids when buy-now is also
            // offered, and 1 to 35 otherwise.
            eventCount = rng.chance(0.2) ? 0 : static_cast<int>(rng.range(1, a.kind == Kind::Both ? 8 : 35));
        }
        for (int k = 0; k < eventCount; ++k)
            times.push_back(a.start + static_cast<int64_t>(std::sqrt(rng.unit()) * static_cast<double>(span)));
        // Sorting before the prices are set makes both time and price rise along the list, and
        // lets stateAt count a prefix.
        std::sort(times.begin(), times.end());
        int64_t price = a.startPrice;
        for (size_t k = 0; k < times.size(); ++k) {
            Event e;
            e.time = times[k];
            e.member = static_cast<int>(rng.range(0, static_cast<int64_t>(m_bidders.size()) - 1));
            if (a.kind == Kind::FixedPrice) {
                e.priceCents = a.buyNowPrice;
            } else {
                // The first bid stands at the start price, and each later one adds 1 to 3
                // increments of the price so far.
                if (k > 0)
                    price += bidIncrement(price) * rng.range(1, 3);
                e.priceCents = price;
            }
            if (a.kind == Kind::Power)
                e.quantity = static_cast<int>(rng.range(1, std::min(3, a.quantity)));
            a.events.push_back(e);
        }

        const double pictureRoll = rng.unit();
        // 30 % of the articles get 2, 45 % get 1, and 25 % get 0.
        a.picture = pictureRoll < 0.3 ? 2 : pictureRoll < 0.75 ? 1 : 0;

        a.foldedTitle = foldLatin1(a.title);
        a.foldedEverything = foldLatin1(a.title + " " + a.subtitle + " " + a.description);
        // The index is taken before the push, so it points at the slot the article is moved into.
        m_articleByNumber[a.number] = m_articles.size();
        m_articles.push_back(std::move(a));
    }

    m_byEnd.resize(m_articles.size());
    for (size_t i = 0; i < m_byEnd.size(); ++i)
        m_byEnd[i] = i;
    // Article indices ordered by end time; stable_sort keeps articles with equal ends in catalogue
    // order.
    std::stable_sort(m_byEnd.begin(), m_byEnd.end(),
                     [this](size_t x, size_t y) { return m_articles[x].end < m_articles[y].end; });
}

const Article* Catalogue::findArticle(uint64_t number) const
{
    const auto it = m_articleByNumber.find(number);
    // Returns null for an unknown number.
    return it == m_articleByNumber.end() ? nullptr : &m_articles[it->second];
}

int Catalogue::categoryIndex(int number) const
{
    const auto it = m_categoryByNumber.find(number);
    // Returns -1 for a number that no category has.
    return it == m_categoryByNumber.end() ? -1 : it->second;
}

bool Catalogue::inSubtree(int index, int rootIndex) const
{
    // Walks the parent links upward until the index is negative; a category counts as part of its
    // own subtree.
    while (index >= 0) {
        if (index == rootIndex)
            return true;
        index = m_categories[static_cast<size_t>(index)].parent;
    }
    return false;
}

int Catalogue::sellerIndex(const std::string& foldedName) const
{
    // The name must match exactly: nothing is folded here, so the caller passes the name in the
    // form it was stored.
    const auto it = m_sellerByName.find(foldedName);
    return it == m_sellerByName.end() ? -1 : it->second;
}

int Catalogue::feedbackScore(const std::string& name) const
{
    // A stable score from the name, so that every page shows the same number for a member.
    uint64_t h = 1469598103934665603ull;
    // Each byte is xored into the hash and then multiplied, in 64 bits, so the result depends only
    // on the bytes and not on the platform; modulo 2500 gives 0 to 2499.
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<int>(h % 2500);
}

ArticleState Catalogue::stateAt(const Article& article, int64_t now)
{
    ArticleState s;
    // An article counts as ended from its end second on.
    s.ended = now >= article.end;
    const int64_t until = std::min(now, article.end);
    // Counts the prefix of events up to the earlier of now and the end; with events at 10, 20 and
    // 30 and now at 25, two count.
    while (s.events < article.events.size() && article.events[s.events].time <= until)
        ++s.events;
    s.secondsLeft = s.ended ? 0 : article.end - now;
    // A fixed-price offer always shows its buy-now price; an auction shows the last counted bid,
    // or the start price when nothing counts yet.
    if (article.kind == Kind::FixedPrice)
        s.priceCents = article.buyNowPrice;
    else
        s.priceCents = s.events > 0 ? article.events[s.events - 1].priceCents : article.startPrice;
    // With no counted event, lastMember keeps its default.
    if (s.events > 0)
        s.lastMember = article.events[s.events - 1].member;
    return s;
}

} // namespace sitesim
