// The search dialog in both modes, its sub-category chooser, its favourites menu and the favourites
// manager, on a temporary program directory with a small category catalogue.
#include "articlestore.h"
#include "fakeservices.h"
#include "favoritelist.h"
#include "favoritesdialog.h"
#include "finddialog.h"
#include "inputbox.h"
#include "korkeys.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "subcategorydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <deque>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString, so the category names with umlauts compare correctly.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// Reads Item_0 to Item_19 of one history group from the per-user QSettings store and skips missing
// keys. The list follows the index order, which the tests expect to be newest first.
QStringList history(const char* name)
{
    QSettings store(qs("Norvik Soft"), qs("KOR"));
    store.beginGroup(QString::fromLatin1(name));
    QStringList items;
    for (int i = 0; i < 20; ++i) {
        if (store.contains(qs("Item_%1").arg(i)))
            items << store.value(qs("Item_%1").arg(i)).toString();
    }
    return items;
}

// The histories live in the per-user store rather than the temporary directory, so they are
// cleared before and after each test.
void clearHistories()
{
    QSettings store(qs("Norvik Soft"), qs("KOR"));
    store.remove(qs("FindMRU"));
    store.remove(qs("SellerMRU"));
}

} // namespace

class FindDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<ArticleStore> m_store;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<ReferenceData> m_reference;
    FavoriteList m_favorites;
    std::deque<std::optional<QString>> m_inputs; // answers to the next input questions
    // Every input request is kept, so tests can check its caption, prompt, proposed text and box
    // size.
    QList<InputRequest> m_asked;
    // Counts calls of the dialog's showOptions hook; m_nameFromOptions is the user name that this
    // hook stores as if the options dialog had been filled in.
    int m_optionsShown = 0;
    QString m_nameFromOptions;

    // Wires a dialog to this test's settings, catalogue, regions and favourites. The section path
    // is empty for section 0 and "Pfad n" otherwise, and choosing a section always yields 42.
    // LoadLastSearch runs so that each dialog starts from what kor.ini holds, the way a new dialog
    // would.
    std::unique_ptr<TFindfrm> makeDialog()
    {
        TFindfrm::Services s;
        s.settings = m_settings.get();
        s.reference = m_reference.get();
        s.categories = &m_store->Categories();
        s.favorites = &m_favorites;
        s.sectionPath = [](int section) { return section == 0 ? QString() : qs("Pfad %1").arg(section); };
        s.chooseSection = [] { return std::optional<int>(42); };
        s.showOptions = [this] {
            ++m_optionsShown;
            m_settings->Set(KorKeys::Username, m_nameFromOptions);
        };
        auto dialog = std::make_unique<TFindfrm>(s);
        dialog->LoadLastSearch();
        return dialog;
    }

    // findChild returns null when no child checkbox has that object name.
    static QCheckBox* check(TFindfrm& d, const char* name) { return d.findChild<QCheckBox*>(QString::fromLatin1(name)); }

