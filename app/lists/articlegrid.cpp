/*
 * Shows the article rows of a TArticleGridModel and keeps, beside Qt's selection, its own list of
 * marked rows in the order they were marked, plus an anchor row for range marking.
 * selectionChanged keeps that list in step with the selection model. The model's insert and remove
 * signals shift marks and anchor, and its reset and layout change clear them. Two flags,
 * m_rowHandlerDetached and m_inMarkChange, let the grid and its callers change the selection
 * without raising MarksChanged. Keys, mouse gestures and header clicks become signals, and the
 * sort order is only shown and reported here; the rows are sorted elsewhere.
 */
#include "articlegrid.h"

#include "articlegridmodel.h"
#include "articlerows.h"
#include "columnfit.h"
#include "themecolors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

TArticleGrid::TArticleGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("ArticleGrid"));
    setAccessibleName(QStringLiteral("Artikelliste"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setFont(ListFont());
    QPalette p = palette();
    // Below the last row the list goes on in the stripes' grey.
    p.setColor(QPalette::Base, ThemeColors::ListStripes(p).odd);
    setPalette(p);

    // Long lists stay fast: every row is one line of the same height.
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of one text line plus 4 pixels; for example a font 13 pixels high gives
    // rows of 17 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TArticleGrid::headerClicked);
    // The starting order is endtime ascending, since m_sortDescending starts false.
    m_sortField = QStringLiteral("endtime");
}

TArticleGrid::~TArticleGrid() = default;

void TArticleGrid::SetGridModel(TArticleGridModel* model)
{
    m_model = model;
    setModel(model);
    // A new model starts with no marks and no anchor; reset and layout changes clear them again,
    // because row numbers no longer mean the same rows.
    resetMarks();
    connect(model, &QAbstractItemModel::modelReset, this, &TArticleGrid::resetMarks);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TArticleGrid::resetMarks);
    // Marks in the removed block are dropped and later marks move up. Example: marks {2, 5, 9},
    // rows 4..6 removed (3 rows): 2 stays, 5 goes, 9 becomes 6. An anchor of 8 becomes 5, and an
    // anchor inside 4..6 is cleared to -1.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        const int removed = last - first + 1;
        QList<int> kept;
        for (int row : std::as_const(m_marks)) {
            if (row < first)
                kept << row;
            else if (row > last)
                kept << row - removed;
        }
        m_marks = kept;
        if (m_anchor > last)
            m_anchor -= removed;
        else if (m_anchor >= first)
            m_anchor = -1;
    });
    // Rows at or after the insertion point move down. Example: marks {3, 7}, rows 5..6 inserted (2
    // rows): 3 stays, 7 becomes 9, and an anchor of 5 becomes 7.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        const int added = last - first + 1;
        for (int& row : m_marks) {
            if (row >= first)
                row += added;
        }
        if (m_anchor >= first)
            m_anchor += added;
    });
    // A reset can bring a different column set, so widths are taken from the model's column specs
    // again after each reset.
    connect(model, &QAbstractItemModel::modelReset, this, &TArticleGrid::applyColumnWidths);
    applyColumnWidths();
    // Puts the stored sort marker on the new model's header, or hides it if that field has no
    // column.
    SetSortMarker(m_sortField, m_sortDescending);
}

QFont TArticleGrid::ListFont()
{
    return QFont(QStringLiteral("Tahoma"), QApplication::font().pointSize());
}

ColumnLayout TArticleGrid::DefaultColumns()
{
    return ColumnFit::Defaults(ListFont(), TArticleGridModel::PictureTitleFields());
}

void TArticleGrid::applyColumnWidths()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, m_model->Column(c).width);
}

