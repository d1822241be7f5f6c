#pragma once

#include "findinfo.h"

#include <QList>
#include <QString>

class SettingsFile;

// The words of an exclusion term, for the search dialog's box (the inverse of ExcludeTerm, with
// the separators shown as blanks). A text that is no exclusion term is returned as it stands.
QString ExclusionWords(const QString& term);
// True when the text already has the form of an exclusion term.
bool IsExclusionTerm(const QString& text);

// The saved site searches in menu order. Every favourite's Exclude holds the exclusion term, the form
// a search tab holds and the module takes; favourites written by the search dialog with the words as
// typed are turned into that form when they are read.
class FavoriteList final
{
public:
    // The text a favourite's missing key reads as.
    static QString ReadError() { return QStringLiteral("<Fehler beim Lesen>"); }
    // The name of a favourite saved without one.
    static QString NoName() { return QStringLiteral("<kein Name>"); }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const TFindInfo& At(int position) const { return m_items.at(position); }
    TFindInfo& At(int position) { return m_items[position]; }
    bool Contains(int position) const { return position >= 0 && position < Count(); }
    const QList<TFindInfo>& Items() const { return m_items; }

    // Appends a copy; an empty name becomes NoName(). Returns the new position.
    int Append(TFindInfo info);
    bool Remove(int position);
    // False (nothing changed) for an empty name or a position that does not exist.
    bool Rename(int position, const QString& name);
    // One place towards the top or the bottom; false when the favourite is there already.
    bool MoveUp(int position);
    bool MoveDown(int position);

    // Reads Main/FavCount favourites from the sections Fav0, Fav1, ... (replacing the list).
    void LoadFavorites(const SettingsFile& settings);
    // Erases the sections of the count found in the file, then writes the list. False when a write
    // failed; what was written stays.
    bool SaveFavorites(SettingsFile& settings) const;

private:
    QList<TFindInfo> m_items;
};