private slots:
    void init()
    {
        clearHistories();
        m_services = std::make_unique<ScopedFakeServices>();
        m_dir = std::make_unique<TempProgramDir>(QStringList{qs("db.sqlite")});
        m_store = std::make_unique<ArticleStore>();
        // The store opens the database in the temporary directory, so the categories inserted next
        // are gone after the test.
        QCOMPARE(m_store->Open(m_dir->Path()), StoreDatabase::OpenResult::Opened);
        CategoryTable& c = m_store->Categories();
        // Two categories have parent 0 and become the top categories: 10 and 20. Category 11 hangs
        // under 10, and 12 and 13 hang under 11. Category 14 names parent 99, which does not
        // exist. The category list therefore shows "Alle Kategorien" plus the two top categories,
        // three lines in all.
        QVERIFY(c.Insert(10, qs("Antiquitäten"), 0, 10));
        QVERIFY(c.Insert(20, qs("Bücher"), 0, 20));
        QVERIFY(c.Insert(11, qs("Möbel"), 10, 10));
        QVERIFY(c.Insert(12, qs("Stühle"), 11, 10));
        QVERIFY(c.Insert(13, qs("Tische"), 11, 10));
        QVERIFY(c.Insert(14, qs("Verwaist"), 99, 10));
        m_reference = std::make_unique<ReferenceData>();
        QVERIFY(m_reference->LoadTopCategories(c));
        QCOMPARE(m_reference->TopCategoryCount(), 2);
        // List positions 0, 1 and 2 carry region ids 0, 7 and 9. Later tests rely on this: index 2
        // is "Hamburg", saving index 1 stores "7", and a stored "9" shows "Hamburg".
        m_reference->Regions().AppendRegion("Alle", 0);
        m_reference->Regions().AppendRegion("Berlin", 7);
        m_reference->Regions().AppendRegion("Hamburg", 9);
        m_settings = std::make_unique<SettingsFile>(m_dir->File(qs("kor.ini")));
        m_favorites = FavoriteList();
        m_inputs.clear();
        m_asked.clear();
        m_optionsShown = 0;
        // Records every request first, then answers from the queue; an empty queue answers as
        // cancelled.
        InstallInputAsker([this](const InputRequest& request) -> std::optional<QString> {
            m_asked << request;
            if (m_inputs.empty())
                return std::nullopt;
            const std::optional<QString> answer = m_inputs.front();
            m_inputs.pop_front();
            return answer;
        });
    }

    void cleanup()
    {
        // The asker captures `this`, so it is removed before the store and the fake services are
        // released.
        InstallInputAsker({});
        m_store.reset();
        m_services.reset();
        clearHistories();
    }

    void modeSetsButtonPageAndHelp_data()
    {
        QTest::addColumn<bool>("site");
        QTest::newRow("site") << true;
        QTest::newRow("database") << false;
    }

    void modeSetsButtonPageAndHelp()
    {
        QFETCH(bool, site);
        auto d = makeDialog();
        d->SetMode(site ? TFindfrm::Mode::Site : TFindfrm::Mode::Database);
        // Only the button text and the visible page change with the mode; the title and the filled
        // lists stay the same in both modes.
        QCOMPARE(d->btnSearch->text(), site ? qs("eBay-Suche") : qs("DB-Suche"));
        QCOMPARE(d->Pages->isTabVisible(d->Pages->indexOf(d->EbayPage)), site);
        QCOMPARE(d->Pages->isTabVisible(d->Pages->indexOf(d->DbPage)), !site);
        QCOMPARE(d->windowTitle(), qs("Suche..."));
        QCOMPARE(d->lstCategory->itemText(0), qs("Alle Kategorien"));
        QCOMPARE(d->lstCategory->count(), 3);
        QCOMPARE(d->lstRegion->count(), 3);
    }

    void saveSearchOffFillsOnlyTheListsAndWritesNothing()
    {
        // With SaveSearch off the stored search is not loaded into the fields, and SaveLastSearch
        // writes nothing. The values set here stay as they were, and no DbTypeId0 key appears.
        m_settings->Set(KorKeys::SaveSearch, false);
        m_settings->Set(KorKeys::FindText, qs("Lampe"));
        m_settings->Set(KorKeys::FindCat, 2);
        m_settings->Set(KorKeys::FindRegion, 1);
        auto d = makeDialog();
        QCOMPARE(d->SearchText(), QString());
        QCOMPARE(d->lstCategory->currentIndex(), 0);
        QCOMPARE(d->lstRegion->currentIndex(), 0);
        QCOMPARE(d->lstArticleMode->currentIndex(), 0);
        QCOMPARE(d->lstSearchType->currentIndex(), 0);
        d->edFind->setEditText(qs("Tisch"));
        d->lstCategory->setCurrentIndex(1);
        d->SaveLastSearch();
        QCOMPARE(m_settings->Get(KorKeys::FindText), qs("Lampe"));
        QCOMPARE(m_settings->Get(KorKeys::FindCat), 2);
        QVERIFY(!m_settings->Has(KorKeys::DbTypeId0));
    }

    void lastSearchIsWrittenAndReadBack()
    {
        {
            auto d = makeDialog();
            d->edFind->setEditText(qs("Lampe Messing"));
            d->chkSearchDesc->setChecked(true);
            // Index 2 is "Bücher", so FindCat is saved as 2 and FindCatSub as its id "20". The
            // section comes from the stub, 42, and the date is saved as "07.03.2005".
            d->lstCategory->setCurrentIndex(2);
            d->lstArticleMode->setCurrentIndex(1);
            d->edExclude->setText(qs("kaputt"));
            d->edMin->setText(qs("10"));
            d->edMax->setText(qs("20,5"));
            d->lstSearchType->setCurrentIndex(2);
            d->edSeller->setEditText(qs("hans"));
            d->lstRegion->setCurrentIndex(2);
            d->DbArticleMode->item(1)->setCheckState(Qt::Unchecked);
            d->SearchSection->setChecked(true);
            d->ChooseSection();
            d->chkEndDate->setChecked(true);
            d->TimeType->setCurrentIndex(2);
            d->EndDate->setDate(QDate(2005, 3, 7));
            d->SaveLastSearch();
        }
        QCOMPARE(m_settings->Get(KorKeys::FindCat), 2);
        QCOMPARE(m_settings->Get(KorKeys::FindCatSub), qs("20"));
        QCOMPARE(m_settings->Get(KorKeys::DbSectionID), 42);
        QCOMPARE(m_settings->Get(KorKeys::DbEndDate), qs("07.03.2005"));
        auto d = makeDialog();
        QCOMPARE(d->SearchText(), qs("Lampe Messing"));
        QVERIFY(d->SearchDesc());
        QCOMPARE(d->CategoryNumber(), qs("20"));
        QCOMPARE(d->ArticleMode(), 1);
        QCOMPARE(d->ExcludeWords(), qs("kaputt"));
        QCOMPARE(d->MaxPrice(), qs("20,5"));
        QCOMPARE(d->SearchType(), 2);
        QCOMPARE(d->Seller(), qs("hans"));
        QCOMPARE(d->RegionName(), qs("Hamburg"));
        // Only kind 1 was unchecked before saving, so it alone comes back unchecked.
        QVERIFY(d->KindChecked(0) && !d->KindChecked(1) && d->KindChecked(2) && d->KindChecked(3));
        QVERIFY(d->SearchInSection());
        QCOMPARE(d->SectionChoice(), 42);
        QCOMPARE(d->edSection->text(), qs("Pfad 42"));
        QVERIFY(d->EndDateChecked());
        QCOMPARE(d->TimeTypeIndex(), 2);
        QCOMPARE(d->EndDateValue(), QDate(2005, 3, 7));
    }

    void subCategoryIsWrittenAsMinusOneAndRestoredChosen()
    {
        {
            auto d = makeDialog();
            d->show();
            // Index 1 is the top category 10, which has children, so the sub-category button is
            // enabled.
            d->lstCategory->setCurrentIndex(1);
            QVERIFY(d->btnSubCat->isEnabled());
            QCOMPARE(d->MainCategoryNumber(), qs("10"));

            TSubCatfrm chooser(m_store->Categories(), d->MainCategoryNumber());
            chooser.LoadTree();
            QStandardItemModel* model = chooser.Model();
            // The chooser shows only the chosen main category as its single root; below it are
            // "Möbel" and, per the comment that follows, the orphan 14.
            QCOMPARE(model->rowCount(), 1);
            QCOMPARE(model->item(0)->text(), qs("Antiquitäten (# 10)"));
            // The row whose parent is missing hangs below the root; nothing is dropped.
            QCOMPARE(model->item(0)->rowCount(), 2);
            QVERIFY(chooser.Tree()->isEnabled());
            QVERIFY(chooser.SelectCategory(12));
            chooser.accept();
            QCOMPARE(chooser.ChosenCategory().value_or(0), 12);

            // Choosing 12 offers its full path as an extra list line and selects it, and the
            // sub-category button is disabled while that line is chosen.
            d->SelectSubCategory(qs("12"));
            QCOMPARE(d->lstCategory->currentText(), qs("Antiquitäten > Möbel > Stühle"));
            QCOMPARE(d->CategoryNumber(), qs("12"));
            QVERIFY(!d->btnSubCat->isEnabled());
            d->SaveLastSearch();
            QCOMPARE(m_reference->CategoryLines().size(), 2); // the offered line is gone again
            d->reject();
        }
        // FindCat -1 marks a chosen sub-category, whose id is kept in FindCatSub. On reload the
        // path line is offered again as a fourth line: "Alle Kategorien", two top categories, then
        // the path at index 3.
        QCOMPARE(m_settings->Get(KorKeys::FindCat), -1);
        QCOMPARE(m_settings->Get(KorKeys::FindCatSub), qs("12"));
        auto d = makeDialog();
        d->show();
        QCOMPARE(d->lstCategory->count(), 4);
        QCOMPARE(d->lstCategory->currentIndex(), 3);
        QCOMPARE(d->lstCategory->currentText(), qs("Antiquitäten > Möbel > Stühle"));
        QCOMPARE(d->CategoryNumber(), qs("12"));
        QVERIFY(!d->btnSubCat->isEnabled());
        d->reject();
    }

    void articleNumberButtonSearchesAtOnceWithoutRecording()
    {
        m_settings->Set(KorKeys::FindText, qs("alt"));
        auto d = makeDialog();
        d->show();
        d->edSeller->setEditText(qs("hans"));
        m_inputs.push_back(qs("1234567890,2345678901"));
        // The button accepts the dialog at once. It first resets the fields, which is why the
        // seller is empty afterwards. It records no history and writes no FindText, so kor.ini
        // still holds "alt".
        d->btnArticleNumbers->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->isVisible());
        QVERIFY(d->ArticleNumberSearch());
        QCOMPARE(d->SearchText(), qs("(1234567890,2345678901)"));
        QCOMPARE(d->Seller(), QString()); // the fields were reset first
        QVERIFY(history("FindMRU").isEmpty());
        QVERIFY(history("SellerMRU").isEmpty());
        QCOMPARE(m_settings->Get(KorKeys::FindText), qs("alt"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].caption, qs("Artikelnummern eingeben"));
        // Exactly one question is asked, as a multi-line box of height 200.
        QCOMPARE(m_asked[0].prompt, qs("Gebe hier durch Komma getrennte Artikel-\nnummern an. Beachte, dass derzeit "
                                       "nur \nArtikelnummern von laufenden Artikeln\nfunktionieren:"));
        QVERIFY(m_asked[0].multiLine);
        QCOMPARE(m_asked[0].inputHeight, 200);
    }

    void articleNumberButtonCancelledChangesNothing()
    {
        auto d = makeDialog();
        d->show();
        d->edFind->setEditText(qs("Lampe"));
        m_inputs.push_back(std::nullopt);
        // A cancelled number box leaves the dialog open and its fields untouched.
        d->btnArticleNumbers->click();
        QVERIFY(d->isVisible());
        QVERIFY(!d->ArticleNumberSearch());
        QCOMPARE(d->SearchText(), qs("Lampe"));
        d->reject();
    }

    void cancelStillRecordsTheHistories()
    {
        auto d = makeDialog();
        d->show();
        d->edFind->setEditText(qs("Lampe"));
        d->edSeller->setEditText(qs("hans"));
        // Cancel still records both the words and the seller in their histories.
        d->btnCancel->click();
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(history("FindMRU"), QStringList{qs("Lampe")});
        QCOMPARE(history("SellerMRU"), QStringList{qs("hans")});

        // The next dialog offers them, newest first; the clear button empties the words' list only.
        auto next = makeDialog();
        // Accepting with "Tisch" puts it before "Lampe". The third dialog then offers both, and
        // the clear button empties only the words' history, leaving the seller's.
        next->show();
        next->edFind->setEditText(qs("Tisch"));
        next->accept();
        QCOMPARE(history("FindMRU"), (QStringList{qs("Tisch"), qs("Lampe")}));
        auto third = makeDialog();
        third->show();
        QCOMPARE(third->edFind->count(), 2);
        third->btnClearHistory->click();
        QCOMPARE(third->edFind->count(), 0);
        QVERIFY(history("FindMRU").isEmpty());
        QCOMPARE(history("SellerMRU"), QStringList{qs("hans")});
        third->reject();
    }

    void uncheckingTheLastKindIsRefused()
    {
        auto d = makeDialog();
        d->SetMode(TFindfrm::Mode::Database);
        // Kinds 0 to 2 are unchecked without any message, because one kind is still left.
        for (int k = 0; k < 3; ++k)
            d->DbArticleMode->item(k)->setCheckState(Qt::Unchecked);
        QVERIFY(m_services->messages.Empty());
        // Unchecking the last checked kind shows the message and checks it again.
        d->DbArticleMode->item(3)->setCheckState(Qt::Unchecked);
        QCOMPARE(m_services->messages.LastText(), qs("Es muss mindestens eine Rubrik markiert sein."));
        QVERIFY(d->KindChecked(3));
    }

    void storedKindsNeverAllOff()
    {
        // When all four stored kinds are off, the dialog checks only the first again; kind 1 stays
        // off.
        for (const auto* key : {&KorKeys::DbTypeId0, &KorKeys::DbTypeId1, &KorKeys::DbTypeId2, &KorKeys::DbTypeId3})
            m_settings->Set(*key, false);
        auto d = makeDialog();
        QVERIFY(d->KindChecked(0));
        QVERIFY(!d->KindChecked(1));
    }

    void priceFieldsTakeDigitsAndCommaOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        // Keys are typed one by one. A refused character is dropped and a message with the caption
        // "Preisskala" is shown, so "1a" shows "1" and " " shows nothing.
        QTest::newRow("digits and comma") << qs("12,5") << qs("12,5") << false;
        QTest::newRow("letter") << qs("1a") << qs("1") << true;
        QTest::newRow("point") << qs("1.") << qs("1") << true;
        QTest::newRow("blank") << qs(" ") << QString() << true;
    }

    void priceFieldsTakeDigitsAndCommaOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        auto d = makeDialog();
        d->show();
        for (QLineEdit* price : {d->edMin, d->edMax}) {
            // The messages are cleared for each field, so a refusal in edMin cannot count for
            // edMax.
            m_services->messages.Clear();
            price->setFocus();
            QTest::keyClicks(price, typed);
            QCOMPARE(price->text(), shown);
            QCOMPARE(!m_services->messages.Empty(), refused);
            if (refused) {
                QCOMPARE(m_services->messages.Shown().back().caption, qs("Preisskala"));
                QCOMPARE(m_services->messages.LastText(),
                         qs("In diesem Feld ist nur die Eingabe von den Zeichen 0-9 und Komma erlaubt."));
            }
            // Backspace must still work after a refusal; for example, "12,5" becomes "12,".
            QTest::keyClick(price, Qt::Key_Backspace);
            QCOMPARE(price->text(), shown.left(shown.size() - 1));
        }
        d->reject();
    }

    void myNameButton_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("fromOptions");
        QTest::addColumn<QString>("seller");
        QTest::addColumn<int>("options");
        // With a name stored, the seller is filled without a question. Without one, a Yes/No
        // question comes: No leaves "alt" and opens no options. Yes opens the options once, and
        // the seller becomes the name they stored, or stays "alt" if none was given.
        QTest::newRow("name set") << qs("bieter") << true << QString() << qs("bieter") << 0;
        QTest::newRow("missing, no") << QString() << false << qs("x") << qs("alt") << 0;
        QTest::newRow("missing, yes, given") << QString() << true << qs("neu") << qs("neu") << 1;
        QTest::newRow("missing, yes, still none") << QString() << true << QString() << qs("alt") << 1;
    }

    void myNameButton()
    {
        QFETCH(QString, stored);
        QFETCH(bool, yes);
        QFETCH(QString, fromOptions);
        QFETCH(QString, seller);
        QFETCH(int, options);
        m_settings->Set(KorKeys::Username, stored);
        m_nameFromOptions = fromOptions;
        auto d = makeDialog();
        d->edSeller->setEditText(qs("alt"));
        // The answer is queued before the click; the recorder gives it to the Yes/No question.
        m_services->messages.Answer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        d->btnMyName->click();
        QCOMPARE(d->Seller(), seller);
        QCOMPARE(m_optionsShown, options);
        // A question is shown only when no user name is stored.
        QCOMPARE(m_services->messages.Empty(), !stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(m_services->messages.Shown().back().caption, qs("Mitgliedsname fehlt"));
            QCOMPARE(m_services->messages.Shown().back().buttons, MessageButtons::YesNo);
        }
    }

    void resetEmptiesEveryField()
    {
        auto d = makeDialog();
        d->edFind->setEditText(qs("Lampe"));
        d->lstCategory->setCurrentIndex(1);
        d->lstArticleMode->setCurrentIndex(2);
        d->lstSearchType->setCurrentIndex(1);
        d->chkSearchDesc->setChecked(true);
        d->edExclude->setText(qs("x"));
        d->edMin->setText(qs("1"));
        d->edMax->setText(qs("2"));
        d->edSeller->setEditText(qs("hans"));
        d->lstRegion->setCurrentIndex(1);
        d->SearchSection->setChecked(true);
        d->SearchInNote->setChecked(true);
        d->chkWithImage->setChecked(true);
        d->chkPrivate->setChecked(true);
        d->DbArticleMode->item(2)->setCheckState(Qt::Unchecked);
        d->chkEndDate->setChecked(true);
        // Reset also checks all four kinds again and disables the controls that depend on the
        // section and end-date boxes.
        d->btnReset->click();
        QCOMPARE(d->SearchText(), QString());
        QCOMPARE(d->lstCategory->currentIndex(), 0);
        QCOMPARE(d->CategoryNumber(), QString());
        QVERIFY(!d->btnSubCat->isEnabled());
        QCOMPARE(d->ArticleMode(), 0);
        QCOMPARE(d->SearchType(), 0);
        QVERIFY(!d->SearchDesc());
        QVERIFY(d->ExcludeWords().isEmpty() && d->MinPrice().isEmpty() && d->MaxPrice().isEmpty());
        QCOMPARE(d->Seller(), QString());
        QCOMPARE(d->RegionIndex(), 0);
        QVERIFY(!d->SearchInSection() && !d->edSection->isEnabled());
        QVERIFY(!d->SearchInNoteChecked() && !d->WithImage() && !d->PrivateOnly());
        for (int k = 0; k < 4; ++k)
            QVERIFY(d->KindChecked(k));
        QVERIFY(!d->EndDateChecked() && !d->TimeType->isEnabled());
    }

    void sectionAndDateControlsFollowTheirBoxes()
    {
        auto d = makeDialog();
        // The section field and button follow SearchSection; the button then takes 42 from the
        // stub and shows its path.
        QVERIFY(!d->edSection->isEnabled() && !d->btnSection->isEnabled());
        d->SearchSection->setChecked(true);
        QVERIFY(d->edSection->isEnabled() && d->btnSection->isEnabled());
        d->btnSection->click();
        QCOMPARE(d->SectionChoice(), 42);
        QCOMPARE(d->edSection->text(), qs("Pfad 42"));

        QVERIFY(!d->TimeType->isEnabled() && !d->EndDate->isEnabled() && !d->chkEndTime->isEnabled());
        d->chkEndDate->setChecked(true);
        QVERIFY(d->TimeType->isEnabled() && d->EndDate->isEnabled() && d->chkEndTime->isEnabled());
        // The end time needs both chkEndDate and chkEndTime. Unchecking the date disables the time
        // as well, even though chkEndTime stays checked.
        QVERIFY(!d->EndTime->isEnabled());
        d->chkEndTime->setChecked(true);
        QVERIFY(d->EndTime->isEnabled());
        d->chkEndDate->setChecked(false);
        QVERIFY(!d->EndDate->isEnabled() && !d->chkEndTime->isEnabled() && !d->EndTime->isEnabled());
    }

    void favouritesMenuOfTheDialog()
    {
        auto d = makeDialog();
        d->PrepareFavoritesMenu();
        QList<QAction*> items = d->FavoritesMenu->actions();
        // Without favourites the menu holds the two commands and a hidden separator, and both
        // commands are enabled in site mode.
        QCOMPARE(items.size(), 3);
        QVERIFY(!items[2]->isVisible());
        QVERIFY(d->SaveOldNameCmd->isEnabled() && d->AddFavoriteCmd->isEnabled());

        TFindInfo a;
        a.Name = qs("Lampen & Leuchten");
        m_favorites.Append(a);
        a.Name = qs("Tische");
        m_favorites.Append(a);
        d->PrepareFavoritesMenu();
        d->PrepareFavoritesMenu(); // rebuilt, not added twice
        items = d->FavoritesMenu->actions();
        // Two favourites make 5 items. The "&" is doubled so the menu does not read it as a
        // shortcut mark, and each item's data holds the favourite's index.
        QCOMPARE(items.size(), 5);
        QVERIFY(items[2]->isVisible());
        QCOMPARE(items[3]->text(), qs("Lampen && Leuchten"));
        QCOMPARE(items[4]->data().toInt(), 1);
        QCOMPARE(items[4]->statusTip(), qs("Diese gespeicherte Suchanfrage laden..."));

        d->SetMode(TFindfrm::Mode::Database);
        d->PrepareFavoritesMenu();
        // In database mode both commands that store the dialog as a favourite are disabled.
        QVERIFY(!d->SaveOldNameCmd->isEnabled() && !d->AddFavoriteCmd->isEnabled());
    }

    void favouriteIsLoadedStoredAndOverwritten()
    {
        TFindInfo fav;
        fav.Name = qs("Stühle");
        fav.SearchText = qs("Stuhl");
        fav.SearchDesc = true;
        // Loading the favourite has to add the path line for 12 and select it, as a chosen
        // sub-category would.
        fav.Category = qs("12"); // a sub-category, not in the list yet
        fav.ArticleMode = 2;
        fav.Exclude = ExcludeTerm(qs("kaputt defekt"));
        fav.MinPrice = qs("5");
        fav.MaxPrice = qs("50");
        fav.SearchType = 1;
        fav.Seller = qs("hans");
        fav.Region = qs("9");
        m_favorites.Append(fav);

        auto d = makeDialog();
        d->show();
        // Before any favourite was loaded nothing is overwritten.
        d->edFind->setEditText(qs("anders"));
        d->SaveOldNameCmd->trigger();
        QCOMPARE(m_favorites.At(0).SearchText, qs("Stuhl"));

        d->PrepareFavoritesMenu();
        // Item 3 is the first favourite, after the two commands and the separator.
        d->FavoritesMenu->actions().at(3)->trigger();
        QCOMPARE(d->LoadedFavorite(), 0);
        QCOMPARE(d->SearchText(), qs("Stuhl"));
        QVERIFY(d->SearchDesc());
        QCOMPARE(d->lstCategory->currentText(), qs("Antiquitäten > Möbel > Stühle"));
        QCOMPARE(d->CategoryNumber(), qs("12"));
        QVERIFY(!d->btnSubCat->isEnabled());
        QCOMPARE(d->ArticleMode(), 2);
        QCOMPARE(d->ExcludeWords(), qs("kaputt defekt"));
        QCOMPARE(d->MinPrice(), qs("5"));
        QCOMPARE(d->SearchType(), 1);
        QCOMPARE(d->Seller(), qs("hans"));
        // The stored region id "9" is shown as "Hamburg".
        QCOMPARE(d->RegionName(), qs("Hamburg"));

        // A top-level category is found in the list; the favourite keeps its name when overwritten.
        d->lstCategory->setCurrentIndex(1);
        d->edMax->setText(qs("80"));
        d->lstRegion->setCurrentIndex(1);
        d->SaveOldNameCmd->trigger();
        const TFindInfo& saved = m_favorites.At(0);
        QCOMPARE(saved.Name, qs("Stühle"));
        QCOMPARE(saved.Category, qs("10"));
        QCOMPARE(saved.MaxPrice, qs("80"));
        QCOMPARE(saved.Region, qs("7"));
        // The two space-separated words are saved together inside a single encoded exclusion term.
        QCOMPARE(saved.Exclude, qs("+-%28kaputt%2Cdefekt%29"));

        // Adding: cancel adds nothing, an empty name becomes "<kein Name>".
        m_inputs.push_back(std::nullopt);
        // The name box proposes the current search words, "Stuhl", as the name.
        d->AddFavoriteCmd->trigger();
        QCOMPARE(m_favorites.Count(), 1);
        QCOMPARE(m_asked.back().caption, qs("Favorit speichern..."));
        QCOMPARE(m_asked.back().prompt, qs("Unter folgendem Namen speichern:"));
        QCOMPARE(m_asked.back().text, qs("Stuhl"));
        m_inputs.push_back(QString());
        d->AddFavoriteCmd->trigger();
        QCOMPARE(m_favorites.Count(), 2);
        QCOMPARE(m_favorites.At(1).Name, qs("<kein Name>"));
        QCOMPARE(m_favorites.At(1).SearchText, qs("Stuhl"));
        d->reject();
    }

    void managerRemovesRenamesAndReorders()
    {
        for (const char* name : {"A", "B", "C"}) {
            TFindInfo f;
            f.Name = qs(name);
            f.SearchText = qs(name).toLower();
            m_favorites.Append(f);
        }
        // The manager edits m_favorites directly, so every click shows up both in the list and in
        // the model. Remove, Rename and Up stay disabled until a row is selected.
        TManageFavsfrm manager(m_favorites);
        auto* model = manager.List->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), qs("Titel"));
        QCOMPARE(model->index(2, 1).data().toString(), qs("c"));
        QVERIFY(!manager.btnRemove->isEnabled() && !manager.btnRename->isEnabled() && !manager.btnUp->isEnabled());

        manager.SelectRow(2);
        QVERIFY(manager.btnRemove->isEnabled() && manager.btnDown->isEnabled());
        // Row 2 moves to 1 and then 0; the third Up changes nothing, and the selection follows the
        // moved row.
        manager.btnUp->click();
        manager.btnUp->click();
        manager.btnUp->click(); // already first: nothing
        QCOMPARE(m_favorites.At(0).Name, qs("C"));
        QCOMPARE(model->index(0, 0).data().toString(), qs("C"));
        QCOMPARE(manager.SelectedRow(), 0);

        // An empty answer keeps the old name; the box proposes the current name "C".
        m_inputs.push_back(QString());
        manager.btnRename->click();
        QCOMPARE(m_favorites.At(0).Name, qs("C"));
        QCOMPARE(m_asked.back().caption, qs("Favorit umbenennen..."));
        QCOMPARE(m_asked.back().prompt, qs("Neuer Name:"));
        QCOMPARE(m_asked.back().text, qs("C"));
        m_inputs.push_back(qs("Neu"));
        manager.btnRename->click();
        QCOMPARE(m_favorites.At(0).Name, qs("Neu"));
        QCOMPARE(model->index(0, 0).data().toString(), qs("Neu"));

        // The order is now Neu, A, B; removing row 1 drops "A" and leaves "B" at index 1.
        manager.SelectRow(1);
        manager.btnRemove->click();
        QCOMPARE(m_favorites.Count(), 2);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(m_favorites.At(1).Name, qs("B"));
    }
};

VINDARO_QTEST_MAIN(FindDialogTest)
#include "finddialog_test.moc"
