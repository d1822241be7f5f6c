#pragma once

#include "searchhistory.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

class QDateTime;
class SettingsFile;

// What the search dialog keeps between its openings, and the rules its fields follow, without the
// dialog: the last search as kor.ini holds it (while searches are remembered), the histories of the
// search words and the sellers, and which keys, choices and controls the fields allow.
class FindState final
{
public:
    // The dialog's fields as the last search keeps them.
    struct LastSearch
    {
        QString text;
        bool desc = false;
        int category = 0;    // entry of the category box (0 all categories); -1: the one of `subCategory`
        QString subCategory; // the number of the category chosen last
        int articleMode = 0;
        QString exclude; // the words as typed
        QString minPrice;
        QString maxPrice;
        int searchType = 0;
        QString seller;
        int region = 0;                                    // entry of the region box
        std::array<bool, 4> kinds{true, true, true, true}; // "Auktionen" ... "Powerauktionen"; never all off
        bool inNote = false;
        bool inSection = false;
        int section = 0;
        bool withImage = false;
        bool privateOnly = false;
        bool endDate = false;
        bool endTime = false;
        int timeType = 0; // 0 "am", 1 "vor", 2 "nach"
        QDate date;
        QTime time;
    };

    // Which controls of the end time are enabled.
    struct EndTimeControls
    {
        bool timeType = false;
        bool date = false;
        bool timeCheck = false;
        bool time = false;
    };

    // The form the last search keeps its end date and time in ("12.03.2005", "18:30:00").
    static QString DateFormat();
    static QString TimeFormat();

    // The last search, or nullopt when searches are not remembered. A date or time that cannot be
    // read is `now`'s; kinds that are all off become "Auktionen" alone.
    static std::optional<LastSearch> Load(const SettingsFile& settings, const QDateTime& now);
    // Writes the last search; false (nothing written) when searches are not remembered. A category
    // entry beyond the `topCategories` (a sub-category offered in the box) is kept as -1 with its
    // number.
    static bool Save(SettingsFile& settings, const LastSearch& search, int topCategories);

    // The sub-category button works for a top category (entries 1 to `topCategories`).
    static bool SubCategoryChoosable(int entry, int topCategories);
    // A price field takes digits and the comma; keys without a printable character (moving,
    // deleting) and shortcuts with Ctrl or Alt pass. True when the key is refused.
    static bool RefusesPriceKey(const QString& keyText, bool shortcut);
    // Whether a choice of kinds may stand: at least one kind stays checked.
    static bool KindsAllowed(const std::array<bool, 4>& kinds);
    // The end time's controls: the kind of comparison with its box, the date with a comparison, the
    // time's box with the date, the time when its box is checked.
    static EndTimeControls EndTimeControlsFor(bool endDate, int timeType, bool endTime);

    // The histories, read again whenever the dialog opens.
    const SearchHistory& Words() const { return m_words; }
    const SearchHistory& Sellers() const { return m_sellers; }
    void LoadHistories();
    // The dialog closed: the words and the seller go to the top of their histories, which are saved.
    void RecordClose(const QString& words, const QString& seller);
    // Empties the history of the search words and saves it.
    void ClearWords();

private:
    SearchHistory m_words{QStringLiteral("FindMRU")};
    SearchHistory m_sellers{QStringLiteral("SellerMRU")};
};
