/*
 * Returns the current style's standard icon from a cache, so each picture is asked of the style
 * once per style; a changed or destroyed style (the QPointer then reads null) clears the whole
 * cache.
 */
#include "standardicons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

QIcon CachedStandardIcon(QStyle::StandardPixmap which)
{
    // Only the user-interface thread asks, so plain statics do.
    static QPointer<QStyle> cachedFor;
    static QHash<int, QIcon> icons;
    QStyle* style = QApplication::style();
    if (cachedFor != style) {
        icons.clear();
        cachedFor = style;
    }
    auto found = icons.constFind(static_cast<int>(which));
    if (found == icons.cend())
        found = icons.insert(static_cast<int>(which), style->standardIcon(which));
    return *found;
}
