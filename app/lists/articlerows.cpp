/*
 * Translates between ArticleField numbers and their column names through one table whose entries
 * follow the enum's order.
 */
#include "articlerows.h"

#include <array>

namespace {

constexpr std::array<const char*, ArticleField::Count> Names = {
    "image",   "id",       "title",  "currencyid",    "curprice", "buynowprice", "curbids", "endtime",   "starttime",
    "watched", "subtitle", "seller", "highestbidder", "amount",   "startprice",  "region",  "category1", "category2",
};

} // namespace

namespace ArticleField {

QString Name(int field)
{
    return field >= 0 && field < Count ? QString::fromLatin1(Names[static_cast<std::size_t>(field)]) : QString();
}

// Matches case-insensitively by a linear scan, so "EndTime" gives ArticleField::EndTime; an
// unknown name gives -1.
int FromName(QStringView name)
{
    for (int f = 0; f < Count; ++f) {
        if (name.compare(QLatin1String(Names[static_cast<std::size_t>(f)]), Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

} // namespace ArticleField
