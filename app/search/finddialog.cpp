/*
 * A search dialog with two modes: the site mode, whose fields become a site search or a favourite,
 * and the database mode for stored articles, which shows the other page. The shared fields sit
 * above the two pages. FindState loads and saves the last search and the word and seller
 * histories, and decides which end-time controls and price keys are allowed. Sub-categories chosen
 * in TSubCatfrm or kept in a search are offered as extra category lines appended to ReferenceData
 * and the box, and are dropped again once the last search is saved or the dialog goes away. The
 * favourites button's menu loads a favourite into the fields and stores the fields back into the
 * shared FavoriteList.
 */
#include "finddialog.h"

#include "categorytable.h"
#include "favoritelist.h"
#include "favoritesmenu.h"
#include "findinfo.h"
#include "inputbox.h"
#include "korkeys.h"
#include "referencedata.h"
#include "services.h"
#include "settings.h"
#include "subcategorydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Typing limit of the words and seller boxes; SearchArticleNumbers lifts it for the words box.
constexpr int MaxTextLength = 100;
// Smallest client size; the layout may make the dialog larger.
const QSize LayoutClientSize(419, 484);

const QString AllCategories = QStringLiteral("Alle Kategorien");
const QString FavoriteLoadHint = QStringLiteral("Diese gespeicherte Suchanfrage laden...");
const QString KindsMessage = QStringLiteral("Es muss mindestens eine Rubrik markiert sein.");
const QString PriceCaption = QStringLiteral("Preisskala");
const QString PriceMessage =
    QStringLiteral("In diesem Feld ist nur die Eingabe von den Zeichen 0-9 und Komma erlaubt.");
// Four lines, kept as they are shown, with the blank at the end of the second.
const QString ArticleNumbersPrompt = QStringLiteral("Gebe hier durch Komma getrennte Artikel-\n"
                                                    "nummern an. Beachte, dass derzeit nur \n"
                                                    "Artikelnummern von laufenden Artikeln\n"
                                                    "funktionieren:");

QToolButton* smallButton(const QString& objectName, const QString& text, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // "..." or "X" says nothing to a screen reader: the button is named by what it does.
    button->setAccessibleName(hint);
    return button;
}

// NoInsert keeps Enter from adding the typed text to the list, whose items come only from the
// histories through fillHistoryBox. Inline completion fills in the rest of a matching entry while
// typing, ignoring case.
QComboBox* historyBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(MaxTextLength);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return box;
}

// A value out of range leaves the box on its current entry, e.g. a stored article mode of 5 with
// three entries keeps the one chosen before.
void selectIndex(QComboBox* box, int index)
{
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

} // namespace

TFindfrm::TFindfrm(Services services, QWidget* parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("Findfrm"));
    setWindowTitle(QStringLiteral("Suche..."));
    // The controls exist only after this, so every later step here depends on it coming first.
    buildControls();
    m_state.LoadHistories();
    fillHistoryBox(edFind, m_state.Words());
    fillHistoryBox(edSeller, m_state.Sellers());
    // Site mode by default; MakeFindDialog may switch it afterwards.
    SetMode(Mode::Site);
    setFixedSize(sizeHint().expandedTo(LayoutClientSize));
    edFind->setFocus();
}

TFindfrm::~TFindfrm()
{
    // Appended category lines live in ReferenceData, which the dialog only points to, so they are
    // removed here.
    dropOfferedCategories();
}

