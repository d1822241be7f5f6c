/*
 * Implements FindState's rules and storage. Load and Save copy a LastSearch to and from
 * SettingsFile keys, field by field, and both do nothing while the SaveSearch switch is off. The
 * end date is written with DateFormat, which follows the shared date-time format, and the end time
 * with a fixed format; Load reads them back with the same formats. The static rule helpers check
 * keys, kinds and controls without touching any state. The instance methods keep the two
 * SearchHistory lists, loading them and saving after each change.
 */
#include "findstate.h"

#include "datetimetext.h"
#include "korkeys.h"
#include "settings.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Index k of LastSearch::kinds maps to KindKeys[k] in both Load and Save, so the order of these
// keys must match the order of the kinds.
const std::array<const SettingKey<bool>*, 4> KindKeys{&KorKeys::DbTypeId0, &KorKeys::DbTypeId1, &KorKeys::DbTypeId2,
                                                      &KorKeys::DbTypeId3};

} // namespace

QString FindState::DateFormat()
{
    // Takes the part before the first space of the shared date-time format. For example,
    // "dd.MM.yyyy hh:mm" yields "dd.MM.yyyy". A format without a space is returned whole.
    return DateTimeFormat().section(QLatin1Char(' '), 0, 0);
}

QString FindState::TimeFormat()
{
    // Fixed, unlike the date, so a stored time parses the same whatever the shared format is.
    return QStringLiteral("HH:mm:ss");
}

std::optional<FindState::LastSearch> FindState::Load(const SettingsFile& settings, const QDateTime& now)
{
    if (!settings.Get(KorKeys::SaveSearch))
        return std::nullopt;
    LastSearch s;
    s.text = settings.Get(KorKeys::FindText);
    s.desc = settings.Get(KorKeys::FindDesc);
    s.category = settings.Get(KorKeys::FindCat);
    s.subCategory = settings.Get(KorKeys::FindCatSub);
    s.articleMode = settings.Get(KorKeys::FindArticleMode);
    s.exclude = settings.Get(KorKeys::FindExclude);
    s.minPrice = settings.Get(KorKeys::FindMinPrice);
    s.maxPrice = settings.Get(KorKeys::FindMaxPrice);
    s.searchType = settings.Get(KorKeys::FindType);
    s.seller = settings.Get(KorKeys::FindSeller);
    s.region = settings.Get(KorKeys::FindRegion);
    for (std::size_t k = 0; k < s.kinds.size(); ++k)
        s.kinds[k] = settings.Get(*KindKeys[k]);
    // A stored state with every kind off would leave nothing to search: {false, false, false,
    // false} becomes {true, false, false, false}.
    if (!KindsAllowed(s.kinds))
        s.kinds[0] = true;
    s.inNote = settings.Get(KorKeys::DbSearchInNote);
    s.inSection = settings.Get(KorKeys::DbSearchInSection);
    s.section = settings.Get(KorKeys::DbSectionID);
    s.withImage = settings.Get(KorKeys::DbWithImage);
    s.privateOnly = settings.Get(KorKeys::DbPrivate);
    s.endDate = settings.Get(KorKeys::DbChkEndDate);
    s.endTime = settings.Get(KorKeys::DbChkEndTime);
    s.timeType = settings.Get(KorKeys::DbTimeType);
    // Parsed with the current DateFormat. A missing value, or one written while the shared format
    // was different, is invalid and falls back to now's date; the time falls back the same way.
    const QDate date = QDate::fromString(settings.Get(KorKeys::DbEndDate), DateFormat());
    s.date = date.isValid() ? date : now.date();
    const QTime time = QTime::fromString(settings.Get(KorKeys::DbEndTime), TimeFormat());
    s.time = time.isValid() ? time : now.time();
    return s;
}

