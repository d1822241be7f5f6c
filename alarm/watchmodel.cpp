/*
 * Presents the monitor's rows as a table whose columns come from the column layout, looking up
 * each cell by its column's field name. A row's article number selects an entry of the change
 * list, which makes the row bold and replaces its tip. The model keeps no copy of the rows and
 * reads the monitor on every call, so Reload only resets views after a watch query, while
 * SetColumns resets them with a new layout. RefreshEndTimes and SetChanges repaint their roles
 * without a reset.
 */
#include "watchmodel.h"

#include "articlecells.h"
#include "icons.h"
#include "services.h"
#include "watchmonitor.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>

namespace {

// The row indicator's two images: a plain grey triangle and, on marked rows, a red bell dot.
QIcon indicator(const QColor& color, bool round)
{
    return ProgramIcons::Drawn(12, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        if (round)
            painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        else
            painter.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(10, 6), QPointF(3, 10)}));
    });
}

} // namespace

// The image column's icon prefers the theme's image icon and falls back to a blue dot drawn here;
// the stripe colours are taken once from the application palette.
TWatchModel::TWatchModel(const TWatchMonitor& monitor, const ReferenceData& reference, QObject* parent)
    : QAbstractTableModel(parent), m_monitor(monitor), m_reference(reference), m_layout(ColumnLayout::Defaults()),
      m_imageIcon(QIcon::fromTheme(QStringLiteral("image-x-generic"), indicator(QColor(0x40, 0x70, 0xB0), true))),
      m_markIcon(indicator(Qt::red, true)), m_rowIcon(indicator(QColor(0xA0, 0xA0, 0xA0), false)),
      m_stripes(ThemeColors::ListStripes(QGuiApplication::palette()))
{}

void TWatchModel::SetColumns(const ColumnLayout& layout)
{
    // The reset is needed because the column count and every cell's field change with the layout.
    beginResetModel();
    m_layout = layout;
    endResetModel();
}

void TWatchModel::SetColors(const QColor& bitTime, const QColor& noTime)
{
    // No repaint is requested here: the new colours show when the end-time cells are next drawn,
    // for example after RefreshEndTimes.
    m_bitTime = bitTime;
    m_noTime = noTime;
}

void TWatchModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void TWatchModel::RefreshEndTimes()
{
    // Only the end-time column's foreground moves with the clock; without that column in the
    // layout, or with no rows, nothing is signalled.
    const int column = m_layout.IndexOf(QStringLiteral("endtime"));
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::ForegroundRole});
}

void TWatchModel::SetChanges(const QHash<qint64, QString>& changes)
{
    // Bold text and the tip can land on any column, so the font and tooltip roles of the whole
    // table are signalled.
    m_changes = changes;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole, Qt::ToolTipRole});
}

int TWatchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_monitor.Rows().size());
}

int TWatchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_layout.Columns().size());
}

QString TWatchModel::cellText(int row, const QString& field) const
{
    // The row is not checked here; data checks the index before calling.
    const StoredArticle& a = m_monitor.Rows()[row];
    // An absent optional number shows as an empty cell rather than 0.
    auto number = [](const std::optional<qint64>& value) {
        return value ? QString::number(*value) : QString();
    };
    if (field == u"id")
        return QString::number(a.id);
    if (field == u"title")
        return a.title;
    if (field == u"currencyid")
        return ArticleCells::CurrencyText(m_reference, a.currencyId);
    if (field == u"curprice")
        return ArticleCells::PriceText(a.curprice);
    if (field == u"buynowprice")
        return ArticleCells::PriceText(a.buynowprice);
    if (field == u"startprice")
        return ArticleCells::PriceText(a.startprice);
    if (field == u"curbids")
        return number(a.curbids);
    if (field == u"endtime")
        return ArticleCells::StoredDateTimeText(a.endtime);
    if (field == u"starttime")
        return ArticleCells::StoredDateTimeText(a.starttime);
    if (field == u"watched")
        return a.watched ? QStringLiteral("1") : QStringLiteral("0");
    if (field == u"subtitle")
        return a.subtitle;
    if (field == u"seller")
        return a.seller;
    if (field == u"highestbidder")
        return a.highestbidder;
    if (field == u"amount")
        return number(a.amount);
    if (field == u"region")
        return number(a.region);
    // An unknown field name gives an empty cell.
    return {};
}

QVariant TWatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QString& field = m_layout.Columns()[index.column()].field;
    // The change is looked up by article number, so it follows the article even when its row index
    // moves between queries.
    const auto change = m_changes.constFind(m_monitor.Rows()[index.row()].id);
    switch (role) {
    case Qt::DisplayRole:
        // The image column shows only its icon, never text.
        return field == u"image" ? QVariant() : QVariant(cellText(index.row(), field));
    case Qt::ToolTipRole:
        if (change != m_changes.constEnd())
            return *change;
        return field == u"image" ? QVariant() : QVariant(cellText(index.row(), field));
    case Qt::FontRole:
        if (change != m_changes.constEnd()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole:
        // The icon appears only on rows whose article has an image.
        if (field == u"image" && m_monitor.Rows()[index.row()].image)
            return m_imageIcon;
        return {};
    case Qt::BackgroundRole:
        // Record numbers count from 1, so the first row is the grey one.
        return ThemeColors::RowBackground(m_stripes, index.row() + 1);
    case Qt::ForegroundRole:
        if (field == u"endtime") {
            // The end is parsed from the stored text, and its state against now picks the ended or
            // soon colour; a normal state keeps the view's default colour.
            switch (ArticleCells::EndStateOf(TWatchMonitor::EndOf(m_monitor.Rows()[index.row()]),
                                             HostServices::Clock().Now())) {
            case ArticleCells::EndState::Ended:
                return m_noTime;
            case ArticleCells::EndState::Soon:
                return m_bitTime;
            case ArticleCells::EndState::Normal:
                break;
            }
        }
        return {};
    case Qt::TextAlignmentRole:
        // Numeric columns are right-aligned so that their digits line up.
        if (field == u"curprice" || field == u"buynowprice" || field == u"startprice" || field == u"curbids" ||
            field == u"amount")
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TWatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Vertical sections are row numbers, so a marked row shows the bell dot; the empty text
        // leaves only the image.
        if (role == Qt::DecorationRole)
            return m_monitor.IsMarked(section) ? m_markIcon : m_rowIcon;
        if (role == Qt::DisplayRole)
            return QString();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const ColumnSpec& column = m_layout.Columns()[section];
    // The image column's header shows its icon in place of the title, while the tip still names
    // the column.
    const bool picture = column.field == u"image";
    if (role == Qt::DisplayRole)
        return picture ? QString() : column.title;
    if (role == Qt::DecorationRole && picture)
        return m_imageIcon;
    if (role == Qt::ToolTipRole)
        return column.title;
    return {};
}
