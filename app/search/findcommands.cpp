/*
 * Connects the main window's favourites menu and its two commands to a FavoriteList held here, and
 * builds the search dialogs. The search tabs get RunSiteSearchDialog as their search dialog, and
 * each favourite item calls RunFavorite, which hands a copy of that favourite to the tabs.
 * LoadFavorites reads the list and SaveFavorites writes it. The menu is rebuilt from the list each
 * time it opens, so changes made in the manager or the search dialog show on its next opening.
 */
#include "findcommands.h"

#include "favoritesdialog.h"
#include "favoritesmenu.h"
#include "inputbox.h"
#include "referencedata.h"
#include "searchtabs.h"
#include "services.h"
#include "settings.h"

#include <QAction>
#include <QMenu>

namespace {

const QString FavoriteStartHint = QStringLiteral("Diese gespeicherte Suchanfrage starten...");

} // namespace

TFindCommands::TFindCommands(Services services, QWidget* window)
    : QObject(window), m_services(std::move(services)), m_window(window)
{
    connect(m_services.favoritesMenu, &QMenu::aboutToShow, this, &TFindCommands::BuildMenu);
    connect(m_services.addToFavsCmd, &QAction::triggered, this, &TFindCommands::AddToFavsCmdExecute);
    connect(m_services.manageFavsCmd, &QAction::triggered, this, &TFindCommands::ManageFavsCmdExecute);
    m_services.tabs.SetSearchDialog([this] { return RunSiteSearchDialog(); });
}

std::unique_ptr<TFindfrm> TFindCommands::MakeFindDialog(TFindfrm::Mode mode)
{
    TFindfrm::Services s;
    s.settings = &m_services.settings;
    s.reference = &m_services.reference;
    s.categories = &m_services.categories;
    // The dialog gets a pointer to this object's list, so favourites it adds or overwrites land
    // here directly.
    s.favorites = &m_favorites;
    s.sectionPath = m_sectionPath;
    s.chooseSection = m_chooseSection;
    s.showOptions = m_services.showOptions;
    s.showHelp = m_services.showHelp;
    auto dialog = std::make_unique<TFindfrm>(std::move(s), m_window);
    // The last search is loaded before the mode is set; the dialog's constructor has already
    // chosen the site mode.
    dialog->LoadLastSearch();
    dialog->SetMode(mode);
    return dialog;
}

TFindInfo TFindCommands::SiteSearchInfo(const TFindfrm& dialog) const
{
    TFindInfo info;
    info.SearchText = dialog.SearchText();
    info.SearchDesc = dialog.SearchDesc();
    // The dialog holds the words as typed; the search tab takes the exclusion term form.
    info.Exclude = ExcludeTerm(dialog.ExcludeWords());
    info.Category = dialog.CategoryNumber();
    info.ArticleMode = dialog.ArticleMode();
    info.MinPrice = dialog.MinPrice();
    info.MaxPrice = dialog.MaxPrice();
    info.SearchType = dialog.SearchType();
    // The region is passed as an id looked up by its shown name, not as a box index.
    info.Region = m_services.reference.RegionIdForName(dialog.RegionName());
    info.Seller = dialog.Seller();
    return info;
}

std::optional<TFindInfo> TFindCommands::RunSiteSearchDialog()
{
    std::unique_ptr<TFindfrm> dialog = MakeFindDialog(TFindfrm::Mode::Site);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    if (!dialog->ArticleNumberSearch())
        dialog->SaveLastSearch();
    return SiteSearchInfo(*dialog);
}

void TFindCommands::BuildMenu()
{
    BuildFavoritesMenu(*m_services.favoritesMenu, m_favorites, [this](int position) { RunFavorite(position); },
                       FavoriteStartHint);
}

void TFindCommands::RunFavorite(int position)
{
    if (!m_favorites.Contains(position))
        return;
    // A copy: the search tab keeps its own parameters, the favourite stays as it is.
    const TFindInfo favorite = m_favorites.At(position);
    m_services.tabs.RunSearch(false, favorite);
}

bool TFindCommands::AddToFavsEnabled() const
{
    const TFindInfo* info = m_services.tabs.ActiveInfo();
    return info && info->Kind == TFindInfo::SiteSearch;
}

void TFindCommands::AddToFavsCmdExecute()
{
    const TFindInfo* active = m_services.tabs.ActiveInfo();
    if (!active || active->Kind != TFindInfo::SiteSearch)
        return;
    // Starts from a copy of the active tab's parameters, so everything the tab holds is kept and
    // only the name is set.
    TFindInfo favorite = *active;
    InputRequest request;
    request.caption = QStringLiteral("Favorit speichern...");
    request.prompt = QStringLiteral("Unter folgendem Namen speichern:");
    // The search words are offered as the name.
    request.text = favorite.SearchText;
    const std::optional<QString> name = AskInput(m_window, request);
    if (!name)
        return;
    // Cancel adds nothing; an empty name is stored as NoName().
    favorite.Name = name->isEmpty() ? FavoriteList::NoName() : *name;
    m_favorites.Append(std::move(favorite));
}

void TFindCommands::ManageFavsCmdExecute()
{
    // Modal and on the stack; by the time exec returns, its edits have already changed
    // m_favorites.
    TManageFavsfrm manager(m_favorites, m_window);
    connect(&manager, &TManageFavsfrm::HelpRequested, this, [this](const QString& topic) {
        if (m_services.showHelp)
            m_services.showHelp(topic);
    });
    manager.exec();
}

void TFindCommands::UpdateActions()
{
    m_services.addToFavsCmd->setEnabled(AddToFavsEnabled());
    m_services.manageFavsCmd->setEnabled(true);
}

void TFindCommands::LoadFavorites()
{
    m_favorites.LoadFavorites(m_services.settings);
    // Rebuilt at once, so the menu matches the loaded list even before it is first shown.
    BuildMenu();
}

void TFindCommands::SaveFavorites()
{
    if (!m_favorites.SaveFavorites(m_services.settings))
        ShowError(QStringLiteral("Die Favoriten konnten nicht vollständig in \"%1\" gespeichert werden.")
                      .arg(m_services.settings.Path()));
}
