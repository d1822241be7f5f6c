#pragma once

#include "csvexporter.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class ArticleTable;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

// The export dialog "Artikel exportieren...": the fields to write, the file, and whether all stored
// articles or the marked rows of the active section tab are exported. OK runs the export with its
// progress; Abbrechen closes the dialog, or stops an export that is running (the lines written so
// far stay in the file).
class TExportfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExportfrm)

public:
    struct Services
    {
        ArticleTable* articles = nullptr;
        ArticleExport::Lookups lookups;
        std::function<void(const QString& topic)> showHelp;
    };

    TExportfrm(Services services, QWidget* parent = nullptr);
    ~TExportfrm() override;

    // The default file: the program directory + "kor-export.csv".
    void SetDefaultFile(const QString& programDir);
    // The article numbers of the marked rows of the active list over the database, in the order they
    // were marked; the option "Die markierten Artikel" is enabled only when such a list is given.
    void SetMarkedArticles(std::optional<QList<qint64>> marked);

    // Runs the export (the OK button).
    void OKBtnClick();
    // Closing the dialog while an export runs stops the export instead.
    void reject() override;

    QLabel* Label1 = nullptr;
    QListWidget* lstExport = nullptr;
    QPushButton* SelAllBtn = nullptr;
    QPushButton* SelNoneBtn = nullptr;
    QLineEdit* edFileName = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QRadioButton* chkExportAll = nullptr;
    QRadioButton* chkExportSel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    void setAllChecked(bool checked);
    void SpeedButton1Click();

    Services m_services;
    std::optional<QList<qint64>> m_marked;
    bool m_running = false;
    bool m_stopRequested = false;
};
