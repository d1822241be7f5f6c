/*
 * Keeps the saved searches as an ordered list and moves them between that list and the settings
 * file's sections Fav0, Fav1 and so on, with their count kept under Main. A favourite's position
 * is its menu place and the number in its section name, so removing or reordering renumbers the
 * later favourites on the next save. LoadFavorites replaces the whole list. SaveFavorites first
 * erases the sections the stored count covers, then writes the list again from Fav0 up. The two
 * free functions recognise and unpack the percent-encoded exclusion term each favourite holds in
 * Exclude.
 */
#include "favoritelist.h"

#include "korkeys.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>

namespace {

// An exclusion term is TermStart, the words joined by TermSeparator, then TermEnd; ExclusionWords
// takes a term apart by this layout.
const QString TermStart = QStringLiteral("+-%28");
const QString TermEnd = QStringLiteral("%29");
const QString TermSeparator = QStringLiteral("%2C");

QString favSection(int position)
{
    return QStringLiteral("Fav") + QString::number(position);
}

// The keys of a favourite's section, in the order they are written.
namespace FavKey {
const QString Name = QStringLiteral("FindName");
const QString Text = QStringLiteral("FindText");
const QString Desc = QStringLiteral("FindDesc");
const QString Cat = QStringLiteral("FindCat");
const QString ArticleMode = QStringLiteral("FindArticleMode");
const QString Exclude = QStringLiteral("FindExclude");
const QString MinPrice = QStringLiteral("FindMinPrice");
const QString MaxPrice = QStringLiteral("FindMaxPrice");
const QString Type = QStringLiteral("FindType");
const QString Seller = QStringLiteral("FindSellerName");
const QString Region = QStringLiteral("FindRegion");
} // namespace FavKey

} // namespace

// The length check needs at least as many characters as start and end together, so a short text
// whose start and end would overlap is not taken for a term.
bool IsExclusionTerm(const QString& text)
{
    return text.size() >= TermStart.size() + TermEnd.size() && text.startsWith(TermStart) && text.endsWith(TermEnd);
}

