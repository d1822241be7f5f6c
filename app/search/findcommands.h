#pragma once

#include "favoritelist.h"
#include "finddialog.h"
#include "findinfo.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class CategoryTable;
class QAction;
class QMenu;
class QWidget;
class ReferenceData;
class SettingsFile;
class TSearchTabs;

// The search dialog and the favourites as the main window offers them: the dialog behind F3 and F4,
// the favourites list from start to close, the menu "Favoriten" with its commands, and the manager.
class TFindCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFindCommands)

public:
    struct Services
    {
        SettingsFile& settings;
        ReferenceData& reference;
        CategoryTable& categories;
        // The site searches run from the dialog and the favourites.
        TSearchTabs& tabs;
        // The menu "Favoriten" (FavsCmd) and its two commands.
        QMenu* favoritesMenu = nullptr;
        QAction* addToFavsCmd = nullptr;
        QAction* manageFavsCmd = nullptr;
        // The settings dialog (the dialog's my-name button) and the help.
        std::function<void()> showOptions;
        std::function<void(const QString& topic)> showHelp;
    };

    // `window` is the parent of the dialogs.
    TFindCommands(Services services, QWidget* window);

    FavoriteList& Favorites() { return m_favorites; }

    // The section path and chooser the stored-articles page uses (set by the sections' commands).
    void SetSectionPath(std::function<QString(int section)> path) { m_sectionPath = std::move(path); }
    void SetSectionChooser(std::function<std::optional<int>()> chooser) { m_chooseSection = std::move(chooser); }

    // A search dialog filled with the last search, in the given mode; the caller shows it.
    std::unique_ptr<TFindfrm> MakeFindDialog(TFindfrm::Mode mode);
    // The site search's dialog: the parameters of the search, or nothing when it was not closed with
    // its search button. Saves the last search unless the dialog searched for article numbers.
    std::optional<TFindInfo> RunSiteSearchDialog();

    // The parameters a confirmed dialog gives a site search.
    TFindInfo SiteSearchInfo(const TFindfrm& dialog) const;

    // Menu "Favoriten".
    void BuildMenu();
    void RunFavorite(int position);
    void AddToFavsCmdExecute();
    void ManageFavsCmdExecute();
    // AddToFavsCmd: only while a site search tab is active.
    bool AddToFavsEnabled() const;
    void UpdateActions();

    // Start and close.
    void LoadFavorites();
    void SaveFavorites();

private:
    Services m_services;
    QWidget* m_window;
    FavoriteList m_favorites;
    std::function<QString(int)> m_sectionPath;
    std::function<std::optional<int>()> m_chooseSection;
};
