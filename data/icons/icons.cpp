#include "icons.h"

namespace ProgramIcons {

QIcon Own(const QString& name)
{
    return QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
}

QIcon Themed(const QString& name)
{
    return QIcon::fromTheme(name, Own(name));
}

} // namespace ProgramIcons