void TArticleGrid::ApplyColumns(const ColumnLayout& columns)
{
    if (!m_model)
        return;
    // The current cell is remembered by field, not by column number, so it lands on the same field
    // in the new template.
    const int current = CurrentRow();
    const int currentField = m_model->FieldOfColumn(currentIndex().column());
    const QList<int> marks = m_marks;
    const int anchor = m_anchor;
    const int scroll = verticalScrollBar()->value();

    // The model resets, which drops the selection, the current index and the marks with it.
    m_model->SetColumns(columns);
    SetSortMarker(m_sortField, m_sortDescending);
    // With no columns there is no valid index, so nothing can be selected; only anchor and scroll
    // position are restored.
    if (m_model->columnCount() > 0) {
        const bool detached = m_rowHandlerDetached;
        // Detached while restoring, so the reselection below does not raise MarksChanged; the
        // previous value is put back afterwards rather than cleared.
        m_rowHandlerDetached = true;
        if (current >= 0 && current < RowCount()) {
            // If the remembered field is not in the new template, ColumnOfField gives -1 and
            // column 0 is used.
            const int column = std::max(0, m_model->ColumnOfField(currentField));
            selectionModel()->setCurrentIndex(m_model->index(current, column), QItemSelectionModel::NoUpdate);
        }
        // One selection of runs of neighbouring rows: a long list of marks is applied in one go.
        QList<int> sorted = marks;
        std::sort(sorted.begin(), sorted.end());
        QItemSelection selection;
        const int lastColumn = m_model->columnCount() - 1;
        // Sorted marks are grouped into runs of consecutive rows. Example: {2, 3, 4, 8} gives the
        // ranges 2..4 and 8..8, so two selections are made instead of four.
        for (int i = 0; i < sorted.size();) {
            int j = i;
            while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
                ++j;
            // A run that falls outside the row count is skipped.
            if (sorted[i] >= 0 && sorted[j] < RowCount())
                selection.select(m_model->index(sorted[i], 0), m_model->index(sorted[j], lastColumn));
            i = j + 1;
        }
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_rowHandlerDetached = detached;
        // The selection reports rows in list order; the marks keep the order they were made in.
        m_marks = marks;
    }
    // The reset set the anchor to -1; the saved value is put back, as is the scroll position.
    m_anchor = anchor;
    verticalScrollBar()->setValue(scroll);
}

int TArticleGrid::RowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int TArticleGrid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TArticleGrid::SetCurrentRow(int row)
{
    // Out-of-range rows and a grid with no model are ignored.
    if (!m_model || row < 0 || row >= RowCount())
        return;
    const int column = std::max(0, currentIndex().column());
    // NoUpdate moves the current row without touching the selection, so the marks stay; the
    // current column is kept, or column 0 if there is none.
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    scrollTo(m_model->index(row, column));
}

QList<int> TArticleGrid::ActedRows() const
{
    // The current row stands in only when nothing is marked; an empty list or no current row gives
    // an empty list.
    if (!m_marks.isEmpty())
        return m_marks;
    const int current = CurrentRow();
    return current >= 0 ? QList<int>{current} : QList<int>{};
}

void TArticleGrid::resetMarks()
{
    m_marks.clear();
    m_anchor = -1;
}

void TArticleGrid::ClearMarks()
{
    // The callers run their own handler after clearing (the current row moves first).
    const bool inChange = m_inMarkChange;
    m_inMarkChange = true;
    selectionModel()->clearSelection();
    m_inMarkChange = inChange;
    m_marks.clear();
}

void TArticleGrid::MarkRange(int first, int last)
{
    if (!m_model || RowCount() == 0)
        return;
    // Example with 5 rows: MarkRange(7, -3) is swapped to (-3, 7) and clamped to (0, 4).
    // Select|Rows adds whole rows to the marks already there.
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    const QItemSelection range(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1));
    selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TArticleGrid::MarkAll()
{
    // On an empty list this passes -1, but MarkRange returns before using it.
    MarkRange(0, RowCount() - 1);
}

void TArticleGrid::InvertMarks()
{
    if (!m_model || RowCount() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(RowCount() - 1, m_model->columnCount() - 1));
    // Toggle flips every row: marked rows lose their mark and the others gain one, all in one
    // selection change.
    selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TArticleGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class runs first so the view repaints; then m_marks is brought in step.
    QTableView::selectionChanged(selected, deselected);
    QItemSelectionModel* marks = selectionModel();
    bool lost = false;
    QList<int> lostRows;
    for (const QItemSelectionRange& range : deselected) {
        // A row loses its mark only when no cell of it is still selected, so dropping one column's
        // cells of a marked row changes nothing.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!marks->isRowSelected(row, QModelIndex()) && m_marks.removeOne(row))
                lostRows << row;
        }
    }
    lost = !lostRows.isEmpty();
    QList<int> gained;
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Newly marked rows go after the existing marks, ascending within one change. Example:
            // marks {5}, then rows 2..3 added gives {5, 2, 3}.
            if (!m_marks.contains(row) && !gained.contains(row))
                gained << row;
        }
    }
    std::sort(gained.begin(), gained.end());
    m_marks << gained;

    // No signal for the grid's own changes, while detached, or when no row actually gained or lost
    // its mark.
    if (m_inMarkChange || m_rowHandlerDetached || (gained.isEmpty() && !lost))
        return;
    if (gained.isEmpty() && (QApplication::keyboardModifiers() & Qt::ControlModifier) && m_anchor >= 0) {
        // A row unmarked with Ctrl held marks the range from the anchor to the current row instead.
        const int current = CurrentRow();
        if (current >= 0) {
            // The flag keeps the selection change made by MarkRange from reaching this branch
            // again or signalling on its own; the one MarksChanged below covers both changes.
            m_inMarkChange = true;
            MarkRange(m_anchor, current);
            m_inMarkChange = false;
        }
    }
    // Every change of the marks, a plain click that leaves one of several marked rows among them,
    // shows the new marks in the status line and the panel.
    emit MarksChanged();
}

