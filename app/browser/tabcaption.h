#pragma once

#include <QString>

// The first caption of a new browser tab: the first 15 characters of its address, without a
// leading "http://".
QString InitialTabCaption(const QString& address);

// The caption of a tab for a page title: titles of up to 18 characters stay whole; an article page
// ("eBay-Artikel <number> (<end>) - <title>") or the home page shows the 15 characters after the
// site's pattern, anything else its first 15 characters, each followed by "...". The patterns are
// the module's regular expressions for an article page and the home page.
QString BrowserTabCaption(const QString& title, const QString& articlePattern, const QString& sitePattern);

// The article number in an address: after the part of the article template that precedes "%s" when
// the address starts with it, else after the last "item="; only the digits are kept.
QString ArticleNumberFromAddress(const QString& address, const QString& articleTemplate);
