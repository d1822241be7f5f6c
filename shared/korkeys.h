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

// The key a downloaded module must be signed with: base64 of the raw Ed25519 public key. Without
// one no module update is installed.
inline const SettingKey<const char*> UpdatePublicKey{"Update", "PublicKey", ""};

// The remembered search (reset by the options dialog).
inline const SettingKey<const char*> FindText{"Main", "FindText", ""};
inline const SettingKey<bool> FindDesc{"Main", "FindDesc", false};
inline const SettingKey<int> FindCat{"Main", "FindCat", 0};
inline const SettingKey<int> FindArticleMode{"Main", "FindArticleMode", 0};

} // namespace KorKeys

// The key of alarm.ini the main program reads at start.
namespace AlarmKeys {
inline const SettingKey<bool> StartupKOR{"Main", "StartupKOR", false};
} // namespace AlarmKeys
