#pragma once

#include "settings.h"

// The keys of alarm.ini, each declared once. The main program reads StartupKOR with its own default
// (korkeys.h): it starts Klaxira only when the key is there and true.
namespace AlarmIni {

inline const SettingKey<int> AlarmHours{"Main", "AlarmHours", 0};
inline const SettingKey<int> AlarmMins{"Main", "AlarmMins", 10};
inline const SettingKey<int> AlarmType{"Main", "AlarmType", 2};
inline const SettingKey<bool> CloseToTray{"Main", "CloseToTray", true};
inline const SettingKey<bool> StartupKOR{"Main", "StartupKOR", true};
// Klaxira keeps the watched articles current itself: whether, the pause between two page requests
// in seconds, and whether a change goes out as a desktop notification.
inline const SettingKey<bool> AutoRefresh{"Main", "AutoRefresh", true};
inline const SettingKey<int> RefreshPause{"Main", "RefreshPause", 5};
inline const SettingKey<bool> NotifyChanges{"Main", "NotifyChanges", true};
// The web page the settings dialog shows and opens.
inline const SettingKey<const char*> HomePage{"Main", "HomePage", "https://www.norviksoft.de/klaxira/"};

inline constexpr const char* Dimensions = "Dimensions";
inline const SettingKey<int> DimLeft{"Dimensions", "Left", 16};
inline const SettingKey<int> DimTop{"Dimensions", "Top", 30};
inline const SettingKey<int> DimWidth{"Dimensions", "Width", 736};
inline const SettingKey<int> DimHeight{"Dimensions", "Height", 596};
inline const SettingKey<const char*> DimWindowState{"Dimensions", "WindowState", "False"};

} // namespace AlarmIni