QString ExclusionWords(const QString& term)
{
    if (!IsExclusionTerm(term))
        return term;
    // Strips both markers, e.g. TermStart + "a%2Cb" + TermEnd leaves "a%2Cb", which the next line
    // turns into "a b"; the case-insensitive replace also catches a lower-case separator.
    QString inner = term.mid(TermStart.size(), term.size() - TermStart.size() - TermEnd.size());
    inner.replace(TermSeparator, QStringLiteral(" "), Qt::CaseInsensitive);
    // The term carries Windows-1252 codes (EncodeQueryText).
    const QByteArray bytes = QByteArray::fromPercentEncoding(inner.toLatin1());
    QStringDecoder decoder("windows-1252");
    // If Qt offers no Windows-1252 decoder, the bytes are read as Latin-1 instead.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

int FavoriteList::Append(TFindInfo info)
{
    if (info.Name.isEmpty())
        info.Name = NoName();
    m_items.append(std::move(info));
    // The new favourite is last, so its position is the count less one.
    return Count() - 1;
}

bool FavoriteList::Remove(int position)
{
    if (!Contains(position))
        return false;
    m_items.removeAt(position);
    return true;
}

bool FavoriteList::Rename(int position, const QString& name)
{
    if (!Contains(position) || name.isEmpty())
        return false;
    m_items[position].Name = name;
    return true;
}

bool FavoriteList::MoveUp(int position)
{
    if (!Contains(position) || position == 0)
        return false;
    m_items.swapItemsAt(position, position - 1);
    return true;
}

bool FavoriteList::MoveDown(int position)
{
    // The last favourite cannot go further down; for an empty list Contains already fails.
    if (!Contains(position) || position == Count() - 1)
        return false;
    m_items.swapItemsAt(position, position + 1);
    return true;
}

void FavoriteList::LoadFavorites(const SettingsFile& settings)
{
    // Cleared first, so a load always replaces the list, even when the file holds no favourites.
    m_items.clear();
    const IniFile& ini = settings.Ini();
    // Every favourite the program writes has a section of its own beside Main, so a count beyond the
    // file's sections is a damaged number; taken as it stands it would fill memory with empty
    // favourites.
    const int count = std::min(settings.Get(KorKeys::FavCount), static_cast<int>(ini.Sections().size()));
    for (int i = 0; i < count; ++i) {
        // Sections are read by position only: a missing section is not skipped, its keys read as
        // ReadError() and the defaults, so it shows up with the error text as its name.
        const QString section = favSection(i);
        TFindInfo info;
        info.Name = ini.Read(section, FavKey::Name, ReadError());
        // An empty entry in the menu could not be told apart or chosen.
        if (info.Name.isEmpty())
            info.Name = NoName();
        info.SearchText = ini.Read(section, FavKey::Text, ReadError());
        info.SearchDesc = ini.ReadBool(section, FavKey::Desc, false);
        info.Category = ini.Read(section, FavKey::Cat);
        info.ArticleMode = ini.ReadInt(section, FavKey::ArticleMode, 0);
        // Favourites saved from the search dialog by earlier versions hold the words as typed.
        const QString exclude = ini.Read(section, FavKey::Exclude, ReadError());
        info.Exclude = IsExclusionTerm(exclude) ? exclude : ExcludeTerm(exclude);
        info.MinPrice = ini.Read(section, FavKey::MinPrice, ReadError());
        info.MaxPrice = ini.Read(section, FavKey::MaxPrice, ReadError());
        info.SearchType = ini.ReadInt(section, FavKey::Type, 0);
        info.Seller = ini.Read(section, FavKey::Seller);
        info.Region = ini.Read(section, FavKey::Region);
        m_items.append(std::move(info));
    }
}

bool FavoriteList::SaveFavorites(SettingsFile& settings) const
{
    IniFile& ini = settings.Ini();
    // Only the favourite sections that are there: a damaged count would otherwise mean billions of
    // erasures, each one writing the file.
    const int stored = settings.Get(KorKeys::FavCount);
    // Only sections spelt exactly as favSection(n) with n below the stored count are erased; e.g.
    // with a count of 2, Fav0 and fav1 go, while Fav2, Fav01 and Favorites stay, since 01 gives 1
    // but is not spelt Fav1 and Favorites gives no number.
    for (const QString& section : ini.Sections()) {
        if (!section.startsWith(QLatin1String("Fav"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int position = section.mid(3).toInt(&ok);
        if (ok && position >= 0 && position < stored && section.compare(favSection(position), Qt::CaseInsensitive) == 0)
            ini.EraseSection(section);
    }
    // If the count cannot be written, no favourite section is written at all.
    if (!settings.Set(KorKeys::FavCount, Count()))
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TFindInfo& info = m_items[i];
        const QString section = favSection(i);
        // The && chain stops at the first failing write, leaving the rest of this favourite's keys
        // and all later favourites unwritten.
        const bool written = ini.Write(section, FavKey::Name, info.Name) &&
                             ini.Write(section, FavKey::Text, info.SearchText) &&
                             ini.WriteBool(section, FavKey::Desc, info.SearchDesc) &&
                             ini.Write(section, FavKey::Cat, info.Category) &&
                             ini.WriteInt(section, FavKey::ArticleMode, info.ArticleMode) &&
                             ini.Write(section, FavKey::Exclude, info.Exclude) &&
                             ini.Write(section, FavKey::MinPrice, info.MinPrice) &&
                             ini.Write(section, FavKey::MaxPrice, info.MaxPrice) &&
                             ini.WriteInt(section, FavKey::Type, info.SearchType) &&
                             ini.Write(section, FavKey::Seller, info.Seller) &&
                             ini.Write(section, FavKey::Region, info.Region);
        if (!written)
            return false;
    }
    return true;
}
