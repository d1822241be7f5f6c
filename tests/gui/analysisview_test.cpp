// The statistics view and the export dialog over a real database in a temporary program directory.

#include "analysisinput.h"
#include "articlegrid.h"
#include "articlehost.h"
#include "articlestore.h"
#include "articletab.h"
#include "exportdialog.h"
#include "fakeservices.h"
#include "programdir.h"
#include "qtestmain.h"
#include "referencedata.h"
#include "resultrows.h"
#include "resulttable.h"
#include "statisticsview.h"
#include "storeformats.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <memory>

namespace {

// 12.03.2005 18:30:00, a Saturday.
const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

// Builds a sold or unsold auction row in currency 4 that ended on Thursday 10.03.2005 at the given
// hour and five past. An empty bidder sets curbids to 0, and such a row is counted as not sold
// below. Prices use four decimal places, so 100000 shows as "10,00".
StatisticsRow SoldAuction(int hour, qint64 price, const QString& bidder)
{
    StatisticsRow r;
    r.currencyId = 4;
    r.kind = 1;
    r.curprice = price;
    r.curbids = bidder.isEmpty() ? 0 : 1;
    r.amount = 1;
    r.SetEnd(QDateTime(QDate(2005, 3, 10), QTime(hour, 5, 0)));
    r.highestbidder = bidder;
    return r;
}

// Reads column c top to bottom. A missing cell yields an empty string, so the blank separator row
// of the grid compares equal to QString().
QStringList column(const QTableWidget* grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return texts;
}

// Takes the chart's first horizontal axis as a category axis and returns its labels. A chart with
// no horizontal axis gives an empty list.
QStringList axisLabels(QChart* chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? QStringList() : static_cast<QBarCategoryAxis*>(axes.constFirst())->categories();
}

// Stub host for TArticleTab: it hands out the test's store and its own empty ReferenceData, and
// every other call does nothing or returns an empty or fixed value.
class FakeHost final : public IArticleHost
{
public:
    explicit FakeHost(ArticleStore& store) : m_store(store) {}
    ArticleStore& Store() override { return m_store; }
    const ReferenceData& Reference() override { return m_reference; }
    QString ArticleUrlTemplate() override { return {}; }
    QString TheURL(unsigned) override { return {}; }
    void OpenInBrowser(const QString&, bool) override {}
    void StartRemainingTime(const QDateTime&) override {}
    void StopRemainingTime() override {}
    QColor BitTimeColor() override { return Qt::red; }
    QColor NoTimeColor() override { return Qt::blue; }
    void UpdateExpiredCount() override {}

private:
    ArticleStore& m_store;
    ReferenceData m_reference;
};

} // namespace

class AnalysisViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeServices> m_services;
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<ArticleStore> m_store;
    ReferenceData m_reference;

    // Creates a view whose input yields `rows` and reports `section` as the selected section. It
    // fills the currency combo from m_reference and preselects index 2, which the tests below
    // expect to read "EUR".
    std::unique_ptr<TStatisticsView> makeView(std::function<std::optional<QList<StatisticsRow>>()> rows,
                                              std::optional<int> section = std::nullopt)
    {
        auto view = std::make_unique<TStatisticsView>();
        QStringList shortcuts;
        for (const auto& row : m_reference.Currencies().Rows())
            shortcuts << row.shortcut;
        view->SetCurrencies(shortcuts);
        {
            // Blocks the combo's signals so the index change does not start a computation before
            // SetStore and SetInput have been called.
            const QSignalBlocker blocker(view->CurrCombo);
            view->CurrCombo->setCurrentIndex(2);
        }
        view->SetStore(&m_reference, &m_store->Articles());
        view->SetInput({std::move(rows), [section] {
                            return section;
                        }});
        return view;
    }

    // Stores one article in currency 4 at "10,00" with one bid. The record lands in `section`, and
    // the false flag keeps it from being saved as watched. `end` uses the dd.MM.yyyy hh:mm:ss text
    // form.
    void storeArticle(const QString& id, const QString& end, const QString& bidder, int section)
    {
        ArticleValues v;
        v.id = id;
        v.title = QStringLiteral("Lampe ") + id;
        v.currency = QStringLiteral("4");
        v.curprice = QStringLiteral("10,00");
        v.curbids = QStringLiteral("1");
        v.amount = QStringLiteral("1");
        v.endtime = end;
        v.highestbidder = bidder;
        QVERIFY(m_store->Articles().StoreArticle(v, section, false).has_value());
    }

