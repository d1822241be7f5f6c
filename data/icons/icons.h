#pragma once

#include <QIcon>
#include <QString>

namespace ProgramIcons {

// A command icon: the desktop theme's icon of that freedesktop name, or our own drawing of the same
// name when the theme has none (or no theme is installed).
QIcon Themed(const QString& name);
// One of our own drawings (":/icons/<name>.svg").
QIcon Own(const QString& name);

} // namespace ProgramIcons
