#pragma once

#include <QDialog>

class CategoryTable;
class QLabel;
class QProgressBar;
class QPushButton;
class SettingsFile;
class TCategoryUpdate;
class TModuleUpdater;
class TTestPlugIn;

// The update centre "Update-Center": the module update, the category update and the clock of the
// site, in three framed sections. The work itself is done by TModuleUpdater and TCategoryUpdate;
// the dialog shows their status and progress.
class TUpdateFrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUpdateFrm)

public:
    static constexpr const char* ProgramVersion = "2.06";

    TUpdateFrm(TTestPlugIn& module, CategoryTable& categories, SettingsFile& settings, QWidget* parent = nullptr);
    ~TUpdateFrm() override;

    TModuleUpdater& Updater() { return *m_updater; }
    TCategoryUpdate& CategoryUpdate() { return *m_categoryUpdate; }

    QLabel* lblProgramVersion = nullptr;
    QLabel* lblModuleVersion = nullptr;
    QLabel* lblOnlineVersion = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* Button1 = nullptr; // "Starten"
    QPushButton* Button2 = nullptr; // "Stopp"
    QPushButton* CatBtn = nullptr;
    QPushButton* TimeBtn = nullptr;
    QLabel* lblSiteTime = nullptr;      // the measured difference to the site's time
    QPushButton* ClearTimeBtn = nullptr; // forgets it: counting in local time again
    QPushButton* HelpBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The category update (the button's handler while idle).
    void RunCategoryUpdate();
    // "Schließen": asks a running category update to stop first.
    void reject() override;

signals:
    void HelpRequested(const QString& topic);
    // The category table changed: the main window reloads its top-level categories.
    void CategoriesUpdated();
    // A new module is in use.
    void ModuleReplaced();

private:
    void CatBtnClick();
    void TimeBtnClick();
    void ClearTimeBtnClick();
    void showSiteTime();
    void setModuleWorkRunning(bool running);
    QString moduleText(unsigned index);

    TTestPlugIn& m_module;
    CategoryTable& m_categories;
    SettingsFile& m_settings;
    TModuleUpdater* m_updater = nullptr;
    TCategoryUpdate* m_categoryUpdate = nullptr;
};
