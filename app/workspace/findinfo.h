#pragma once

#include <QString>

// The parameters and paging state of one tab, and of one favourite.
struct TFindInfo
{
    int Total = 0;
    int Page = 1;
    int ArticleMode = 0;
    bool SearchDesc = false;
    QString Category;
    QString SearchText;
    QString Exclude;
    QString MinPrice;
    QString MaxPrice;
    int SearchType = 0;
    QString Name;
    QString Region;
    QString Seller;
    QString SellerToken;
    int PageSize = 100;
    int Kind = -4;
};
