#pragma once

#include "findstate.h"

#include <QDate>
#include <QDialog>
#include <QTime>
#include <functional>
#include <optional>

class CategoryTable;
class FavoriteList;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class ReferenceData;
class SettingsFile;
struct TFindInfo;

// The search dialog "Suche...": collects the parameters of a site search or of a search in the
// stored articles. It only collects; the caller reads the fields after the search button closed it.
// The words and seller histories are recorded whenever it closes (unless it closed for a list of
// article numbers). What it keeps between openings and the rules of its fields are FindState's.
class TFindfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFindfrm)

public:
    enum class Mode
    {
        Site,     // "eBay-Suche", page "Ebay durchsuchen"
        Database, // "DB-Suche", page "gespeicherte Artikel durchsuchen"
    };

    // What the dialog needs from the program. The functions may be empty (the button then does
    // nothing more).
    struct Services
    {
        SettingsFile* settings = nullptr;
        ReferenceData* reference = nullptr;
        CategoryTable* categories = nullptr;
        FavoriteList* favorites = nullptr;
        // The path of a section, warning when it is gone.
        std::function<QString(int section)> sectionPath;
        // The section chooser; the chosen section's number, nullopt when cancelled.
        std::function<std::optional<int>()> chooseSection;
        // Opens the settings dialog (the my-name button when no member name is set).
        std::function<void()> showOptions;
        std::function<void(const QString& topic)> showHelp;
    };

    explicit TFindfrm(Services services, QWidget* parent = nullptr);
    ~TFindfrm() override;

    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }

    // Fills the fields from the last search (only the lists when searches are not remembered).
    void LoadLastSearch();
    // Writes the fields as the last search (nothing when searches are not remembered).
    void SaveLastSearch();

    // Copies the site fields into a search's parameters (the exclusion as its encoded term).
    void StoreToFindInfo(TFindInfo& info) const;
    // Fills the site fields from the favourite at that position; it then counts as loaded.
    void LoadFavorite(int position);

    // --- what the caller reads after the search button ---
    QString SearchText() const;
    bool SearchDesc() const;
    QString CategoryNumber() const { return m_categoryNumber; }
    int ArticleMode() const;
    QString ExcludeWords() const;
    QString MinPrice() const;
    QString MaxPrice() const;
    int SearchType() const;
    QString Seller() const;
    QString RegionName() const;
    int RegionIndex() const;
    bool ArticleNumberSearch() const { return m_articleNumbers; }
    // Stored-articles mode.
    bool SearchInNoteChecked() const;
    bool KindChecked(int kind) const; // 0 "Auktionen" ... 3 "Powerauktionen"
    bool WithImage() const;
    bool PrivateOnly() const;
    bool SearchInSection() const;
    int SectionChoice() const { return m_sectionChoice; }
    bool EndDateChecked() const;
    int TimeTypeIndex() const; // 0 "am", 1 "vor", 2 "nach"; -1 none
    QDate EndDateValue() const;
    bool EndTimeChecked() const;
    QTime EndTimeValue() const;

    QString MainCategoryNumber() const { return m_mainCategoryNumber; }
    int LoadedFavorite() const { return m_loadedFavorite; }
    const SearchHistory& FindHistory() const { return m_state.Words(); }
    const SearchHistory& SellerHistory() const { return m_state.Sellers(); }

    // --- commands (the buttons and menu items) ---
    void ResetFields();            // "&Zurücksetzen"
    void InsertMyName();           // the my-name button
    void ClearFindHistory();       // the clear-history button
    void SearchArticleNumbers();   // "Artikelnummern"
    void ChooseSubCategory();      // the sub-category button
    void ChooseSection();          // the section button
    void AddCurrentToFavorites();  // "Aktuelle Suche hinzufügen..."
    void SaveUnderOldName();       // "Aktuelle Suche unter altem Namen speichern"
    // Rebuilds the favourites menu as when it opens.
    void PrepareFavoritesMenu();
    // Appends (or chooses, when offered already) a sub-category by its number.
    void SelectSubCategory(const QString& number);

    // The controls, by the names the stored-articles search knows them.
    QComboBox* edFind = nullptr;
    QToolButton* btnClearHistory = nullptr;
    QComboBox* lstCategory = nullptr;
    QToolButton* btnSubCat = nullptr;
    QLineEdit* edMin = nullptr;
    QLineEdit* edMax = nullptr;
    QComboBox* edSeller = nullptr;
    QToolButton* btnMyName = nullptr;
    QComboBox* lstRegion = nullptr;
    QTabWidget* Pages = nullptr;
    QWidget* EbayPage = nullptr;
    QWidget* DbPage = nullptr;
    // Site page.
    QComboBox* lstSearchType = nullptr;
    QCheckBox* chkSearchDesc = nullptr;
    QComboBox* lstArticleMode = nullptr;
    QLineEdit* edExclude = nullptr;
    QPushButton* btnArticleNumbers = nullptr;
    // Stored-articles page.
    QCheckBox* SearchSection = nullptr;
    QLineEdit* edSection = nullptr;
    QToolButton* btnSection = nullptr;
    QCheckBox* SearchInNote = nullptr;
    QCheckBox* chkWithImage = nullptr;
    QCheckBox* chkPrivate = nullptr;
    QListWidget* DbArticleMode = nullptr;
    QCheckBox* chkEndDate = nullptr;
    QComboBox* TimeType = nullptr;
    QDateEdit* EndDate = nullptr;
    QCheckBox* chkEndTime = nullptr;
    QTimeEdit* EndTime = nullptr;
    // Buttons.
    QPushButton* btnHelp = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnFavorites = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* FavoritesMenu = nullptr;
    QAction* SaveOldNameCmd = nullptr;
    QAction* AddFavoriteCmd = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void categoryChanged();
    void updateSubCatButton();
    void updateSectionControls();
    void updateDateControls();
    void kindChanged(QListWidgetItem* item);
    void setSectionChoice(int section);
    void chooseCategoryEntry(int index);
    // The category box's entry of a (sub-)category by its number, listed with its path when it is
    // not offered yet.
    int offerCategory(const QString& number);
    void dropOfferedCategories();
    void fillHistoryBox(QComboBox* box, const SearchHistory& history);

    Services m_services;
    Mode m_mode = Mode::Site;
    FindState m_state;
    QString m_categoryNumber;
    QString m_mainCategoryNumber;
    int m_sectionChoice = 0;
    int m_loadedFavorite = -1;
    bool m_articleNumbers = false;
    bool m_checkingKinds = false;
};
