// The column dialog on the column template in the main window: OK applies the new layout at once to
// every open list (site search, section, database search) and to lists opened later, keeping their
// rows, marks and current row; the layout outlives a restart through cols.dat; Cancel and a dialog
// with every column hidden change nothing.

#include "articlegrid.h"
#include "articlegridmodel.h"
#include "articlerows.h"
#include "articletab.h"
#include "columnsdialog.h"
#include "findinfo.h"
#include "mainactions.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "storedcommands.h"
#include "windowfixture.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

QString qs(const char* text)
{
    // Titles, texts and the caption in the expectations contain umlauts, so literals are read as
    // UTF-8.
    return QString::fromUtf8(text);
}

// Fixed current time for the fixture; every stored end time lies after it.
const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

} // namespace

class EditColumnsTest final : public QObject
{
    Q_OBJECT

private:
    // Created anew by init for each test and destroyed by cleanup, so every test starts from a
    // fresh program directory and window.
    std::unique_ptr<WindowFixture> m_f;
    int m_section = 0;
    // Filled by the dialog runner, so the test can check which dialog was shown.
    QString m_dialogTitle;

    Tmainfrm& window() { return *m_f->window; }
    TSearchTabs& tabs() { return window().SearchTabs(); }
    MessageRecorder& messages() { return m_f->services.messages; }

    void store(int id, const char* title, const char* end)
    {
        ArticleValues v;
        v.id = QString::number(id);
        v.title = qs(title);
        v.currency = qs("4");
        v.curprice = qs("12,50");
        v.endtime = qs(end);
        // A failing QVERIFY in this helper returns only from the helper, and the calling test goes
        // on.
        QVERIFY(window().Store().Articles().StoreArticle(v, m_section, false).has_value());
    }

    TArticleTab* openSection()
    {
        // Relies on the opened section becoming the active tab.
        window().StoredCommands().SecOpenCmdExecute(m_section);
        return tabs().ActiveTab();
    }

    TArticleTab* openDatabaseSearch()
    {
        ArticleSearch search;
        search.text = qs("Lampe");
        // The search dialog is replaced by a fixed answer for "Lampe", which matches three of the
        // four stored titles.
        window().StoredCommands().SetSearchDialog([search] { return std::optional<ArticleSearch>(search); });
        window().Actions().FindNewDBSearch->trigger();
        return tabs().ActiveTab();
    }

    // The fields a list shows, in column order.
    static QStringList shownFields(const TArticleTab* tab)
    {
        QStringList out;
        // A null tab yields an empty list instead of a crash.
        for (int c = 0; tab && c < tab->Model().columnCount(); ++c)
            out << ArticleField::Name(tab->Model().FieldOfColumn(c));
        return out;
    }

    static QStringList visibleFields(const ColumnLayout& layout)
    {
        QStringList out;
        for (const ColumnSpec& c : layout.Columns())
            if (c.visible)
                out << c.field;
        return out;
    }

    static QList<QString> ids(const TArticleTab* tab)
    {
        QList<QString> out;
        for (int row = 0; row < tab->Source().RowCount(); ++row)
            out << tab->Source().ArticleId(row);
        return out;
    }

    // The user's edit in the dialog: "Verkäufer" unticked, "Preis" moved to the top with the button.
    static void hideSellerAndRaisePrice(TColsDlg& dialog)
    {
        // The list is found by object name, and the up button by its caption including the
        // mnemonic ampersand.
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ColumnList"));
        QPushButton* up = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Nach &oben"))
                up = button;
        QVERIFY(list && up);
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("seller"))
                list->item(i)->setCheckState(Qt::Unchecked);
            if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("curprice"))
                list->setCurrentRow(i);
        }
        // Each click moves the current row up by one; if "curprice" sits at row 3, three clicks
        // bring it to the top.
        while (list->currentRow() > 0)
            up->click();
    }

    // Answers the column dialog with `edit` and then OK (through the dialog's own accept) or Cancel.
    void answerDialog(std::function<void(TColsDlg&)> edit, bool ok)
    {
        // The runner stands in for the dialog's own run. On OK it goes through accept and returns
        // the dialog's result, so an accept the dialog refuses comes back as not accepted.
        window().ColumnEditor().SetDialogRunner([this, edit, ok](TColsDlg& dialog) {
            m_dialogTitle = dialog.windowTitle();
            edit(dialog);
            if (!ok)
                return int(QDialog::Rejected);
            dialog.accept();
            return dialog.result();
        });
    }

    static QStringList expectedFields()
    {
        // Expected order: the default visible fields without "seller", with "curprice" moved to
        // the front.
        QStringList fields = visibleFields(ColumnLayout::Defaults());
        fields.removeAll(QStringLiteral("seller"));
        fields.removeAll(QStringLiteral("curprice"));
        fields.prepend(QStringLiteral("curprice"));
        return fields;
    }

