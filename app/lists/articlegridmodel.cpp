/*
 * Presents the rows of an ArticleRowSource as a table whose columns come from a ColumnLayout.
 * m_columns and m_fields are parallel lists, with m_fields giving the article field shown in each
 * column. The source's insert, remove, change and reset signals are relayed as the model's
 * begin/end calls, so attached views stay in step. data() turns each field's value into text,
 * icons, end-time colours and striped backgrounds. The archive icon asks a callback once per
 * article id and keeps the answer until ArchivesChanged(). Dragging rows yields their article ids
 * as newline-separated text.
 */
#include "articlegridmodel.h"

#include "articlecells.h"
#include "articlerows.h"
#include "referencedata.h"
#include "services.h"
#include "standardicons.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

TArticleGridModel::TArticleGridModel(ArticleRowSource& source, const ReferenceData& reference,
                                     const ColumnLayout& columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_reference(reference)
{
    // The icons are looked up once here and reused for every cell and header.
    m_pictureIcon = CachedStandardIcon(QStyle::SP_FileDialogContentsView);
    m_storedIcon = CachedStandardIcon(QStyle::SP_DialogSaveButton);
    m_watchedIcon = CachedStandardIcon(QStyle::SP_DialogApplyButton);
    m_archiveIcon = CachedStandardIcon(QStyle::SP_DriveHDIcon);
    // Chosen once: the cells are painted often, the palette changes with the desktop's theme only.
    m_stripes = ThemeColors::ListStripes(QGuiApplication::palette());
    // The columns are built before the source is connected, so no source signal can arrive while
    // there are no columns.
    SetColumns(columns);
    connectSource();
}

TArticleGridModel::~TArticleGridModel() = default;

void TArticleGridModel::connectSource()
{
    // Each about-to signal of the source opens the matching begin call and its partner closes it,
    // so the source has to send them in pairs.
    connect(&m_source, &ArticleRowSource::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&m_source, &ArticleRowSource::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(&m_source, &ArticleRowSource::rowsChanged, this, [this](int first, int last) {
        // With no columns there is no valid cell to report, and an empty or reversed range is
        // ignored.
        if (!m_columns.isEmpty() && first <= last)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
    connect(&m_source, &ArticleRowSource::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(&m_source, &ArticleRowSource::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(&m_source, &ArticleRowSource::aboutToReset, this, [this] { beginResetModel(); });
    connect(&m_source, &ArticleRowSource::reset, this, [this] { endResetModel(); });
}

void TArticleGridModel::SetColors(const Colors& colors)
{
    m_colors = colors;
    // Only the end time column's text colour depends on the colours, so only that column is
    // repainted.
    const int column = ColumnOfField(ArticleField::EndTime);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::ForegroundRole});
}

void TArticleGridModel::SetColumns(const ColumnLayout& columns)
{
    // Rebuilt inside a reset, so views read the new column count. Hidden columns and names
    // FromName does not know are left out: a layout of four where one is hidden and one unknown
    // gives two columns.
    beginResetModel();
    m_columns.clear();
    m_fields.clear();
    for (const ColumnSpec& column : columns.Columns()) {
        const int field = ArticleField::FromName(column.field);
        if (!column.visible || field < 0)
            continue;
        m_columns.push_back(column);
        m_fields.push_back(field);
    }
    endResetModel();
}

int TArticleGridModel::FieldOfColumn(int column) const
{
    // Out-of-range columns give -1, which in data() falls through to the plain-text branch.
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

int TArticleGridModel::ColumnOfField(int field) const
{
    // -1 when the field has no column in the current template.
    return static_cast<int>(m_fields.indexOf(field));
}

const ColumnSpec& TArticleGridModel::Column(int column) const
{
    // The column must be in range; no bounds check is made here.
    return m_columns.at(column);
}

int TArticleGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.RowCount();
}

int TArticleGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

void TArticleGridModel::SetArchiveMarks(std::function<bool(const QString& id)> archived)
{
    // Setting the callback, even an empty one, clears the cache and repaints the id column through
    // ArchivesChanged().
    m_archived = std::move(archived);
    ArchivesChanged();
}

void TArticleGridModel::ArchivesChanged()
{
    // The cached answers are dropped and only the id column's icons are marked changed, so the
    // callback is asked again as cells are painted.
    m_archivedSeen.clear();
    const int column = ColumnOfField(ArticleField::Id);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DecorationRole});
}

bool TArticleGridModel::RowArchived(int row) const
{
    // Rows are not archived when there is no callback or no id; an empty id is not cached.
    if (!m_archived)
        return false;
    const QString id = m_source.ArticleId(row);
    if (id.isEmpty())
        return false;
    auto seen = m_archivedSeen.constFind(id);
    // The first question for an id calls the callback and caches its answer; later paints of the
    // same id read the cache.
    if (seen == m_archivedSeen.constEnd())
        seen = m_archivedSeen.insert(id, m_archived(id));
    return *seen;
}

QString TArticleGridModel::CellText(int row, int field) const
{
    const QVariant value = m_source.Value(row, field);
    switch (field) {
    // The picture and status columns show icons only, never text.
    case ArticleField::Image:
    case ArticleField::Watched:
        return {};
    case ArticleField::CurrencyId:
        return value.isNull() ? QString() : ArticleCells::CurrencyText(m_reference, value.toString());
    case ArticleField::CurPrice:
    case ArticleField::BuyNowPrice:
    case ArticleField::StartPrice:
        // A null price is passed on as an empty optional rather than 0.
        return ArticleCells::PriceText(value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong()));
    case ArticleField::EndTime:
    case ArticleField::StartTime:
        return ArticleCells::DateTimeCellText(value.toString());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

QVariant TArticleGridModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past the source's row count give no data.
    if (!index.isValid() || index.row() >= m_source.RowCount())
        return {};
    const int field = FieldOfColumn(index.column());
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return CellText(row, field);
    case Qt::DecorationRole:
        if (field == ArticleField::Image)
            return m_source.Value(row, field).toBool() ? QVariant(m_pictureIcon) : QVariant();
        if (field == ArticleField::Watched) {
            const int state = m_source.Value(row, field).toInt();
            // Status value 2 shows the watched icon, 1 the stored icon, any other value none.
            return state == 2 ? QVariant(m_watchedIcon) : state == 1 ? QVariant(m_storedIcon) : QVariant();
        }
        if (field == ArticleField::Id && RowArchived(row))
            return m_archiveIcon;
        return {};
    case Qt::ForegroundRole: {
        if (field != ArticleField::EndTime)
            return {};
        // The end state is worked out against the clock each time the cell is asked, so a colour
        // changes only when the view asks again; ended rows get noTime, ending soon gets bitTime,
        // others the default colour.
        const auto state = ArticleCells::EndStateOf(m_source.Value(row, field).toString(), HostServices::Clock().Now());
        if (state == ArticleCells::EndState::Ended)
            return m_colors.noTime;
        if (state == ArticleCells::EndState::Soon)
            return m_colors.bitTime;
        return {};
    }
    case Qt::BackgroundRole:
        // The stripe colour follows the row number through the stripes chosen when the model was
        // built.
        return ThemeColors::RowBackground(m_stripes, row);
    case FieldRole:
        // The raw source value, unformatted, for code that needs the field itself.
        return m_source.Value(row, field);
    default:
        return {};
    }
}

QVariant TArticleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and unknown sections get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnSpec& shown = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return shown.title;
    case Qt::TextAlignmentRole:
        // The picture column's title is centred over its icon.
        return m_fields[section] == ArticleField::Image ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::DecorationRole:
        // Title pictures of the picture and status columns.
        if (m_fields[section] == ArticleField::Image)
            return m_pictureIcon;
        if (m_fields[section] == ArticleField::Watched)
            return m_storedIcon;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TArticleGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell can be selected and dragged but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QString TArticleGridModel::ArticleIdsMimeType()
{
    return QStringLiteral("application/x-vindaro-article-ids");
}

QStringList TArticleGridModel::PictureTitleFields()
{
    return {QStringLiteral("image"), QStringLiteral("watched")};
}

QStringList TArticleGridModel::mimeTypes() const
{
    return {ArticleIdsMimeType()};
}

QMimeData* TArticleGridModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    // The indexes hold every cell of each dragged row, so rows are counted once, in order of first
    // appearance. Example: two rows of three columns give six indexes but two ids.
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.push_back(index.row());
    }
    QStringList ids;
    for (int row : std::as_const(rows)) {
        const QString id = m_source.ArticleId(row);
        // Rows with no id are left out of the drag.
        if (!id.isEmpty())
            ids << id;
    }
    auto* data = new QMimeData;
    // The same newline-separated ids go out in the article-id type and as plain text, so targets
    // that only take text still get them; the new QMimeData is handed to the caller.
    data->setData(ArticleIdsMimeType(), ids.join(QLatin1Char('\n')).toUtf8());
    data->setText(ids.join(QLatin1Char('\n')));
    return data;
}
