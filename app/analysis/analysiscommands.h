#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ArticleStore;
class QAction;
class QWidget;
class ReferenceData;
class SettingsFile;
class TArticleTab;
class TStatisticsView;

// The statistics view and the export as the main window offers them: what the view counts (the
// active article list's marked rows, or the section selected in the tree), its four choices from
// start to close, and the command "Artikel exportieren..." (ExportCmd).
class TAnalysisCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAnalysisCommands)

public:
    struct Services
    {
        TStatisticsView& view;
        ArticleStore& store;
        ReferenceData& reference;
        SettingsFile& settings;
        QAction* exportCmd = nullptr;
        // The active tab of the articles view, or null.
        std::function<TArticleTab*()> activeTab;
        // Whether the articles view is the one shown.
        std::function<bool()> articlesShown;
        // The number of the node selected in the section tree, if any.
        std::function<std::optional<int>()> selectedSection;
        // The path of a stored article's section as the export writes it.
        std::function<QString(const QString& articleNumber)> sectionPath;
        std::function<void(const QString& topic)> showHelp;
        QString programDir; // the export file's default folder
    };

    // `window` is the parent of the export dialog.
    TAnalysisCommands(Services services, QWidget* window);

    // The view's currency box lists the loaded currencies; the four choices come back as they were
    // left at the last close.
    void LoadChoices();
    void SaveChoices();

    void ExportCmdExecute();

private:
    Services m_services;
    QWidget* m_window;
};
