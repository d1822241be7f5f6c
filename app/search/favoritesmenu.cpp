#include "favoritesmenu.h"

#include "favoritelist.h"

#include <QAction>
#include <QMenu>

void BuildFavoritesMenu(QMenu& menu, const FavoriteList& favorites, const std::function<void(int)>& choose,
                        const QString& hint)
{
    constexpr int Fixed = 3;
    const QList<QAction*> items = menu.actions();
    for (qsizetype i = Fixed; i < items.size(); ++i) {
        menu.removeAction(items[i]);
        // Items made here belong to the menu; the fixed commands are owned elsewhere.
        if (items[i]->parent() == &menu)
            items[i]->deleteLater();
    }
    if (items.size() >= Fixed && items[Fixed - 1]->isSeparator())
        items[Fixed - 1]->setVisible(!favorites.IsEmpty());
    for (int position = 0; position < favorites.Count(); ++position) {
        // A name with "&" is shown as written, not as an access key.
        auto* item = new QAction(QString(favorites.At(position).Name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                 &menu);
        item->setData(position);
        item->setStatusTip(hint);
        QObject::connect(item, &QAction::triggered, &menu, [choose, position] { choose(position); });
        menu.addAction(item);
    }
}