void TFindfrm::buildControls()
{
    auto* top = new QGridLayout();
    int row = 0;
    // Puts a label with its buddy in column 0 of the current row; the caller advances row with
    // row++ when it adds the row's last widget.
    auto label = [this, top, &row](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(buddy);
        top->addWidget(l, row, 0);
        return l;
    };

    edFind = historyBox(QStringLiteral("edFind"), this);
    btnClearHistory = smallButton(QStringLiteral("btnClearHistory"), QStringLiteral("X"),
                                  QStringLiteral("Die letzten Suchbegriffe aus dieser Liste löschen"), this);
    label(QStringLiteral("&Suchen nach:"), edFind);
    top->addWidget(edFind, row, 1, 1, 3);
    top->addWidget(btnClearHistory, row++, 4);

    lstCategory = new QComboBox(this);
    lstCategory->setObjectName(QStringLiteral("lstCategory"));
    btnSubCat = smallButton(QStringLiteral("btnSubCat"), QStringLiteral("..."), QStringLiteral("Unterkategorie wählen"),
                            this);
    label(QStringLiteral("&Kategorie:"), lstCategory);
    top->addWidget(lstCategory, row, 1, 1, 3);
    top->addWidget(btnSubCat, row++, 4);

    // One validator for both price boxes: only digits and commas can be typed, and an empty box is
    // accepted.
    auto* priceValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), this);
    edMin = new QLineEdit(this);
    edMin->setObjectName(QStringLiteral("edMin"));
    edMax = new QLineEdit(this);
    edMax->setObjectName(QStringLiteral("edMax"));
    for (QLineEdit* price : {edMin, edMax}) {
        // The design's 46 pixels hold six digits; a larger font gets the room for them too.
        price->setFixedWidth(std::max(46, price->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12));
        price->setValidator(priceValidator);
        // Keys are also checked in eventFilter, which shows a message for a refused key.
        price->installEventFilter(this);
    }
    label(QStringLiteral("&Gebot von"), edMin);
    auto* prices = new QHBoxLayout();
    prices->addWidget(edMin);
    auto* upTo = new QLabel(QStringLiteral("EUR b&is"), this);
    upTo->setBuddy(edMax);
    prices->addWidget(upTo);
    prices->addWidget(edMax);
    prices->addWidget(new QLabel(QStringLiteral("EUR"), this));
    prices->addStretch();
    top->addLayout(prices, row++, 1, 1, 3);

    edSeller = historyBox(QStringLiteral("edSeller"), this);
    btnMyName = smallButton(QStringLiteral("btnMyName"), QStringLiteral("Ich"),
                            QStringLiteral("Meinen Mitgliedsnamen einfügen (nur nach meinen Verkäufen suchen)"), this);
    label(QStringLiteral("&Verkäufer:"), edSeller);
    top->addWidget(edSeller, row, 1, 1, 3);
    top->addWidget(btnMyName, row++, 4);

    lstRegion = new QComboBox(this);
    lstRegion->setObjectName(QStringLiteral("lstRegion"));
    label(QStringLiteral("R&egion:"), lstRegion);
    top->addWidget(lstRegion, row++, 1, 1, 3);
    top->setColumnStretch(1, 1);

    // The pages of the two modes; the page of the other mode is taken out of the tab row.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    EbayPage = new QWidget(Pages);
    EbayPage->setObjectName(QStringLiteral("EbayPage"));
    auto* ebay = new QGridLayout(EbayPage);
    lstSearchType = new QComboBox(EbayPage);
    lstSearchType->setObjectName(QStringLiteral("lstSearchType"));
    // The search type and the article mode are kept as these box indexes in the last search and in
    // favourites.
    lstSearchType->addItems({QStringLiteral("Alle Wörter"), QStringLiteral("Irgendeines der Wörter"),
                             QStringLiteral("Exakter Satz")});
    auto* typeLabel = new QLabel(QStringLiteral("Such&typ:"), EbayPage);
    typeLabel->setBuddy(lstSearchType);
    ebay->addWidget(typeLabel, 0, 0);
    ebay->addWidget(lstSearchType, 0, 1);
    chkSearchDesc = new QCheckBox(QStringLiteral("in Artikel&bezeichnung und Beschreibung suchen"), EbayPage);
    chkSearchDesc->setObjectName(QStringLiteral("chkSearchDesc"));
    ebay->addWidget(chkSearchDesc, 1, 0, 1, 2);
    lstArticleMode = new QComboBox(EbayPage);
    lstArticleMode->setObjectName(QStringLiteral("lstArticleMode"));
    lstArticleMode->addItems(
        {QStringLiteral("Alle Artikel"), QStringLiteral("Nur Auktionen"), QStringLiteral("Nur Sofort-Kaufen")});
    auto* modeLabel = new QLabel(QStringLiteral("&Rubrik:"), EbayPage);
    modeLabel->setBuddy(lstArticleMode);
    ebay->addWidget(modeLabel, 2, 0);
    ebay->addWidget(lstArticleMode, 2, 1);
    edExclude = new QLineEdit(EbayPage);
    edExclude->setObjectName(QStringLiteral("edExclude"));
    auto* excludeLabel = new QLabel(QStringLiteral("&Auszuschließende Wörter:"), EbayPage);
    excludeLabel->setBuddy(edExclude);
    ebay->addWidget(excludeLabel, 3, 0);
    ebay->addWidget(edExclude, 3, 1);
    btnArticleNumbers = new QPushButton(QStringLiteral("Artikelnummern"), EbayPage);
    btnArticleNumbers->setObjectName(QStringLiteral("btnArticleNumbers"));
    btnArticleNumbers->setToolTip(QStringLiteral("Nach Artikelnummern (von laufenden Artikeln) suchen"));
    btnArticleNumbers->setStatusTip(btnArticleNumbers->toolTip());
    btnArticleNumbers->setAutoDefault(false);
    ebay->addWidget(btnArticleNumbers, 4, 1, Qt::AlignRight);
    ebay->setRowStretch(5, 1);

    DbPage = new QWidget(Pages);
    DbPage->setObjectName(QStringLiteral("DbPage"));
    auto* db = new QGridLayout(DbPage);
    SearchSection = new QCheckBox(QStringLiteral("Nur bestimmte Sek&tion durchsuchen:"), DbPage);
    SearchSection->setObjectName(QStringLiteral("SearchSection"));
    db->addWidget(SearchSection, 0, 0, 1, 3);
    edSection = new QLineEdit(DbPage);
    edSection->setObjectName(QStringLiteral("edSection"));
    edSection->setReadOnly(true);
    edSection->setAutoFillBackground(true);
    edSection->setAccessibleName(QStringLiteral("Sektion"));
    btnSection = smallButton(QStringLiteral("btnSection"), QStringLiteral("..."), QStringLiteral("Sektion wählen"),
                             DbPage);
    db->addWidget(edSection, 1, 0, 1, 2);
    db->addWidget(btnSection, 1, 2);
    SearchInNote = new QCheckBox(QStringLiteral("&Notiz durchsuchen"), DbPage);
    SearchInNote->setObjectName(QStringLiteral("SearchInNote"));
    chkWithImage = new QCheckBox(QStringLiteral("Nur mit &Bild"), DbPage);
    chkWithImage->setObjectName(QStringLiteral("chkWithImage"));
    chkPrivate = new QCheckBox(QStringLiteral("Nur P&rivatauktionen"), DbPage);
    chkPrivate->setObjectName(QStringLiteral("chkPrivate"));
    db->addWidget(SearchInNote, 2, 0, 1, 2);
    db->addWidget(chkWithImage, 3, 0, 1, 2);
    db->addWidget(chkPrivate, 4, 0, 1, 2);
    DbArticleMode = new QListWidget(DbPage);
    DbArticleMode->setObjectName(QStringLiteral("DbArticleMode"));
    DbArticleMode->setAccessibleName(QStringLiteral("Rubrik"));
    // Four kinds, all checked at first; LoadLastSearch, SaveLastSearch and kindChanged count on
    // exactly four rows in this order.
    for (const QString& kind : {QStringLiteral("Auktionen"), QStringLiteral("Sofort-Kaufen"), QStringLiteral("Beides"),
                                QStringLiteral("Powerauktionen")}) {
        auto* item = new QListWidgetItem(kind, DbArticleMode);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Limits the list to the height of its four rows, both frame sides and four pixels.
    DbArticleMode->setMaximumHeight(DbArticleMode->sizeHintForRow(0) * 4 + 2 * DbArticleMode->frameWidth() + 4);
    auto* kindsLabel = new QLabel(QStringLiteral("R&ubrik:"), DbPage);
    kindsLabel->setBuddy(DbArticleMode);
    db->addWidget(kindsLabel, 2, 2);
    db->addWidget(DbArticleMode, 3, 2, 3, 1);
    chkEndDate = new QCheckBox(QStringLiteral("En&dzeit:"), DbPage);
    chkEndDate->setObjectName(QStringLiteral("chkEndDate"));
    TimeType = new QComboBox(DbPage);
    TimeType->setObjectName(QStringLiteral("TimeType"));
    TimeType->addItems({QStringLiteral("am"), QStringLiteral("vor"), QStringLiteral("nach")});
    EndDate = new QDateEdit(DbPage);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setAccessibleName(QStringLiteral("Enddatum"));
    EndDate->setCalendarPopup(true);
    EndDate->setDisplayFormat(FindState::DateFormat());
    chkEndTime = new QCheckBox(DbPage);
    chkEndTime->setObjectName(QStringLiteral("chkEndTime"));
    chkEndTime->setAccessibleName(QStringLiteral("Uhrzeit berücksichtigen"));
    EndTime = new QTimeEdit(DbPage);
    EndTime->setObjectName(QStringLiteral("EndTime"));
    EndTime->setAccessibleName(QStringLiteral("Uhrzeit"));
    EndTime->setDisplayFormat(FindState::TimeFormat());
    auto* end = new QHBoxLayout();
    end->addWidget(chkEndDate);
    end->addWidget(TimeType);
    end->addWidget(EndDate);
    end->addWidget(chkEndTime);
    end->addWidget(EndTime);
    end->addStretch();
    db->addLayout(end, 6, 0, 1, 3);
    db->setColumnStretch(0, 1);
    db->setRowStretch(7, 1);

    Pages->addTab(EbayPage, QStringLiteral("Ebay durchsuchen"));
    Pages->addTab(DbPage, QStringLiteral("gespeicherte Artikel durchsuchen"));

    btnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnReset = new QPushButton(QStringLiteral("&Zurücksetzen"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnFavorites = new QPushButton(QStringLiteral("Favoriten"), this);
    btnFavorites->setObjectName(QStringLiteral("btnFavorites"));
    btnSearch = new QPushButton(QStringLiteral("eBay-Suche"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnHelp, btnReset, btnFavorites, btnCancel})
        b->setAutoDefault(false);

    // BuildFavoritesMenu treats the first three items as fixed and the third as the separator it
    // shows or hides, so this order and count must stay.
    FavoritesMenu = new QMenu(btnFavorites);
    FavoritesMenu->setObjectName(QStringLiteral("FavoritesMenu"));
    SaveOldNameCmd = FavoritesMenu->addAction(QStringLiteral("Aktuelle Suche unter altem Namen speichern"));
    SaveOldNameCmd->setObjectName(QStringLiteral("SaveOldNameCmd"));
    SaveOldNameCmd->setStatusTip(QStringLiteral("Die zuvor geöffnete Suchanfrage unter dem alten Namen speichern"));
    AddFavoriteCmd = FavoritesMenu->addAction(QStringLiteral("Aktuelle Suche hinzufügen..."));
    AddFavoriteCmd->setObjectName(QStringLiteral("AddFavoriteCmd"));
    AddFavoriteCmd->setStatusTip(QStringLiteral("Die gerade aktive Suchanfrage als Favorit speichern..."));
    FavoritesMenu->addSeparator();
    FavoritesMenu->setToolTipsVisible(true);
    btnFavorites->setMenu(FavoritesMenu);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnReset);
    buttons->addWidget(btnFavorites);
    buttons->addStretch();
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    connect(lstCategory, &QComboBox::currentIndexChanged, this, &TFindfrm::categoryChanged);
    connect(btnSubCat, &QToolButton::clicked, this, &TFindfrm::ChooseSubCategory);
    connect(btnClearHistory, &QToolButton::clicked, this, &TFindfrm::ClearFindHistory);
    connect(btnMyName, &QToolButton::clicked, this, &TFindfrm::InsertMyName);
    connect(btnArticleNumbers, &QPushButton::clicked, this, &TFindfrm::SearchArticleNumbers);
    connect(SearchSection, &QCheckBox::toggled, this, &TFindfrm::updateSectionControls);
    connect(btnSection, &QToolButton::clicked, this, &TFindfrm::ChooseSection);
    connect(DbArticleMode, &QListWidget::itemChanged, this, &TFindfrm::kindChanged);
    connect(chkEndDate, &QCheckBox::toggled, this, &TFindfrm::updateDateControls);
    connect(chkEndTime, &QCheckBox::toggled, this, &TFindfrm::updateDateControls);
    connect(TimeType, &QComboBox::currentIndexChanged, this, &TFindfrm::updateDateControls);
    connect(btnReset, &QPushButton::clicked, this, &TFindfrm::ResetFields);
    // Search only accepts the dialog; the caller reads the fields afterwards.
    connect(btnSearch, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(m_mode == Mode::Site ? QStringLiteral("dlg_suche") : QStringLiteral("dbsearch"));
    });
    // Rebuilt every time the menu opens, so it shows the favourites as they are then.
    connect(FavoritesMenu, &QMenu::aboutToShow, this, &TFindfrm::PrepareFavoritesMenu);
    connect(SaveOldNameCmd, &QAction::triggered, this, &TFindfrm::SaveUnderOldName);
    connect(AddFavoriteCmd, &QAction::triggered, this, &TFindfrm::AddCurrentToFavorites);

    // Sets the first enabled states; from here on the toggled and index signals keep them up to
    // date.
    updateSectionControls();
    updateDateControls();
}

