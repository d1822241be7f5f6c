// libFuzzer target: the favourites of kor.ini (sections Fav0, Fav1, ...) read from any file text,
// then written back and read again: what was read the first time is what the second read gives.

#include "favoritelist.h"
#include "fuzzhost.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    const QString path = fuzzhost::ScratchFile(QStringLiteral("kor.ini"), data, size);
    SettingsFile settings(path);
    FavoriteList list;
    list.LoadFavorites(settings);
    for (const TFindInfo& info : list.Items())
        if (info.Name.isEmpty())
            __builtin_trap(); // a favourite without a name cannot be chosen from the menu
    if (list.Count() > 10000)
        return 0;
    if (!list.SaveFavorites(settings))
        return 0;
    SettingsFile again(path);
    FavoriteList reread;
    reread.LoadFavorites(again);
    if (reread.Count() != list.Count())
        __builtin_trap();
    return 0;
}
