#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ArticleStore;
class IRunProgress;
class QDialog;
class QWidget;
class ReferenceData;
class SettingsFile;
class TTestPlugIn;

// The update centre and the old watch list as the main window offers them: the question at start
// whether to look for updates, the update centre (FindUpdateCmd) with the categories it brings,
// and "Aus Version 1 importieren..." (ImportCmd).
class TMaintenanceCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMaintenanceCommands)

public:
    struct Services
    {
        TTestPlugIn& module;
        ArticleStore& store;
        ReferenceData& reference;
        SettingsFile& settings;
        std::function<void(const QString& topic)> showHelp;
        // Runs after articles were imported (the count of ended incomplete articles).
        std::function<void()> articlesImported;
        // Where a long import shows its progress and stop panel.
        IRunProgress* progress = nullptr;
    };

    // `window` is the parent of the dialogs; the update centre is modal to it.
    TMaintenanceCommands(Services services, QWidget* window);

    // Asks whether to look for updates when the last check is due, opens the update centre on yes,
    // and notes the day of the question (with `decimalSeparator` in the number).
    void AskForUpdate(QChar decimalSeparator);
    // Opens the update centre without a nested loop of its own; it is released when it closes.
    void FindUpdateCmdExecute();
    void ImportCmdExecute();

signals:
    // The start-up question was answered with yes.
    void UpdateCentreRequested();
    // The update centre is about to be shown.
    void UpdateCentreOpened(QDialog* dialog);

private:
    Services m_services;
    QWidget* m_window;
};