void TFindfrm::fillHistoryBox(QComboBox* box, const SearchHistory& history)
{
    // The typed text is saved before clear() empties it and put back afterwards; the blocker keeps
    // the refill from emitting change signals.
    const QString text = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(history.Items());
    box->setEditText(text);
}

// ---------------------------------------------------------------------------------------------
// Mode

void TFindfrm::SetMode(Mode mode)
{
    m_mode = mode;
    const bool site = mode == Mode::Site;
    btnSearch->setText(site ? QStringLiteral("eBay-Suche") : QStringLiteral("DB-Suche"));
    // Only the other mode's tab is hidden; its page stays, so its fields keep their values and are
    // still saved with the last search.
    Pages->setTabVisible(Pages->indexOf(EbayPage), site);
    Pages->setTabVisible(Pages->indexOf(DbPage), !site);
    Pages->setCurrentWidget(site ? EbayPage : DbPage);
}

// ---------------------------------------------------------------------------------------------
// The last search

void TFindfrm::LoadLastSearch()
{
    SettingsFile& settings = *m_services.settings;
    ReferenceData& reference = *m_services.reference;

    // 1. The lists.
    dropOfferedCategories();
    {
        // Appended sub-category lines were dropped just before, so the box gets only the reference
        // lines. The blocker keeps categoryChanged from running on each added item; it runs once
        // below. Entry 0 is AllCategories, so category line i is entry i + 1.
        const QSignalBlocker blocker(lstCategory);
        lstCategory->clear();
        lstCategory->addItem(AllCategories);
        for (const ReferenceData::CategoryLine& line : reference.CategoryLines())
            lstCategory->addItem(line.name);
        lstCategory->setCurrentIndex(0);
    }
    m_categoryNumber.clear();
    lstRegion->clear();
    lstRegion->addItems(reference.FillRegionList());
    // An empty region list gets no current entry.
    lstRegion->setCurrentIndex(lstRegion->count() > 0 ? 0 : -1);
    lstArticleMode->setCurrentIndex(0);
    lstSearchType->setCurrentIndex(0);
    categoryChanged();

    // 2.
    const std::optional<FindState::LastSearch> last = FindState::Load(settings, HostServices::Clock().Now());
    // Without a stored last search, the defaults set above stay.
    if (!last)
        return;

    // 3. Words, descriptions, category.
    edFind->setEditText(last->text);
    chkSearchDesc->setChecked(last->desc);
    // A category of -1 is read as a sub-category kept by number, which is offered as an extra line
    // and chosen; an index above 0 within the box is chosen as it is; 0 or an index beyond the box
    // leaves AllCategories.
    if (last->category == -1) {
        if (!last->subCategory.isEmpty())
            chooseCategoryEntry(offerCategory(last->subCategory));
    } else if (last->category > 0 && last->category < lstCategory->count()) {
        chooseCategoryEntry(last->category);
    }
    categoryChanged();

    // 4.
    selectIndex(lstArticleMode, last->articleMode);
    edExclude->setText(last->exclude);
    edMin->setText(last->minPrice);
    edMax->setText(last->maxPrice);
    selectIndex(lstSearchType, last->searchType);
    edSeller->setEditText(last->seller);
    // The region is kept as a box index, so it selects by position in the current list.
    selectIndex(lstRegion, last->region);

    // 5. The kinds.
    {
        // Blocked so kindChanged neither checks nor warns while the stored set is restored.
        const QSignalBlocker blocker(DbArticleMode);
        for (int k = 0; k < 4; ++k)
            DbArticleMode->item(k)->setCheckState(last->kinds[k] ? Qt::Checked : Qt::Unchecked);
    }

    // 6.
    SearchInNote->setChecked(last->inNote);
    SearchSection->setChecked(last->inSection);
    // Fills the section box even while searching in a section is off.
    setSectionChoice(last->section);
    chkWithImage->setChecked(last->withImage);
    chkPrivate->setChecked(last->privateOnly);
    chkEndDate->setChecked(last->endDate);
    chkEndTime->setChecked(last->endTime);
    selectIndex(TimeType, last->timeType);
    EndDate->setDate(last->date);
    EndTime->setTime(last->time);

    // 7.
    updateSectionControls();
    // Checkboxes set above to the value they already had emit no toggled signal, so the enabled
    // states are brought up to date here.
    updateDateControls();
}