private slots:
    void init()
    {
        m_f = std::make_unique<WindowFixture>(Now);
        QVERIFY(m_f->ok);
        const std::optional<int> id = m_f->AddShownSection(qs("Lampen"));
        QVERIFY(id.has_value());
        m_section = *id;
        // Three of the four titles contain "Lampe"; the database search below relies on this.
        store(1, "Lampe rot", "20.03.2005 18:00:00");
        store(2, "Lampe blau", "15.03.2005 18:00:00");
        store(3, "Lampe grün", "16.03.2005 10:00:00");
        store(4, "Vase", "17.03.2005 10:00:00");
    }

    void cleanup() { m_f.reset(); }

    void okAppliesToEveryOpenListAndLaterOnesAndSurvivesARestart()
    {
        // Available without any list: the template is edited, not a list.
        window().UpdateActions();
        QVERIFY(window().Actions().EditColsCmd->isEnabled());

        // A site-search list of three hits, added beside the section and database-search lists.
        TArticleTab* search = m_f->AddHitsTab({71, 72, 73});
        TArticleTab* section = openSection();
        TArticleTab* found = openDatabaseSearch();
        QCOMPARE(tabs().TabCount(), 3);
        const QList<QString> sectionRows = ids(section);
        QCOMPARE(sectionRows.size(), 4);
        QCOMPARE(ids(found).size(), 3);

        // Marks in the order they were made, an anchor and a current row in each kind of list.
        section->Grid().MarkRange(3, 3);
        section->Grid().MarkRange(0, 1);
        section->Grid().SetCurrentRow(2);
        found->Grid().SetCurrentRow(1);
        search->Grid().MarkRange(2, 2);
        search->Grid().SetCurrentRow(2);
        const QList<int> sectionMarks = section->Grid().Marks();
        QCOMPARE(sectionMarks, (QList<int>{3, 0, 1}));

        answerDialog(hideSellerAndRaisePrice, true);
        window().Actions().EditColsCmd->trigger();
        QCOMPARE(m_dialogTitle, qs("Spalten bearbeiten"));

        const QStringList expected = expectedFields();
        QCOMPARE(visibleFields(window().ColumnTemplate()), expected);
        for (TArticleTab* tab : {search, section, found})
            QCOMPARE(shownFields(tab), expected);
        QCOMPARE(ids(section), sectionRows);
        QCOMPARE(section->Grid().Marks(), sectionMarks);
        QCOMPARE(section->Grid().CurrentRow(), 2);
        QCOMPARE(section->Grid().ActedRows(), sectionMarks);
        QCOMPARE(found->Grid().CurrentRow(), 1);
        QCOMPARE(found->Grid().MarkCount(), 0);
        QCOMPARE(search->Grid().Marks(), (QList<int>{2}));
        QCOMPARE(search->Grid().CurrentRow(), 2);
        QVERIFY(search->Grid().selectionModel()->isRowSelected(2, QModelIndex()));
        // The end-time sort marker moved with its column.
        const int endColumn = section->Model().ColumnOfField(ArticleField::EndTime);
        QCOMPARE(section->Grid().horizontalHeader()->sortIndicatorSection(), endColumn);
        QCOMPARE(section->Model().Column(0).title, qs("Preis"));

        // A list opened afterwards takes the template as it is now.
        QCOMPARE(shownFields(m_f->AddHitsTab({81})), expected);

        // Closing writes the template; the next start reads it.
        QVERIFY(window().close());
        // Closing the window writes the template to cols.dat in the program directory.
        QVERIFY(QFile::exists(m_f->dir->File(QStringLiteral("cols.dat"))));
        m_f->window.reset();
        // The window is rebuilt on the same directory, secrets and page factory, so StartUp must
        // read the saved layout.
        m_f->window =
            std::make_unique<Tmainfrm>(Tmainfrm::Services{m_f->dir->Path(), &m_f->secrets, &FakePage::Create});
        QVERIFY(window().StartUp());
        QCOMPARE(visibleFields(window().ColumnTemplate()), expected);
        QCOMPARE(shownFields(openSection()), expected);
    }

    void cancelOrNoVisibleColumnChangesNothing_data()
    {
        QTest::addColumn<bool>("hideAll");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("alle Spalten versteckt, dann OK") << true;
    }

    void cancelOrNoVisibleColumnChangesNothing()
    {
        QFETCH(bool, hideAll);
        TArticleTab* section = openSection();
        section->Grid().MarkRange(1, 2);
        section->Grid().SetCurrentRow(1);
        const QStringList before = shownFields(section);
        bool stillOpen = false;

        // The runner unticks every column. For Cancel it rejects at once; otherwise it tries OK
        // first, and the dialog refuses it.
        window().ColumnEditor().SetDialogRunner([&](TColsDlg& dialog) {
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ColumnList"));
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Unchecked);
            if (!hideAll)
                return int(QDialog::Rejected);
            dialog.accept(); // refused: the dialog stays open, the user cancels then
            stillOpen = dialog.result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        window().EditColsCmdExecute();

        if (hideAll) {
            QVERIFY(stillOpen);
            QCOMPARE(messages().LastText(), qs("Mindestens eine Spalte muss sichtbar bleiben."));
        } else {
            QVERIFY(messages().Empty());
        }
        // Neither path may touch the template, which stays equal to the grid's defaults.
        QVERIFY(window().ColumnTemplate() == TArticleGrid::DefaultColumns());
        QCOMPARE(shownFields(section), before);
        // Marks and the current row survive unchanged, since no layout was applied.
        QCOMPARE(section->Grid().Marks(), (QList<int>{1, 2}));
        QCOMPARE(section->Grid().CurrentRow(), 1);
    }
};

VINDARO_QTEST_MAIN(EditColumnsTest)
#include "editcolumns_test.moc"
