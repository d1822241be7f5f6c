#pragma once

#include <QString>
#include <QStringList>

// Every row of a database's article table in id order, each as its cells joined by "|" (NULL as
// "<null>"), read through a read-only connection of its own: what the file holds, whatever the
// program's own connection has cached. A file that cannot be opened gives {"cannot open"}.
QStringList ArticleTableRows(const QString& databasePath);
