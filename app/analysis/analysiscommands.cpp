/*
 * Connects the statistics view and the export command to the main window's services. The
 * constructor gives the view the store and two input callbacks, which ask for the active tab's
 * rows or the tree selection only when the view calls them, and it hooks the export action to
 * ExportCmdExecute. LoadChoices and SaveChoices move the view's four combo-box indexes between the
 * settings file and the boxes. ExportCmdExecute builds a new modal export dialog from the same
 * services on every run.
 */
#include "analysiscommands.h"

#include "analysisinput.h"
#include "articlestore.h"
#include "articletab.h"
#include "exportdialog.h"
#include "korkeys.h"
#include "referencedata.h"
#include "settings.h"
#include "statisticsview.h"

#include <QAction>
#include <QComboBox>

TAnalysisCommands::TAnalysisCommands(Services services, QWidget* window)
    : QObject(window), m_services(std::move(services)), m_window(window)
{
    TStatisticsView& view = m_services.view;
    view.SetStore(&m_services.reference, &m_services.store.Articles());
    TStatisticsView::Input input;
    // The active tab is looked up each time the view asks, not once here. With no tab the callback
    // gives nullopt, not an empty list.
    input.markedRows = [this]() -> std::optional<QList<StatisticsRow>> {
        TArticleTab* tab = m_services.activeTab();
        if (!tab)
            return std::nullopt;
        return AnalysisInput::StatisticsRows(*tab, m_services.store.Articles());
    };
    input.selectedSection = [this] { return m_services.selectedSection(); };
    view.SetInput(std::move(input));
    connect(m_services.exportCmd, &QAction::triggered, this, &TAnalysisCommands::ExportCmdExecute);
}

void TAnalysisCommands::LoadChoices()
{
    TStatisticsView& view = m_services.view;
    SettingsFile& settings = m_services.settings;
    QStringList shortcuts;
    for (const CurrMemData::Row& row : m_services.reference.Currencies().Rows())
        shortcuts << row.shortcut;
    view.SetCurrencies(shortcuts);
    // The blocker keeps the box from signalling while an index is restored. A stored index outside
    // the box, such as -1 or 7 in a four-entry box, is replaced by the given default.
    auto select = [](QComboBox* combo, int index, int fallback) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : fallback);
    };
    // Defaults when the setting is missing or out of range: the third currency entry, and the
    // first, first and second entries of the other three boxes.
    select(view.CurrCombo, settings.Get(KorKeys::StatCurrSel), 2);
    select(view.ViewCombo, settings.Get(KorKeys::StatViewSel), 0);
    select(view.DataCombo, settings.Get(KorKeys::StatDataSel), 0);
    select(view.TypeCombo, settings.Get(KorKeys::StatTypeSel), 1);
}

void TAnalysisCommands::SaveChoices()
{
    const TStatisticsView& view = m_services.view;
    SettingsFile& settings = m_services.settings;
    settings.Set(KorKeys::StatCurrSel, view.CurrCombo->currentIndex());
    settings.Set(KorKeys::StatViewSel, view.ViewCombo->currentIndex());
    settings.Set(KorKeys::StatDataSel, view.DataCombo->currentIndex());
    settings.Set(KorKeys::StatTypeSel, view.TypeCombo->currentIndex());
}

void TAnalysisCommands::ExportCmdExecute()
{
    TExportfrm::Services services;
    services.articles = &m_services.store.Articles();
    services.lookups.reference = &m_services.reference;
    services.lookups.categories = &m_services.store.Categories();
    services.lookups.sectionPath = m_services.sectionPath;
    services.showHelp = m_services.showHelp;
    TExportfrm dialog(std::move(services), m_window);
    dialog.SetDefaultFile(m_services.programDir);
    TArticleTab* tab = m_services.activeTab();
    // Marked articles are passed only while the articles view is shown and a tab exists. For a
    // search tab MarkedStoredArticles gives nullopt, as it does when nothing is passed.
    if (m_services.articlesShown() && tab)
        dialog.SetMarkedArticles(AnalysisInput::MarkedStoredArticles(*tab));
    // The dialog runs modally and is destroyed when this method returns.
    dialog.exec();
}
