#pragma once

#include "articlevalues.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ArticleTable;
class IRunProgress;
class ReferenceData;

// The watch list of the first version (watch.lst): an INI file whose section `Main` holds that
// version's settings and whose every other section is one watched article, named by its number.
struct WatchList
{
    QList<ArticleValues> articles; // in file order, `Main` left out
};

// Reads the bytes of a watch list (Windows-1252 unless they are valid UTF-8) with the rules of the
// first version's INI files: sections in file order, a repeated section adds to the first, names
// without regard to case, the first of a repeated key wins, ";" starts a comment line. Every
// section but one named exactly "Main" becomes an article; `reference` turns currency shortcuts
// into currency numbers. Any bytes are read; nothing fails.
WatchList ReadWatchList(const QByteArray& bytes, const ReferenceData& reference);

struct WatchListImportResult
{
    int imported = 0;
    QString error;        // empty when every article was stored
    bool shown = false;   // the import showed its progress: the user is owed its closing text
    bool stopped = false; // the stop panel ended it
};

// Stores the articles as watched: a new one in "Beobachtete Artikel", one already stored keeps its
// section. Ends at the first failure; what was stored before it stays. With `progress`, a long
// import shows "Importiere Artikel n von N", the gauge and the stop panel, which ends it between
// two articles (each is written whole; importing again later overwrites the same numbers).
WatchListImportResult StoreWatchList(const WatchList& list, ArticleTable& articles, IRunProgress* progress = nullptr);