void TFindfrm::SaveLastSearch()
{
    FindState::LastSearch last;
    last.text = SearchText();
    last.desc = SearchDesc();
    // The box index is kept together with the category number, which may be a sub-category's.
    last.category = lstCategory->currentIndex();
    last.subCategory = m_categoryNumber;
    last.articleMode = ArticleMode();
    last.exclude = ExcludeWords();
    last.minPrice = MinPrice();
    last.maxPrice = MaxPrice();
    last.searchType = SearchType();
    last.seller = Seller();
    last.region = RegionIndex();
    for (int k = 0; k < 4; ++k)
        last.kinds[k] = KindChecked(k);
    last.inNote = SearchInNoteChecked();
    last.inSection = SearchInSection();
    last.section = m_sectionChoice;
    last.withImage = WithImage();
    last.privateOnly = PrivateOnly();
    last.endDate = chkEndDate->isChecked();
    last.endTime = chkEndTime->isChecked();
    last.timeType = TimeType->currentIndex();
    last.date = EndDate->date();
    last.time = EndTime->time();
    // The sub-categories offered in the box are dropped once they are kept by number.
    if (FindState::Save(*m_services.settings, last, m_services.reference->TopCategoryCount()))
        dropOfferedCategories();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TFindfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for resets the dialog; a spontaneous one from the window system
    // leaves everything as the user left it.
    if (event->spontaneous())
        return;
    // Histories are read again on each opening, so a dialog shown again lists what was recorded
    // since.
    m_state.LoadHistories();
    fillHistoryBox(edFind, m_state.Words());
    fillHistoryBox(edSeller, m_state.Sellers());
    updateSubCatButton();
    // No favourite is loaded at the start of a showing, so SaveUnderOldName does nothing until one
    // is.
    m_loadedFavorite = -1;
    updateSectionControls();
    // Cleared here because SearchArticleNumbers sets it just before it closes the dialog.
    m_articleNumbers = false;
    edFind->setFocus();
}

