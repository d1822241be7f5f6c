/*
 * Builds the program's icons: own SVGs from the resource path, theme icons falling back to those,
 * and painted icons rendered at 1x and 2x.
 */
#include "icons.h"

#include <QPainter>
#include <QPixmap>

namespace ProgramIcons {

QIcon Own(const QString& name)
{
    return QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
}

QIcon Themed(const QString& name)
{
    return QIcon::fromTheme(name, Own(name));
}

QIcon Drawn(int points, const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(points * scale, points * scale);
        // With this ratio, `draw` paints in points at both scales, so one drawing fills either
        // pixmap.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's contents are undefined, so it is cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ProgramIcons