void TArticleGrid::moveToEnd(bool last, bool extend)
{
    // An empty list gives -1 for either end, and nothing happens.
    const int target = last ? RowCount() - 1 : 0;
    if (target < 0)
        return;
    // Without Shift, the marks are cleared (ClearMarks raises no MarksChanged) and only
    // JumpedToEnd tells the tab.
    if (!extend) {
        ClearMarks();
        SetCurrentRow(target);
        emit JumpedToEnd();
        return;
    }
    // With Shift, the range runs from the current row, or row 0 if there is none, to the end.
    // Example: current row 10 of 50, Shift+End marks 10..49 and makes 10 the anchor.
    m_anchor = std::max(CurrentRow(), 0);
    SetCurrentRow(target);
    const bool detached = m_rowHandlerDetached;
    m_rowHandlerDetached = true;
    MarkRange(m_anchor, target);
    m_rowHandlerDetached = detached;
    emit JumpedToEnd();
}

void TArticleGrid::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt held gives switchView false; the key is used up and goes no further.
        emit OpenRequested(!(event->modifiers() & Qt::AltModifier));
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        moveToEnd(event->key() == Qt::Key_End, shift);
        event->accept();
        return;
    default:
        break;
    }
    // Other keys get the default handling; after a move without Shift or Ctrl the anchor follows
    // the current row, so a later range starts there.
    QTableView::keyPressEvent(event);
    if (!shift && !(event->modifiers() & Qt::ControlModifier))
        m_anchor = CurrentRow();
}

void TArticleGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    // Moves made with Shift held, which extend a range, raise no signal.
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Auto-repeat releases are skipped, so holding Down fires the signal once, after the key
        // is let go.
        if (!event->isAutoRepeat())
            emit CurrentMovedByKey();
        break;
    default:
        break;
    }
}

void TArticleGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A right click on an unmarked row goes through the base class, which marks that row in place
    // of the others; on a marked row only the current row moves; on empty space nothing changes.
    // The menu itself opens in contextMenuEvent.
    if (event->button() == Qt::RightButton) {
        // A right click keeps the marks on a marked row, so the list menu acts on all of them.
        if (at.isValid() && !m_marks.contains(at.row()))
            QTableView::mousePressEvent(event);
        else if (at.isValid())
            SetCurrentRow(at.row());
        emit RightPressed();
        return;
    }
    QTableView::mousePressEvent(event);
    // A plain click sets the anchor of range marking; Ctrl and Shift clicks mark from it.
    if (at.isValid() && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        m_anchor = at.row();
}

void TArticleGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double-click on a row opens articles; any other double-click gets the default
    // handling.
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    emit OpenRequested(!(event->modifiers() & Qt::AltModifier));
    event->accept();
}

void TArticleGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted even when no menu is set, so it does not pass on to the parent.
    if (m_listMenu)
        m_listMenu->popup(event->globalPos());
    event->accept();
}

QString TArticleGrid::OrderText() const
{
    // Example: field curprice, descending, gives "curprice DESC"; ascending gives just the field
    // name.
    return m_sortDescending ? m_sortField + QStringLiteral(" DESC") : m_sortField;
}

void TArticleGrid::SetSortMarker(const QString& field, bool descending)
{
    // Field and direction are stored even without a model, so SetGridModel can show them later.
    m_sortField = field;
    m_sortDescending = descending;
    if (!m_model)
        return;
    const int column = m_model->ColumnOfField(ArticleField::FromName(field));
    // A field with no column in the current template hides the marker with section -1.
    if (column >= 0)
        horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TArticleGrid::headerClicked(int column)
{
    if (!m_model)
        return;
    // A column whose field has no name cannot be sorted on, and the click is ignored.
    const QString field = ArticleField::Name(m_model->FieldOfColumn(column));
    if (field.isEmpty())
        return;
    // Clicking the sorted column flips its direction; any other column starts ascending. Example:
    // endtime ascending, click endtime gives "endtime DESC"; then click curprice gives "curprice".
    const bool descending = field == m_sortField ? !m_sortDescending : false;
    SetSortMarker(field, descending);
    emit SortRequested(OrderText());
}