void TFindfrm::done(int result)
{
    // done() runs for accept and cancel alike, so the words and seller go into the histories
    // either way, except after an article number search.
    if (!m_articleNumbers)
        m_state.RecordClose(SearchText(), Seller());
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// Categories

void TFindfrm::updateSubCatButton()
{
    // FindState decides from the box index and the count of top categories whether a sub-category
    // can be chosen.
    btnSubCat->setEnabled(
        FindState::SubCategoryChoosable(lstCategory->currentIndex(), m_services.reference->TopCategoryCount()));
}

void TFindfrm::categoryChanged()
{
    updateSubCatButton();
    // The number follows the box entry; the main number is taken only while a sub-category can be
    // chosen, so it keeps the entry that TSubCatfrm starts from.
    m_categoryNumber = m_services.reference->getCategoryNum(lstCategory->currentIndex());
    if (btnSubCat->isEnabled())
        m_mainCategoryNumber = m_categoryNumber;
}

void TFindfrm::chooseCategoryEntry(int index)
{
    if (index < 0 || index >= lstCategory->count())
        return;
    // Setting the index the box already has emits no change, so categoryChanged is then called
    // directly; either way it runs once.
    if (lstCategory->currentIndex() == index)
        categoryChanged();
    else
        lstCategory->setCurrentIndex(index);
}

int TFindfrm::offerCategory(const QString& number)
{
    ReferenceData& reference = *m_services.reference;
    const QString path = CategoryPath(*m_services.categories, number);
    // A sub-category offered already is chosen again instead of being listed twice.
    const QList<ReferenceData::CategoryLine>& lines = reference.CategoryLines();
    // Lines from TopCategoryCount on are the appended ones; a match must also have its box entry
    // at i + 1.
    for (qsizetype i = reference.TopCategoryCount(); i < lines.size(); ++i) {
        if (lines[i].number == number && lines[i].name == path && i + 1 < lstCategory->count())
            return static_cast<int>(i + 1);
    }
    // Added to the reference lines and the box together, so lines and entries keep their offset of
    // one; the blocker stops categoryChanged, and the caller chooses the new last entry.
    reference.AppendCategoryLine(path, number);
    const QSignalBlocker blocker(lstCategory);
    lstCategory->addItem(path);
    return lstCategory->count() - 1;
}

void TFindfrm::dropOfferedCategories()
{
    if (m_services.reference)
        m_services.reference->DropAppendedCategoryLines();
}

void TFindfrm::SelectSubCategory(const QString& number)
{
    if (number.isEmpty())
        return;
    chooseCategoryEntry(offerCategory(number));
    // Set after choosing the entry, because categoryChanged there overwrites m_categoryNumber from
    // the box index; the button goes off since the pick is already a sub-category.
    m_categoryNumber = number;
    btnSubCat->setEnabled(false);
}

void TFindfrm::ChooseSubCategory()
{
    TSubCatfrm dialog(*m_services.categories, m_mainCategoryNumber, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cancel or no chosen category changes nothing; the id becomes a number string.
    if (const std::optional<qint64> id = dialog.ChosenCategory())
        SelectSubCategory(QString::number(*id));
}

// ---------------------------------------------------------------------------------------------
// Fields and commands

bool TFindfrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edMin || watched == edMax) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (FindState::RefusesPriceKey(key->text(), key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ShowMessage(MessageIcon::Error, PriceCaption, PriceMessage);
            // The key is consumed after the message, so it never reaches the price box.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFindfrm::ResetFields()
{
    edFind->setEditText(QString());
    {
        // Blocked so categoryChanged does not run; its results are set by hand below: no number
        // and no sub-category button.
        const QSignalBlocker blocker(lstCategory);
        lstCategory->setCurrentIndex(0);
    }
    m_categoryNumber.clear();
    btnSubCat->setEnabled(false);
    lstArticleMode->setCurrentIndex(0);
    lstSearchType->setCurrentIndex(0);
    chkSearchDesc->setChecked(false);
    edExclude->clear();
    edMin->clear();
    edMax->clear();
    edSeller->setEditText(QString());
    lstRegion->setCurrentIndex(lstRegion->count() > 0 ? 0 : -1);
    SearchSection->setChecked(false);
    updateSectionControls();
    SearchInNote->setChecked(false);
    chkWithImage->setChecked(false);
    chkPrivate->setChecked(false);
    {
        const QSignalBlocker blocker(DbArticleMode);
        // Blocked so kindChanged's check stays out of it while all kinds are checked again.
        for (int k = 0; k < DbArticleMode->count(); ++k)
            DbArticleMode->item(k)->setCheckState(Qt::Checked);
    }
    chkEndDate->setChecked(false);
    updateDateControls();
    edFind->setFocus();
}

void TFindfrm::InsertMyName()
{
    SettingsFile& settings = *m_services.settings;
    // An empty name offers the options; after they close the name is read again, and if it is
    // still empty the seller box stays as it was.
    QString name = settings.Get(KorKeys::Username);
    if (name.isEmpty()) {
        const MessageAnswer answer = ShowMessage(
            MessageIcon::Warning, QStringLiteral("Mitgliedsname fehlt"),
            QStringLiteral("Der Mitgliedsname wurde noch nicht angegeben. Wenn Du nach Deinen Auktionen suchen "
                           "willst, musst Du diesen in den Optionen angeben. Willst Du jetzt die Optionen aufrufen?"),
            MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes)
            return;
        if (m_services.showOptions)
            m_services.showOptions();
        name = settings.Get(KorKeys::Username);
    }
    if (!name.isEmpty())
        edSeller->setEditText(name);
}

void TFindfrm::ClearFindHistory()
{
    // Only the words history is cleared; the seller history stays.
    m_state.ClearWords();
    fillHistoryBox(edFind, m_state.Words());
}

void TFindfrm::SearchArticleNumbers()
{
    InputRequest request;
    request.caption = QStringLiteral("Artikelnummern eingeben");
    request.prompt = ArticleNumbersPrompt;
    request.multiLine = true;
    request.picture = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    request.inputHeight = 200;
    const std::optional<QString> numbers = AskInput(this, request);
    // Cancel or an empty entry leaves the fields alone.
    if (!numbers || numbers->isEmpty())
        return;
    // The other fields are reset so only the numbers are searched.
    ResetFields();
    // A long list must reach the search whole; the typing limit is for the words box only.
    edFind->lineEdit()->setMaxLength(32767);
    // E.g. 123,456 becomes (123,456) in the words box.
    edFind->setEditText(QLatin1Char('(') + *numbers + QLatin1Char(')'));
    // Set before the click, which closes the dialog; done() then keeps the numbers out of the
    // history.
    m_articleNumbers = true;
    btnSearch->click();
}

void TFindfrm::kindChanged(QListWidgetItem* item)
{
    // The guard keeps the itemChanged that re-checking below emits from coming back in here; a
    // null item is ignored.
    if (m_checkingKinds || !item)
        return;
    std::array<bool, 4> kinds{};
    for (int k = 0; k < 4; ++k)
        kinds[k] = KindChecked(k);
    if (FindState::KindsAllowed(kinds))
        return;
    ShowMessage(MessageIcon::Warning, windowTitle(), KindsMessage);
    m_checkingKinds = true;
    // The item just changed is checked again after the message, e.g. unchecking the one checked
    // kind when FindState refuses that set.
    item->setCheckState(Qt::Checked);
    m_checkingKinds = false;
}

void TFindfrm::updateSectionControls()
{
    const bool on = SearchSection->isChecked();
    edSection->setEnabled(on);
    btnSection->setEnabled(on);
    QPalette palette = edSection->palette();
    // The read-only edit fills its background from the palette: the base colour when on, the
    // button colour when off; the disabled group gets the button colour too, so a disabled edit
    // looks the same.
    palette.setColor(QPalette::Base, on ? palette.color(QPalette::Active, QPalette::Base)
                                        : palette.color(QPalette::Active, QPalette::Button));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Button));
    edSection->setPalette(palette);
}

void TFindfrm::setSectionChoice(int section)
{
    m_sectionChoice = section;
    // Without a section path, the number is shown, and section 0 as an empty box.
    edSection->setText(m_services.sectionPath ? m_services.sectionPath(section)
                                              : (section == 0 ? QString() : QString::number(section)));
}

void TFindfrm::ChooseSection()
{
    if (!m_services.chooseSection)
        return;
    // No chooser, or a cancelled choice, keeps the section.
    if (const std::optional<int> section = m_services.chooseSection())
        setSectionChoice(*section);
}

void TFindfrm::updateDateControls()
{
    // FindState decides from both checkboxes and the time type which of the four end-time controls
    // are usable.
    const FindState::EndTimeControls enabled =
        FindState::EndTimeControlsFor(chkEndDate->isChecked(), TimeType->currentIndex(), chkEndTime->isChecked());
    TimeType->setEnabled(enabled.timeType);
    EndDate->setEnabled(enabled.date);
    chkEndTime->setEnabled(enabled.timeCheck);
    EndTime->setEnabled(enabled.time);
}

// ---------------------------------------------------------------------------------------------
// Favourites

void TFindfrm::PrepareFavoritesMenu()
{
    BuildFavoritesMenu(*FavoritesMenu, *m_services.favorites, [this](int position) { LoadFavorite(position); },
                       FavoriteLoadHint);
    const bool site = m_mode == Mode::Site;
    // Both commands are off in the database mode; loading a favourite into the fields stays
    // possible.
    SaveOldNameCmd->setEnabled(site);
    AddFavoriteCmd->setEnabled(site);
}

// Name and any field not set here keep their values, which lets SaveUnderOldName overwrite a
// favourite and keep its name.
void TFindfrm::StoreToFindInfo(TFindInfo& info) const
{
    info.SearchText = SearchText();
    info.SearchDesc = SearchDesc();
    // Kept as a number, not a box index; LoadFavorite looks it up among the lines again.
    info.Category = m_categoryNumber;
    info.ArticleMode = ArticleMode();
    // Turned into the exclusion term form; LoadFavorite shows it as words again through
    // ExclusionWords.
    info.Exclude = ExcludeTerm(ExcludeWords());
    info.MinPrice = MinPrice();
    info.MaxPrice = MaxPrice();
    info.SearchType = SearchType();
    info.Seller = Seller();
    info.Region = m_services.reference->RegionIdForName(RegionName());
}

void TFindfrm::LoadFavorite(int position)
{
    FavoriteList& favorites = *m_services.favorites;
    if (!favorites.Contains(position))
        return;
    // A copy, so the favourite stays unchanged while the fields are filled.
    const TFindInfo favorite = favorites.At(position);
    selectIndex(lstArticleMode, favorite.ArticleMode);
    chkSearchDesc->setChecked(favorite.SearchDesc);

    if (favorite.Category.isEmpty()) {
        // No category means all categories.
        chooseCategoryEntry(0);
    } else {
        const QList<ReferenceData::CategoryLine>& lines = m_services.reference->CategoryLines();
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&favorite](const auto& l) { return l.number == favorite.Category; });
        // AllCategories comes first, so line index 4 is entry 5; a number not found among the
        // lines, or with no entry in the box, is offered as a new line.
        int entry = line == lines.end() ? -1 : static_cast<int>(line - lines.begin()) + 1;
        if (entry < 0 || entry >= lstCategory->count())
            entry = offerCategory(favorite.Category);
        chooseCategoryEntry(entry);
    }

    edFind->setEditText(favorite.SearchText);
    edExclude->setText(ExclusionWords(favorite.Exclude));
    edMin->setText(favorite.MinPrice);
    edMax->setText(favorite.MaxPrice);
    selectIndex(lstSearchType, favorite.SearchType);
    const int row = m_services.reference->RegionRowForId(favorite.Region);
    // The region row counts from 1, e.g. row 3 selects entry 2; a row of 0 or beyond the box
    // selects the first entry, or none in an empty box.
    lstRegion->setCurrentIndex(row >= 1 && row <= lstRegion->count() ? row - 1 : (lstRegion->count() > 0 ? 0 : -1));
    edSeller->setEditText(favorite.Seller);
    // Remembered for SaveUnderOldName.
    m_loadedFavorite = position;
}

