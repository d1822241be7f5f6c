#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QPainter;

namespace ProgramIcons {

// A command icon: the desktop theme's icon of that freedesktop name, or our own drawing of the same
// name when the theme has none (or no theme is installed).
QIcon Themed(const QString& name);
// One of our own drawings (":/icons/<name>.svg").
QIcon Own(const QString& name);
// A picture we draw ourselves: `draw` paints it into a square of `points` (antialiased), once at one
// and once at two device pixels per point, so that it stays sharp on a screen at 2x.
QIcon Drawn(int points, const std::function<void(QPainter&)>& draw);

} // namespace ProgramIcons