bool FindState::Save(SettingsFile& settings, const LastSearch& s, int topCategories)
{
    // When remembering is off, the keys keep whatever they held before.
    if (!settings.Get(KorKeys::SaveSearch))
        return false;
    settings.Set(KorKeys::FindText, s.text);
    settings.Set(KorKeys::FindDesc, s.desc);
    // Entries up to topCategories are stored as they are, with negatives raised to 0. A larger
    // entry is stored as -1, so Load relies on subCategory. With 12 top categories, entry 14 gives
    // -1, entry 5 gives 5 and entry -1 gives 0.
    settings.Set(KorKeys::FindCat, s.category > topCategories ? -1 : std::max(s.category, 0));
    settings.Set(KorKeys::FindCatSub, s.subCategory);
    settings.Set(KorKeys::FindArticleMode, s.articleMode);
    settings.Set(KorKeys::FindExclude, s.exclude);
    settings.Set(KorKeys::FindMinPrice, s.minPrice);
    settings.Set(KorKeys::FindMaxPrice, s.maxPrice);
    settings.Set(KorKeys::FindType, s.searchType);
    settings.Set(KorKeys::FindSeller, s.seller);
    // A negative region entry is stored as 0; the time type below is treated the same way.
    settings.Set(KorKeys::FindRegion, std::max(s.region, 0));
    for (std::size_t k = 0; k < s.kinds.size(); ++k)
        settings.Set(*KindKeys[k], s.kinds[k]);
    settings.Set(KorKeys::DbSearchInNote, s.inNote);
    settings.Set(KorKeys::DbSearchInSection, s.inSection);
    settings.Set(KorKeys::DbSectionID, s.section);
    settings.Set(KorKeys::DbWithImage, s.withImage);
    settings.Set(KorKeys::DbPrivate, s.privateOnly);
    settings.Set(KorKeys::DbChkEndDate, s.endDate);
    settings.Set(KorKeys::DbChkEndTime, s.endTime);
    settings.Set(KorKeys::DbTimeType, std::max(s.timeType, 0));
    // Written in the formats Load parses with, so a round trip keeps the values while
    // DateTimeFormat is unchanged. The time keeps whole seconds only.
    settings.Set(KorKeys::DbEndDate, s.date.toString(DateFormat()));
    settings.Set(KorKeys::DbEndTime, s.time.toString(TimeFormat()));
    return true;
}

bool FindState::SubCategoryChoosable(int entry, int topCategories)
{
    // Entry 0 is all categories, and entries past topCategories are sub-categories. With 12 top
    // categories, 0 and 13 give false and 1 to 12 give true.
    return entry > 0 && entry <= topCategories;
}

bool FindState::RefusesPriceKey(const QString& keyText, bool shortcut)
{
    // Empty text, a control character or DEL counts as not printable, so such keys (arrows,
    // Backspace) always pass.
    const bool printable = !keyText.isEmpty() && keyText.at(0) >= QLatin1Char(' ') && keyText.at(0) != QChar(0x7f);
    // Only text of exactly one character that is a digit or a comma is allowed; longer text is
    // refused when printable.
    const bool allowed = keyText.size() == 1 && QStringLiteral("0123456789,").contains(keyText.at(0));
    // For example, "a" is refused, "5" passes, "a" with a shortcut passes and "" passes.
    return printable && !allowed && !shortcut;
}

bool FindState::KindsAllowed(const std::array<bool, 4>& kinds)
{
    return std::find(kinds.begin(), kinds.end(), true) != kinds.end();
}

FindState::EndTimeControls FindState::EndTimeControlsFor(bool endDate, int timeType, bool endTime)
{
    EndTimeControls c;
    // Each control depends on the one before it. endDate true, timeType 2 and endTime false enable
    // all but the time. A negative timeType disables the date and everything after it.
    c.timeType = endDate;
    c.date = c.timeType && timeType >= 0;
    c.timeCheck = c.date;
    c.time = c.timeCheck && endTime;
    return c;
}

void FindState::LoadHistories()
{
    // Load empties each list first, so the stored entries replace the ones in memory rather than
    // merging with them.
    m_words.Load();
    m_sellers.Load();
}

void FindState::RecordClose(const QString& words, const QString& seller)
{
    // Add ignores empty texts and texts already listed, so a repeated entry keeps its place. Both
    // lists are saved even when neither changed.
    m_words.Add(words);
    m_sellers.Add(seller);
    m_words.Save();
    m_sellers.Save();
}

void FindState::ClearWords()
{
    // Only the word history is emptied; the seller history stays.
    m_words.Clear();
    m_words.Save();
}