void TFindfrm::AddCurrentToFavorites()
{
    InputRequest request;
    request.caption = QStringLiteral("Favorit speichern...");
    request.prompt = QStringLiteral("Unter folgendem Namen speichern:");
    request.text = SearchText();
    const std::optional<QString> name = AskInput(this, request);
    if (!name)
        return;
    TFindInfo info;
    // Cancel adds nothing; an empty name is stored as NoName().
    info.Name = name->isEmpty() ? FavoriteList::NoName() : *name;
    StoreToFindInfo(info);
    m_services.favorites->Append(std::move(info));
}

void TFindfrm::SaveUnderOldName()
{
    FavoriteList& favorites = *m_services.favorites;
    if (!favorites.Contains(m_loadedFavorite))
        return;
    // Overwrites the loaded favourite in place with the current fields, keeping its name.
    StoreToFindInfo(favorites.At(m_loadedFavorite));
}

// ---------------------------------------------------------------------------------------------
// Reading the fields

QString TFindfrm::SearchText() const { return edFind->currentText(); }
bool TFindfrm::SearchDesc() const { return chkSearchDesc->isChecked(); }
// An empty box (index -1) reads as 0; SearchType does the same.
int TFindfrm::ArticleMode() const { return std::max(lstArticleMode->currentIndex(), 0); }
QString TFindfrm::ExcludeWords() const { return edExclude->text(); }
QString TFindfrm::MinPrice() const { return edMin->text(); }
QString TFindfrm::MaxPrice() const { return edMax->text(); }
int TFindfrm::SearchType() const { return std::max(lstSearchType->currentIndex(), 0); }
QString TFindfrm::Seller() const { return edSeller->currentText(); }
QString TFindfrm::RegionName() const { return lstRegion->currentText(); }
// Unlike those, -1 is passed on when no region is chosen.
int TFindfrm::RegionIndex() const { return lstRegion->currentIndex(); }
bool TFindfrm::SearchInNoteChecked() const { return SearchInNote->isChecked(); }
bool TFindfrm::KindChecked(int kind) const
{
    // An index outside the list reads as unchecked.
    return kind >= 0 && kind < DbArticleMode->count() && DbArticleMode->item(kind)->checkState() == Qt::Checked;
}
bool TFindfrm::WithImage() const { return chkWithImage->isChecked(); }
bool TFindfrm::PrivateOnly() const { return chkPrivate->isChecked(); }
bool TFindfrm::SearchInSection() const { return SearchSection->isChecked(); }
bool TFindfrm::EndDateChecked() const { return chkEndDate->isChecked(); }
int TFindfrm::TimeTypeIndex() const { return TimeType->currentIndex(); }
QDate TFindfrm::EndDateValue() const { return EndDate->date(); }
bool TFindfrm::EndTimeChecked() const { return chkEndTime->isChecked(); }
QTime TFindfrm::EndTimeValue() const { return EndTime->time(); }
