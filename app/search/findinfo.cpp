/*
 * Builds a search's encoded exclusion term from its words; empty words give an empty term.
 */
#include "findinfo.h"

#include "referencedata.h"

QString ExcludeTerm(const QString& words)
{
    if (words.isEmpty())
        return {};
    return QStringLiteral("+-%28") + EncodeQueryText(words, QStringLiteral("%2C")) + QStringLiteral("%29");
}
