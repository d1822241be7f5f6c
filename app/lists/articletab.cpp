/*
 * Builds one article tab around a row source it owns: a vertical splitter with the detail panel
 * above the grid, whose model reads that same source. Grid and panel signals are routed to the
 * tab's methods, which read rows only through ArticleRowSource and reach the store, browser,
 * countdown and archive only through IArticleHost. Selection, marking, removal and sorting end by
 * refilling the panel or asking for the status line. Module addresses are built with FormatAddress
 * from the host's format texts.
 */
#include "articletab.h"

#include "articlecells.h"
#include "articlegrid.h"
#include "articlehost.h"
#include "articlerows.h"
#include "articlestore.h"
#include "detailpanel.h"
#include "referencedata.h"
#include "services.h"
#include "storeformats.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

// Copies the format one character at a time: "%%" gives one "%", "%s" gives the whole value, and
// any other "%" is kept as it is, including a last one. Example: "a%%b%s%x" with "42" gives
// "a%b42%x". An empty format gives an empty result.
QString FormatAddress(const QString& format, const QString& value)
{
    QString out;
    out.reserve(format.size() + value.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar next = format.at(i + 1);
            if (next == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (next == u's') {
                out += value;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {

constexpr int PanelHeight = 210;

// A null value becomes no amount rather than 0, so a missing price stays distinct from a zero
// price.
std::optional<qint64> amountOf(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Copies one row into the panel's form field by field; null texts stay null strings, and the
// currency keeps PanelArticle's default when the row has none.
PanelArticle rowArticle(const ArticleRowSource& source, int row)
{
    PanelArticle a;
    a.id = source.ArticleId(row);
    a.title = textOf(source.Value(row, ArticleField::Title));
    a.subtitle = textOf(source.Value(row, ArticleField::Subtitle));
    a.image = source.Value(row, ArticleField::Image).toBool();
    const QVariant currency = source.Value(row, ArticleField::CurrencyId);
    if (!currency.isNull())
        a.currency = currency.toInt();
    a.buynowprice = amountOf(source.Value(row, ArticleField::BuyNowPrice));
    a.curprice = amountOf(source.Value(row, ArticleField::CurPrice));
    a.startprice = amountOf(source.Value(row, ArticleField::StartPrice));
    a.amount = textOf(source.Value(row, ArticleField::Amount));
    a.curbids = textOf(source.Value(row, ArticleField::CurBids));
    a.starttime = textOf(source.Value(row, ArticleField::StartTime));
    a.endtime = textOf(source.Value(row, ArticleField::EndTime));
    a.category1 = textOf(source.Value(row, ArticleField::Category1));
    a.category2 = textOf(source.Value(row, ArticleField::Category2));
    a.seller = textOf(source.Value(row, ArticleField::Seller));
    a.highestbidder = textOf(source.Value(row, ArticleField::HighestBidder));
    a.region = textOf(source.Value(row, ArticleField::Region));
    return a;
}

} // namespace

TArticleTab::TArticleTab(IArticleHost& host, std::unique_ptr<ArticleRowSource> source, const ColumnLayout& columns,
                         QWidget* parent)
    : QWidget(parent), m_host(host), m_source(std::move(source))
{
    setObjectName(QStringLiteral("ArticleTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("TabSplitter"));
    m_panel = new TDetailPanel(host.Reference(), host.Store().Categories(), m_splitter);
    m_grid = new TArticleGrid(m_splitter);
    m_model = new TArticleGridModel(*m_source, host.Reference(), columns, this);
    m_model->SetColors({host.BitTimeColor(), host.NoTimeColor()});
    // Only lists of stored articles mark archived rows; the number text goes through toLongLong,
    // so a text that is not a number asks about id 0.
    if (m_source->OverDatabase())
        m_model->SetArchiveMarks([&host](const QString& id) { return host.ArchivedAt(id.toLongLong()).isValid(); });
    m_grid->SetGridModel(m_model);
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(1, 1);
    // The design's height, or more where the font needs it.
    m_splitter->setSizes({std::max(PanelHeight, m_panel->sizeHint().height()), 400});
    layout->addWidget(m_splitter);
    setFocusProxy(m_grid);

    connect(m_grid, &TArticleGrid::MarksChanged, this, [this] {
        emit StatusRequested();
        FillDetailPanel();
    });
    connect(m_grid, &TArticleGrid::CurrentMovedByKey, this, [this] {
        FillDetailPanel();
        emit StatusRequested();
    });
    connect(m_grid, &TArticleGrid::JumpedToEnd, this, &TArticleTab::StatusRequested);
    connect(m_grid, &TArticleGrid::OpenRequested, this, &TArticleTab::OpenArticlePages);
    connect(m_grid, &TArticleGrid::RightPressed, this, &TArticleTab::FillDetailPanel);
    connect(m_grid, &TArticleGrid::SortRequested, this, &TArticleTab::sortRequested);
    connect(m_panel, &TDetailPanel::MemberRequested, this, &TArticleTab::OpenMemberPage);
    connect(m_panel, &TDetailPanel::BidsRequested, this, &TArticleTab::OpenBidHistory);
    connect(m_panel, &TDetailPanel::ArchiveRequested, this, [this] {
        if (m_panelStored > 0)
            m_host.ShowArchive(m_panelStored);
    });
}

// The model holds a reference to *m_source, and the unique_ptr member is destroyed only after this
// body, so both are deleted here first.
TArticleTab::~TArticleTab()
{
    // The grid and its model go before the rows they show.
    delete m_grid;
    m_grid = nullptr;
    delete m_model;
    m_model = nullptr;
}

void TArticleTab::SetColumns(const ColumnLayout& columns)
{
    m_grid->ApplyColumns(columns);
}

void TArticleTab::SetListMenu(QMenu* menu)
{
    m_grid->SetListMenu(menu);
}

void TArticleTab::SetColors(const TArticleGridModel::Colors& colors)
{
    m_model->SetColors(colors);
}

void TArticleTab::RowSelected()
{
    emit StatusRequested();
    FillDetailPanel();
}

// With no rows the panel is left as it is, which is why RemoveMarkedRows clears it itself. Without
// a current row the first acted row is shown, else row 0.
void TArticleTab::FillDetailPanel()
{
    if (m_grid->RowCount() == 0)
        return;
    if (m_grid->MarkCount() >= 2) {
        ClearDetailPanel();
        return;
    }
    int row = m_grid->CurrentRow();
    if (row < 0) {
        const QList<int> acted = m_grid->ActedRows();
        row = acted.isEmpty() ? 0 : acted.first();
    }
    const PanelArticle article = rowArticle(*m_source, row);
    const int watched = m_source->Value(row, ArticleField::Watched).toInt();
    std::optional<StoredArticle> stored;
    // The stored row is read only when the article number is a whole number and either the list is
    // over the database or Watched is 1 or 2; only in a search list is it then shown beside the
    // row.
    const std::optional<qint64> id = ParseWholeNumber(article.id);
    if (id && (m_source->OverDatabase() || watched == 1 || watched == 2))
        stored = m_host.Store().Articles().Article(*id);
    const bool comparison = stored && !m_source->OverDatabase();
    std::optional<PanelArticle> compared;
    if (comparison)
        compared = PanelArticle::FromStored(*stored);
    m_panel->Fill(article, compared, stored ? stored->snote : QString());
    // Kept for the archive button and ArchivesChanged; 0 when no stored row was found.
    m_panelStored = stored ? stored->id : 0;
    m_panel->SetArchive(stored ? m_host.ArchivedAt(stored->id) : QDateTime());

    // An end that cannot be read leaves the countdown as it was.
    const QDateTime end = ArticleCells::EndMoment(article.endtime);
    if (end.isValid())
        m_host.StartRemainingTime(end);
    m_grid->setFocus();
}

void TArticleTab::ClearDetailPanel()
{
    m_panelStored = 0;
    m_panel->Clear();
    m_host.StopRemainingTime();
}

// With marks, each row becomes current in turn as its page opens; rows without an article number
// are skipped. The clock is read once, so every row is compared with the same moment.
void TArticleTab::OpenArticlePages(bool switchView)
{
    const QList<int> rows = m_grid->ActedRows();
    const QString articleFormat = m_host.ArticleUrlTemplate();
    const QDateTime now = HostServices::Clock().Now();
    const bool several = m_grid->MarkCount() > 0;
    for (int row : rows) {
        if (several)
            m_grid->SetCurrentRow(row);
        const QString id = m_source->ArticleId(row);
        if (id.isEmpty())
            continue;
        // An ended auction with a price and no buy-now price has moved to the site's article page.
        QString format = articleFormat;
        const QDateTime end = ArticleCells::EndMoment(m_source->Value(row, ArticleField::EndTime).toString());
        const bool hasPrice = !m_source->Value(row, ArticleField::CurPrice).isNull();
        const bool hasBuyNow = !m_source->Value(row, ArticleField::BuyNowPrice).isNull();
        // The module's other format is taken only when it is neither empty nor "error"; otherwise
        // the article template stays.
        if (end.isValid() && now > end && hasPrice && !hasBuyNow) {
            const QString ended = m_host.TheURL(14);
            if (!ended.isEmpty() && ended != u"error")
                format = ended;
        }
        m_host.OpenInBrowser(FormatAddress(format, id), switchView);
    }
}

// The model drops its cached archive answers; the panel's archive field is read again only while
// it shows a stored article.
void TArticleTab::ArchivesChanged()
{
    m_model->ArchivesChanged();
    if (m_panelStored > 0)
        m_panel->SetArchive(m_host.ArchivedAt(m_panelStored));
}

// Numbers are taken before Remove, since afterwards the row indexes no longer name those articles;
// only database lists collect them.
void TArticleTab::RemoveMarkedRows()
{
    const QList<int> rows = m_grid->ActedRows();
    if (rows.isEmpty())
        return;
    QList<qint64> ids;
    if (m_source->OverDatabase()) {
        for (const int row : rows)
            ids.append(m_source->ArticleId(row).toLongLong());
    }
    QString error;
    const bool removed = m_source->Remove(rows, &error);
    if (!removed && !error.isEmpty())
        ShowError(error);
    // A failure ends the deletion part-way: only the articles that are gone count as deleted.
    QList<qint64> deleted;
    // Example: removing three stored articles fails after two; the third is still in the store, so
    // only two ids are reported. Ids of 0 or less are never reported.
    for (const qint64 id : std::as_const(ids)) {
        if (id > 0 && (removed || !m_host.Store().Articles().Article(id)))
            deleted.append(id);
    }
    if (!deleted.isEmpty())
        m_host.StoredArticlesDeleted(deleted);
    m_grid->ClearMarks();
    RowSelected();
    // FillDetailPanel returns early on an empty grid, so the panel is cleared here.
    if (m_grid->RowCount() == 0)
        ClearDetailPanel();
    m_host.UpdateExpiredCount();
}

void TArticleTab::InvertMarks()
{
    // The row handler is detached only during the bulk change; the panel and status line are then
    // refreshed once here.
    m_grid->DetachRowHandler(true);
    m_grid->InvertMarks();
    m_grid->DetachRowHandler(false);
    FillDetailPanel();
    emit StatusRequested();
}

void TArticleTab::MarkAll()
{
    m_grid->DetachRowHandler(true);
    m_grid->MarkAll();
    m_grid->DetachRowHandler(false);
    FillDetailPanel();
    emit StatusRequested();
}

void TArticleTab::OpenMemberPage(const QString& member)
{
    QString address;
    // "*Powerauktion*" opens a module address for the current row's article number; any other name
    // is passed through EncodeQueryText with "+" into another module address.
    if (member == u"*Powerauktion*") {
        const int row = m_grid->CurrentRow();
        if (row < 0)
            return;
        address = FormatAddress(m_host.TheURL(7), m_source->ArticleId(row));
    } else {
        address = FormatAddress(m_host.TheURL(5), EncodeQueryText(member, QStringLiteral("+")));
    }
    // An empty TheURL makes FormatAddress return an empty address, so nothing is opened.
    if (!address.isEmpty())
        m_host.OpenInBrowser(address, true);
}

void TArticleTab::OpenBidHistory()
{
    const int row = m_grid->CurrentRow();
    if (row < 0)
        return;
    const QString format = m_host.TheURL(6);
    if (!format.isEmpty())
        m_host.OpenInBrowser(FormatAddress(format, m_source->ArticleId(row)), true);
}

void TArticleTab::sortRequested(const QString& orderText)
{
    // The current article is noted by number before sorting; with no current row, row 0's article
    // is kept current afterwards.
    const QString current = m_source->ArticleId(std::max(m_grid->CurrentRow(), 0));
    if (!m_source->Sort(orderText))
        return;
    // The current article stays current in its new place.
    for (int row = 0; row < m_source->RowCount() && !current.isEmpty(); ++row) {
        if (m_source->ArticleId(row) == current) {
            m_grid->SetCurrentRow(row);
            break;
        }
    }
    // Sorting drops the marks: the status line shows what remains.
    emit StatusRequested();
}
