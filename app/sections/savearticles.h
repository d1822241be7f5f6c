#pragma once

#include "articletable.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class IRunProgress;
class ResultTable;

// Saving the rows of an article list into a section, the same for every way there: the save
// dialog, "Artikel beobachten" and rows dropped on the section tree.

// The record of one list row: its texts as the list shows them (prices "12,5", date-times in the
// list form), each cut at 255 characters as the record's fields are.
ArticleValues RowToRecord(const ResultTable& table, int row);
ArticleValues RowToRecord(const StoredArticle& row);
// The same from the field values of any list row, by the result table's fields (ResultTable::Field)
// and value types: prices in ten-thousandths, date-times in the list or the database form.
ArticleValues RowToRecord(const std::function<QVariant(int field)>& value);

// The rows a save takes: the marked rows in the order of the list's marks, or the current row
// alone when none is marked (none when there is no current row, -1).
QList<int> RowsToSave(const QList<int>& marked, int current);

struct SaveResult
{
    int saved = 0; // rows written before the end, the stop or the first failure
    QString error; // the store's reason when a row could not be written
    bool Ok() const { return error.isEmpty(); }
    // The save ran long enough to show its progress: the user is owed its closing text
    // (SaveClosingText).
    bool shown = false;
    bool stopped = false; // the stop panel ended it; the rows before stay saved
};

// The status text after a save that showed its progress: "Speichern abgeschlossen" or
// "Speichern nach n Artikeln vom Benutzer abgebrochen"; empty for one that showed nothing.
QString SaveClosingText(const SaveResult& result);

// Saves rows of a search tab's result table into `section` (a section number, -2 or -3) and sets
// their state marks (2 watched, 1 stored). For -2 a row not stored yet goes into "Beobachtete
// Artikel"; an article already stored keeps its section and only becomes watched. A store
// failure ends the save: rows before it stay saved and keep their new marks.
// A save of thousands of rows takes seconds: with `progress` it shows "Speichere Artikel n von N",
// the gauge and the stop panel once it takes long, and the stop panel ends it between two rows
// (each row is written whole, so what was saved stays consistent).
SaveResult SaveMarkedRows(ArticleTable& articles, ResultTable& table, const QList<int>& rows, int section,
                          bool watched, IRunProgress* progress = nullptr);
// The same for the rows of a list over the database (every row is stored already); the caller
// re-reads the list afterwards so it shows the saved state.
SaveResult SaveMarkedRows(ArticleTable& articles, const QList<ArticleValues>& rows, int section, bool watched,
                          IRunProgress* progress = nullptr);
