#pragma once

#include "settings.h"

// The keys of kor.ini, each declared once. The alarm program reads some of them too.
namespace KorKeys {

// Frame of the main window.
inline const SettingKey<bool> AddPage{"Main", "AddPage", false};
inline const SettingKey<const char*> BitTimeColor{"Main", "BitTimeColor", "clRed"};
inline const SettingKey<const char*> NoTimeColor{"Main", "NoTimeColor", "clBlue"};
inline const SettingKey<const char*> LastUpdateCheck{"Main", "LastUpdateCheck", "0"};
inline const SettingKey<int> CheckUpdateDays{"Main", "CheckUpdateDays", 30};
inline const SettingKey<int> SecLastSel{"Main", "SecLastSel", 0};
inline const SettingKey<int> SecSplitterPos{"Main", "SecSplitterPos", -1}; // -1: the panel's layout width
inline const SettingKey<bool> SectionsVisible{"Main", "SectionsVisible", true};
inline const SettingKey<bool> CloseConfirm{"Main", "CloseConfirm", false};
// The last measured difference of the site's time to the local clock (milliseconds) and the local
// moment of the measurement ("yyyy-MM-dd HH:mm:ss"); both programs count in local time plus it.
inline const SettingKey<const char*> SiteTimeOffset{"Main", "SiteTimeOffset", "0"};
inline const SettingKey<const char*> SiteTimeMeasured{"Main", "SiteTimeMeasured", ""};

inline const SettingKey<int> StatCurrSel{"Statistics", "CurrSel", 2};
inline const SettingKey<int> StatViewSel{"Statistics", "ViewSel", 0};
inline const SettingKey<int> StatDataSel{"Statistics", "DataSel", 0};
inline const SettingKey<int> StatTypeSel{"Statistics", "TypeSel", 1};

inline constexpr const char* Dimensions = "Dimensions";
inline const SettingKey<int> DimLeft{"Dimensions", "Left", 0};
inline const SettingKey<int> DimTop{"Dimensions", "Top", 0};
inline const SettingKey<int> DimWidth{"Dimensions", "Width", 0};
inline const SettingKey<int> DimHeight{"Dimensions", "Height", 0};
inline const SettingKey<const char*> DimWindowState{"Dimensions", "MyWindowState", "False"};

// Options.
inline const SettingKey<bool> SaveSearch{"Main", "SaveSearch", true};
inline const SettingKey<const char*> Username{"Main", "Username", ""};
// Written by older versions only: moved into the secret service at start and removed.
inline const SettingKey<const char*> Pass{"Main", "Pass", ""};

// The archive of article pages: watched articles archived on their own (when saved and after their
// end), and the size beyond which the oldest archives of ended articles are offered for deletion.
inline const SettingKey<bool> ArchiveAutomatic{"Archive", "Automatic", false};
inline const SettingKey<int> ArchiveBudgetMB{"Archive", "BudgetMB", 2048};

// The key a downloaded module must be signed with: base64 of the raw Ed25519 public key. Without
// one no module update is installed.
inline const SettingKey<const char*> UpdatePublicKey{"Update", "PublicKey", ""};

// The remembered search (reset by the options dialog).
inline const SettingKey<const char*> FindText{"Main", "FindText", ""};
inline const SettingKey<bool> FindDesc{"Main", "FindDesc", false};
inline const SettingKey<int> FindCat{"Main", "FindCat", 0};
inline const SettingKey<int> FindArticleMode{"Main", "FindArticleMode", 0};
inline const SettingKey<const char*> FindCatSub{"Main", "FindCatSub", ""};
inline const SettingKey<const char*> FindExclude{"Main", "FindExclude", ""};
inline const SettingKey<const char*> FindMinPrice{"Main", "FindMinPrice", ""};
inline const SettingKey<const char*> FindMaxPrice{"Main", "FindMaxPrice", ""};
inline const SettingKey<int> FindType{"Main", "FindType", 0};
inline const SettingKey<const char*> FindSeller{"Main", "FindSeller", ""};
inline const SettingKey<int> FindRegion{"Main", "FindRegion", 0};

// The remembered search in the stored articles. EndDate and EndTime default to the moment the
// dialog is filled, so they have no fixed default here.
inline const SettingKey<bool> DbTypeId0{"DBSearch", "TypeId0", true};
inline const SettingKey<bool> DbTypeId1{"DBSearch", "TypeId1", true};
inline const SettingKey<bool> DbTypeId2{"DBSearch", "TypeId2", true};
inline const SettingKey<bool> DbTypeId3{"DBSearch", "TypeId3", true};
inline const SettingKey<bool> DbSearchInNote{"DBSearch", "SearchInNote", false};
inline const SettingKey<bool> DbSearchInSection{"DBSearch", "SearchInSection", false};
inline const SettingKey<int> DbSectionID{"DBSearch", "SectionID", 0};
inline const SettingKey<bool> DbWithImage{"DBSearch", "WithImage", false};
inline const SettingKey<bool> DbPrivate{"DBSearch", "Private", false};
inline const SettingKey<bool> DbChkEndDate{"DBSearch", "chkEndDate", false};
inline const SettingKey<bool> DbChkEndTime{"DBSearch", "chkEndTime", false};
inline const SettingKey<int> DbTimeType{"DBSearch", "TimeType", 0};
inline const SettingKey<const char*> DbEndDate{"DBSearch", "EndDate", ""};
inline const SettingKey<const char*> DbEndTime{"DBSearch", "EndTime", ""};

// The favourites: their number in Main, each favourite in its own section Fav0, Fav1, ...
inline const SettingKey<int> FavCount{"Main", "FavCount", 0};

} // namespace KorKeys

// The key of alarm.ini the main program reads at start.
namespace AlarmKeys {
inline const SettingKey<bool> StartupKOR{"Main", "StartupKOR", false};
} // namespace AlarmKeys