private slots:
    // Every test starts with fresh fake services, the clock fixed at Now, and a copy of the
    // distributed database in a new temporary directory. The currency list gets four shortcuts,
    // the first of them empty.
    void init()
    {
        m_services = std::make_unique<ScopedFakeServices>();
        m_services->clock.Set(Now);
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->CopyFromDist(QStringLiteral("db.sqlite")));
        m_store = std::make_unique<ArticleStore>();
        QCOMPARE(m_store->Open(m_dir->Path()), StoreDatabase::OpenResult::Opened);
        m_reference.Currencies().Clear();
        for (const char* shortcut : {"", "USD", "CHF", "EUR"})
            m_reference.Currencies().AppendCurrency(shortcut, 0, shortcut);
    }

    // Tears down in the reverse order of creation, so the store is closed before its directory is
    // removed and before the fake services go.
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
        m_services.reset();
    }

    // Worked figures: 3 rows, 2 with a bidder, so 2 sales and 1 non-sale, giving a rate of 2/3 =
    // 66,67 %. The prices 100000 and 146900 show as 10,00 and 14,69 EUR. Their mean, 123450, is
    // 12,345, which the table rounds to "12,35 EUR".
    void overviewAndChartsOfMarkedRows()
    {
        const QList<StatisticsRow> rows{SoldAuction(18, 100000, QStringLiteral("anna")),
                                        SoldAuction(18, 146900, QStringLiteral("bernd")),
                                        SoldAuction(19, 50000, QString())};
        auto view = makeView([rows] { return rows; });
        QCOMPARE(view->CurrCombo->currentText(), QStringLiteral("EUR"));
        {
            const QSignalBlocker blocker(view->TypeCombo);
            view->TypeCombo->setCurrentIndex(0);
        }
        view->ComputeStatistics();

        QCOMPARE(column(view->VariousGrid, 0),
                 (QStringList{QStringLiteral("Statistik"), QStringLiteral("Anzahl insgesamt:"),
                              QStringLiteral("Anzahl Verkäufe:"), QStringLiteral("Anzahl Nichtverkäufe:"),
                              QStringLiteral("Verkaufsquote insgesamt:"), QString(),
                              QStringLiteral("Verkäufe: Kleinster Preis:"), QStringLiteral("Verkäufe: Größter Preis:"),
                              QStringLiteral("Verkäufe: Durchschnittlicher Preis:")}));
        QCOMPARE(column(view->VariousGrid, 1),
                 (QStringList{QStringLiteral("Wert"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                              QStringLiteral("66,67 %"), QString(), QStringLiteral("10,00 EUR"),
                              QStringLiteral("14,69 EUR"), QStringLiteral("12,35 EUR")}));
        QCOMPARE(view->VariousGrid->size(), QSize(407, 195));
        QVERIFY(view->lblStatHelp->text().startsWith(
            QStringLiteral("Diese Ansicht zeigt eine allgemeine Übersicht der markierten Artikel in der Währung "
                           "\"EUR\". Dabei werden für die Preise die Daten aus dem Feld \"Preis\" betrachtet.")));

        // The hour view has one bar per hour, 0 to 23. Both sales fall at 18:05, so hour 18 has 2
        // sold and 0 unsold, and the unsold row at 19:05 fills hour 19. Hour 19 has no sale, so it
        // gets no average label.
        QCOMPARE(view->SoldSeries->count(), 24);
        QCOMPARE(view->SoldSeries->at(18), 2.0);
        QCOMPARE(view->NotSoldSeries->at(18), 0.0);
        QCOMPARE(view->SoldSeries->at(19), 0.0);
        QCOMPARE(view->NotSoldSeries->at(19), 1.0);
        QCOMPARE(view->AvgSeries->at(18), 12.345);
        QCOMPARE(view->AvgLabels().value(18), QStringLiteral("12,35"));
        QCOMPARE(view->AvgLabels().value(19), QString());
        QCOMPARE(view->AvgSeries->color(), QColor(255, 128, 0));
        QCOMPARE(view->SoldSeries->color(), QColor(Qt::green));
        QCOMPARE(view->NotSoldSeries->color(), QColor(Qt::red));
        const QStringList hours = axisLabels(view->SalesChart);
        QCOMPARE(hours.size(), 24);
        QCOMPARE(hours.constFirst(), QStringLiteral("0h"));
        QCOMPARE(hours.constLast(), QStringLiteral("23h"));
        QCOMPARE(axisLabels(view->PriceChart), hours);
    }

    // 10.03.2005 is a Thursday. With Monday as index 0, the single sale lands in bar 3.
    void weekViewLabelsWeekdaysFromMonday()
    {
        const QList<StatisticsRow> rows{SoldAuction(18, 100000, QStringLiteral("anna"))};
        auto view = makeView([rows] { return rows; });
        view->ViewCombo->setCurrentIndex(1); // the change computes
        QCOMPARE(
            axisLabels(view->SalesChart),
            (QStringList{QStringLiteral("Mo."), QStringLiteral("Di."), QStringLiteral("Mi."), QStringLiteral("Do."),
                         QStringLiteral("Fr."), QStringLiteral("Sa."), QStringLiteral("So.")}));
        QCOMPARE(view->SoldSeries->at(3), 1.0); // a Thursday
    }

    // `haveList` is captured by reference, so the second ComputeStatistics call gets no list at
    // all. The overview figures then drop to zero, while the bars keep the values of the first
    // computation.
    void withoutListFiguresAreZeroAndBarsStay()
    {
        bool haveList = true;
        const QList<StatisticsRow> rows{SoldAuction(18, 100000, QStringLiteral("anna"))};
        auto view = makeView([&]() -> std::optional<QList<StatisticsRow>> {
            if (!haveList)
                return std::nullopt;
            return rows;
        });
        view->ComputeStatistics();
        haveList = false;
        view->ComputeStatistics();
        QCOMPARE(column(view->VariousGrid, 1).value(1), QStringLiteral("0"));
        QCOMPARE(column(view->VariousGrid, 1).value(8), QStringLiteral("0,00 EUR"));
        QCOMPARE(view->SoldSeries->at(18), 1.0);
    }

    // Articles 1 and 2 are in section 5 and article 3 is in section 6. The row function stays
    // empty, so the figures can only come from the database. With section 5 they are 2 in total, 1
    // sold (anna) and 1 unsold.
    void selectedSectionIsReadFromDatabase()
    {
        storeArticle(QStringLiteral("1"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("anna"), 5);
        storeArticle(QStringLiteral("2"), QStringLiteral("10.03.2005 19:10:00"), QString(), 5);
        storeArticle(QStringLiteral("3"), QStringLiteral("10.03.2005 19:10:00"), QStringLiteral("carl"), 6);
        auto view = makeView({}, 5);
        // DataCombo index 1 switches the source to the selected section, and this change starts
        // the computation itself.
        view->DataCombo->setCurrentIndex(1);
        QCOMPARE(column(view->VariousGrid, 1).mid(1, 3),
                 (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
        QVERIFY(view->lblStatHelp->text().contains(QStringLiteral("Artikel der markierten Sektion")));
    }

    // With no marked row, the current row of the active list is counted alone.
    void searchTabCountsMarkedRowsElseCurrentRow()
    {
        // A search tab over three result rows with prices id × 10000, so row 1 (id "2") carries
        // 20000.
        FakeHost host(*m_store);
        auto source = std::make_unique<ResultRowSource>();
        ResultTable& table = source->Table();
        for (const char* id : {"1", "2", "3"}) {
            ResultTable::Row row;
            row.id = QString::fromLatin1(id);
            row.currencyid = 4;
            row.curprice = QString::fromLatin1(id).toLongLong() * 10000;
            row.endtime = QStringLiteral("10.03.2005 18:05:00");
            row.highestbidder = QStringLiteral("anna");
            table.Append(row);
        }
        TArticleTab tab(host, std::move(source), ColumnLayout::Defaults());
        // With the marks cleared, only current row 1 is counted, which is why the single row has
        // price 20000.
        tab.Grid().ClearMarks();
        tab.Grid().SetCurrentRow(1);
        QList<StatisticsRow> rows = AnalysisInput::StatisticsRows(tab, m_store->Articles());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].curprice, std::optional<qint64>(20000));
        QCOMPARE(rows[0].kind, 1);

        // Once rows 0 to 2 are marked, all three are counted instead of the current row alone.
        tab.Grid().MarkRange(0, 2);
        QCOMPARE(AnalysisInput::StatisticsRows(tab, m_store->Articles()).size(), 3);
        QVERIFY(!AnalysisInput::MarkedStoredArticles(tab)); // a search tab offers no marked export
    }

    // The dialog starts with all 29 fields unchecked, with "export all" on and "marked only"
    // disabled. Checking items 0 and 3 produces the header "Artikelnummer;Titel". Records end in
    // CRLF with no final line break, and the title is quoted.
    void exportDialogStartsEmptyAndWritesChosenFields()
    {
        storeArticle(QStringLiteral("1234567890"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("anna"), 5);
        TExportfrm::Services services;
        services.articles = &m_store->Articles();
        services.lookups.reference = &m_reference;
        services.lookups.categories = &m_store->Categories();
        TExportfrm dialog(services);
        dialog.SetDefaultFile(m_dir->Path());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Artikel exportieren..."));
        QCOMPARE(dialog.size(), QSize(417, 500));
        QCOMPARE(dialog.edFileName->text(), m_dir->File(QStringLiteral("kor-export.csv")));
        QCOMPARE(dialog.lstExport->count(), 29);
        for (int i = 0; i < dialog.lstExport->count(); ++i)
            QCOMPARE(dialog.lstExport->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(dialog.chkExportAll->isChecked());
        QVERIFY(!dialog.chkExportSel->isEnabled());

        // Select all and select none act on every entry, as the checks on the last and first items
        // show.
        dialog.SelAllBtn->click();
        QCOMPARE(dialog.lstExport->item(28)->checkState(), Qt::Checked);
        dialog.SelNoneBtn->click();
        QCOMPARE(dialog.lstExport->item(0)->checkState(), Qt::Unchecked);
        dialog.lstExport->item(0)->setCheckState(Qt::Checked);
        dialog.lstExport->item(3)->setCheckState(Qt::Checked);
        dialog.OKBtn->click();

        QCOMPARE(dialog.lstExport->count(), 2); // the list keeps only the chosen fields
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_services->messages.LastText(), QStringLiteral("Insgesamt 1 Artikel exportiert."));
        QFile file(m_dir->File(QStringLiteral("kor-export.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Artikelnummer;Titel\r\n1234567890;\"Lampe 1234567890\""));
    }

    // A file named kor-export.csv already exists, so pressing OK asks before overwriting.
    // Answering No leaves the dialog unaccepted with its full field list. Answering Yes writes
    // only the marked article, 12, even though article 11 is stored too.
    void exportDialogMarkedRowsAndDeclinedOverwrite()
    {
        storeArticle(QStringLiteral("11"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("anna"), 5);
        storeArticle(QStringLiteral("12"), QStringLiteral("10.03.2005 18:05:00"), QStringLiteral("anna"), 5);
        QVERIFY(m_dir->Write(QStringLiteral("kor-export.csv"), "alt"));
        TExportfrm::Services services;
        services.articles = &m_store->Articles();
        TExportfrm dialog(services);
        dialog.SetDefaultFile(m_dir->Path());
        // Giving marked ids is what enables the "marked only" option, which is disabled in the
        // test above.
        dialog.SetMarkedArticles(QList<qint64>{12});
        QVERIFY(dialog.chkExportSel->isEnabled());
        dialog.chkExportSel->setChecked(true);
        dialog.lstExport->item(0)->setCheckState(Qt::Checked);

        m_services->messages.Answer(MessageAnswer::No);
        dialog.OKBtn->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open, nothing written
        QCOMPARE(dialog.lstExport->count(), 29);

        m_services->messages.Answer(MessageAnswer::Yes);
        dialog.OKBtn->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QFile file(m_dir->File(QStringLiteral("kor-export.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Artikelnummer\r\n12"));
        QCOMPARE(m_services->messages.LastText(), QStringLiteral("Insgesamt 1 Artikel exportiert."));
    }
};

VINDARO_QTEST_MAIN(AnalysisViewTest)
#include "analysisview_test.moc"
