#pragma once

#include <string>

class ICurrencyTable;
class IRegionTable;

// The site's fixed knowledge: regions, currencies, addresses, word lists.
void AppendRegions(IRegionTable& regions);
void AppendCurrencies(ICurrencyTable& currencies);
const char* TheURL(unsigned index);
const char* ArticleURLTemplate();
const char* OffensiveWords();
