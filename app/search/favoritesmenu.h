#pragma once

#include <QString>
#include <functional>

class FavoriteList;
class QMenu;

// Rebuilds the favourite items of a menu whose first three items are fixed (two commands and a
// separator): every later item is removed, the separator shows exactly when favourites exist, and
// one item per favourite is appended in list order, with its name as caption, its position as data,
// the hint, and `choose` called with the position when it is chosen.
void BuildFavoritesMenu(QMenu& menu, const FavoriteList& favorites, const std::function<void(int)>& choose,
                        const QString& hint);
