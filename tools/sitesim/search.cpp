/*
 * Turns a decoded search query into word lists and checks articles against them. parseSearchWords
 * splits the folded query, and SearchWords::matches tests folded article text.
 * SearchFilter::matches applies the other limits of a search before the words. runSearch runs the
 * filter over every article still running at the given time.
 */
#include "search.h"

#include "text.h"

namespace sitesim {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Commas and blanks both separate items, and runs of them give no empty items: "a,, b" gives {"a",
// "b"}.
std::vector<std::string> splitItems(std::string_view text)
{
    std::vector<std::string> items;
    std::string current;
    for (char c : text) {
        if (c == ',' || isBlank(c)) {
            if (!current.empty())
                items.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        items.push_back(std::move(current));
    return items;
}

// One word shorter than two characters or equal to "ebay" sets rejected for the whole query, but
// the word is still added to its list.
bool refusedWord(const std::string& foldedWord)
{
    return foldedWord.size() < 2 || foldedWord == "ebay";
}

bool contains(std::string_view text, const std::string& part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

// Plain words must all occur. A "-" before a word, group or phrase moves it to excluded. "(a,b)"
// is a group where one item suffices, and quoted text becomes one phrase with its words joined by
// single spaces. Example: bike -(red,blue) "old  car" gives all {bike}, excluded {red, blue} and
// phrases {old car}.
SearchWords parseSearchWords(std::string_view decodedQuery)
{
    SearchWords words;
    const std::string text = foldLatin1(decodedQuery);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        bool negate = false;
        if (text[i] == '-') {
            negate = true;
            ++i;
            if (i >= n || isBlank(text[i]))
                continue; // a lone "-" excludes nothing
        }
        if (text[i] == '(' || text[i] == '"') {
            const char close = text[i] == '(' ? ')' : '"';
            const size_t end = text.find(close, i + 1);
            // An unclosed bracket or quote runs to the end of the query.
            const size_t stop = end == std::string::npos ? n : end;
            const std::string_view inner = std::string_view(text).substr(i + 1, stop - i - 1);
            i = stop == n ? n : stop + 1;
            if (close == ')') {
                std::vector<std::string> items = splitItems(inner);
                if (items.empty())
                    continue;
                for (const auto& item : items)
                    words.rejected = words.rejected || refusedWord(item);
                // A negated group excludes every one of its items, not just one.
                if (negate)
                    words.excluded.insert(words.excluded.end(), items.begin(), items.end());
                else
                    words.anyOf.push_back(std::move(items));
            } else {
                const std::vector<std::string> parts = splitItems(inner);
                if (parts.empty())
                    continue;
                std::string phrase;
                for (const auto& part : parts) {
                    words.rejected = words.rejected || refusedWord(part);
                    phrase += (phrase.empty() ? "" : " ") + part;
                }
                (negate ? words.excluded : words.phrases).push_back(std::move(phrase));
            }
            continue;
        }
        // A plain word runs to the next blank, so brackets or quotes inside it stay part of the
        // word.
        size_t end = i;
        while (end < n && !isBlank(text[end]))
            ++end;
        std::string word = text.substr(i, end - i);
        i = end;
        words.rejected = words.rejected || refusedWord(word);
        (negate ? words.excluded : words.all).push_back(std::move(word));
    }
    return words;
}

bool SearchWords::matches(std::string_view foldedText) const
{
    // Matching is by substring in already folded text, so "car" also matches "cards"; empty lists
    // impose nothing, so a query without words matches any text.
    for (const auto& word : all) {
        if (!contains(foldedText, word))
            return false;
    }
    for (const auto& phrase : phrases) {
        if (!contains(foldedText, phrase))
            return false;
    }
    for (const auto& group : anyOf) {
        bool found = false;
        for (const auto& item : group)
            found = found || contains(foldedText, item);
        if (!found)
            return false;
    }
    for (const auto& word : excluded) {
        if (contains(foldedText, word))
            return false;
    }
    return true;
}

bool SearchFilter::matches(const Catalogue& catalogue, const Article& article, int64_t now) const
{
    if (noMatch)
        return false;
    // articleKinds 1 drops Kind::FixedPrice articles; 2 keeps only Kind::FixedPrice and
    // Kind::Both.
    if (articleKinds == 1 && article.kind == Kind::FixedPrice)
        return false;
    if (articleKinds == 2 && article.kind != Kind::FixedPrice && article.kind != Kind::Both)
        return false;
    // An article passes the category limit through either of its two categories; a category2 below
    // 0 is ignored.
    if (category >= 0 && !catalogue.inSubtree(article.category1, category) &&
        !(article.category2 >= 0 && catalogue.inSubtree(article.category2, category)))
        return false;
    if (regionId != 0) {
        if (article.region < 0 || Catalogue::regions()[static_cast<size_t>(article.region)].ebayId != regionId)
            return false;
    }
    if (!sellers.empty()) {
        bool found = false;
        for (int s : sellers)
            found = found || s == article.seller;
        if (!found)
            return false;
    }
    // A negative bound is unset; bounds are inclusive and compared in cents with the price at now,
    // which is computed only when a bound is set.
    if (minPrice >= 0 || maxPrice >= 0) {
        const int64_t price = Catalogue::stateAt(article, now).priceCents;
        if ((minPrice >= 0 && price < minPrice) || (maxPrice >= 0 && price > maxPrice))
            return false;
    }
    return words.matches(inDescription ? article.foldedEverything : article.foldedTitle);
}

std::vector<size_t> runSearch(const Catalogue& catalogue, const SearchFilter& filter, int64_t now)
{
    std::vector<size_t> hits;
    const auto& articles = catalogue.articles();
    // Hits keep the order of byEndTime, which becomes the result list order; articles already
    // ended at now are never listed.
    for (size_t index : catalogue.byEndTime()) {
        const Article& article = articles[index];
        if (article.end <= now)
            continue;
        if (filter.matches(catalogue, article, now))
            hits.push_back(index);
    }
    return hits;
}

} // namespace sitesim
