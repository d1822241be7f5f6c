#include "findcommands.h"

#include "articlestore.h"
#include "favoritesdialog.h"
#include "favoritesmenu.h"
#include "inputbox.h"
#include "mainactions.h"
#include "mainwindow.h"
#include "referencedata.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "sectionpath.h"
#include "services.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

const QString FavoriteStartHint = QStringLiteral("Diese gespeicherte Suchanfrage starten...");

} // namespace

TFindCommands::TFindCommands(Tmainfrm& window) : QObject(&window), m_window(window)
{
    MainActions& a = m_window.Actions();
    connect(a.FavsMenu, &QMenu::aboutToShow, this, &TFindCommands::BuildMenu);
    connect(a.AddToFavsCmd, &QAction::triggered, this, &TFindCommands::AddToFavsCmdExecute);
    connect(a.ManageFavsCmd, &QAction::triggered, this, &TFindCommands::ManageFavsCmdExecute);
    m_window.SearchTabs().SetSearchDialog([this] { return RunSiteSearchDialog(); });

    // The stored-articles page names its section by path and picks it with the save dialog's
    // choosing form, over the search dialog that asks.
    m_sectionPath = [this](int section) {
        return SectionPath(m_window.Store().Sections(), QString::number(section), true);
    };
    m_chooseSection = [this]() -> std::optional<int> {
        QWidget* parent = QApplication::activeModalWidget();
        const std::optional<SectionChoice> choice = m_window.SectionPanel().ChooseSection(
            QStringLiteral("Folgende &Sektion durchsuchen:"), false, false, parent ? parent : &m_window);
        if (!choice)
            return std::nullopt;
        return choice->section;
    };
}

std::unique_ptr<TFindfrm> TFindCommands::MakeFindDialog(TFindfrm::Mode mode)
{
    TFindfrm::Services s;
    s.settings = &m_window.Settings();
    s.reference = &m_window.Reference();
    s.categories = &m_window.Store().Categories();
    s.favorites = &m_favorites;
    s.sectionPath = m_sectionPath;
    s.chooseSection = m_chooseSection;
    s.showOptions = [this] { m_window.ViewOptionsCmdExecute(); };
    s.showHelp = [this](const QString& topic) { m_window.ShowHelp(topic); };
    auto dialog = std::make_unique<TFindfrm>(std::move(s), &m_window);
    dialog->LoadLastSearch();
    dialog->SetMode(mode);
    return dialog;
}

TFindInfo TFindCommands::SiteSearchInfo(const TFindfrm& dialog) const
{
    TFindInfo info;
    info.SearchText = dialog.SearchText();
    info.SearchDesc = dialog.SearchDesc();
    info.Exclude = ExcludeTerm(dialog.ExcludeWords());
    info.Category = dialog.CategoryNumber();
    info.ArticleMode = dialog.ArticleMode();
    info.MinPrice = dialog.MinPrice();
    info.MaxPrice = dialog.MaxPrice();
    info.SearchType = dialog.SearchType();
    info.Region = m_window.Reference().RegionIdForName(dialog.RegionName());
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
    BuildFavoritesMenu(*m_window.Actions().FavsMenu, m_favorites, [this](int position) { RunFavorite(position); },
                       FavoriteStartHint);
}

void TFindCommands::RunFavorite(int position)
{
    if (!m_favorites.Contains(position))
        return;
    // A copy: the search tab keeps its own parameters, the favourite stays as it is.
    const TFindInfo favorite = m_favorites.At(position);
    m_window.SearchTabs().RunSearch(false, favorite);
}

bool TFindCommands::AddToFavsEnabled() const
{
    const TFindInfo* info = m_window.SearchTabs().ActiveInfo();
    return info && info->Kind == TFindInfo::SiteSearch;
}

void TFindCommands::AddToFavsCmdExecute()
{
    const TFindInfo* active = m_window.SearchTabs().ActiveInfo();
    if (!active || active->Kind != TFindInfo::SiteSearch)
        return;
    TFindInfo favorite = *active;
    InputRequest request;
    request.caption = QStringLiteral("Favorit speichern...");
    request.prompt = QStringLiteral("Unter folgendem Namen speichern:");
    request.text = favorite.SearchText;
    const std::optional<QString> name = AskInput(&m_window, request);
    if (!name)
        return;
    favorite.Name = name->isEmpty() ? FavoriteList::NoName() : *name;
    m_favorites.Append(std::move(favorite));
}

void TFindCommands::ManageFavsCmdExecute()
{
    TManageFavsfrm manager(m_favorites, &m_window);
    connect(&manager, &TManageFavsfrm::HelpRequested, &m_window, &Tmainfrm::ShowHelp);
    manager.exec();
}

void TFindCommands::UpdateActions()
{
    m_window.Actions().AddToFavsCmd->setEnabled(AddToFavsEnabled());
    m_window.Actions().ManageFavsCmd->setEnabled(true);
}

void TFindCommands::LoadFavorites()
{
    m_favorites.LoadFavorites(m_window.Settings());
    BuildMenu();
}

void TFindCommands::SaveFavorites()
{
    if (!m_favorites.SaveFavorites(m_window.Settings()))
        ShowError(QStringLiteral("Die Favoriten konnten nicht vollständig in \"%1\" gespeichert werden.")
                      .arg(m_window.Settings().Path()));
}
