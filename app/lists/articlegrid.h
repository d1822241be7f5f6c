#pragma once

#include <QList>
#include <QTableView>

class ColumnLayout;
class TArticleGridModel;
class QMenu;

// The article grid of every tab: a read-only table with several marked rows, one current row, the
// striped cells of its model, drag of rows and a context menu. It keeps the marks in the order they
// were made and an anchor row for range marking, and turns the keys and mouse gestures of the lists
// into signals; what they do is the tab's business.
//
// "Marked" rows are the selected rows. Commands act on Marks(), or on the current row when no row
// is marked (ActedRows()).
class TArticleGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArticleGrid)

public:
    explicit TArticleGrid(QWidget* parent = nullptr);
    ~TArticleGrid() override;

    // The lists' font (the design's Tahoma, or the desktop's fallback for it, at the desktop's size):
    // the default column widths are measured in it.
    static QFont ListFont();
    // The built-in column template, each column at least as wide as its title needs in the lists' font.
    static ColumnLayout DefaultColumns();

    void SetGridModel(TArticleGridModel* model);
    // Shows the columns of another template (the column dialog changed it). The rows, the marks with
    // their order and anchor, the current row, the sort marker and the scroll position stay.
    void ApplyColumns(const ColumnLayout& columns);
    TArticleGridModel* GridModel() const { return m_model; }
    // The list menu shown on a right click (owned by the caller).
    void SetListMenu(QMenu* menu) { m_listMenu = menu; }

    int RowCount() const;
    // The current row, -1 when the list is empty or has none.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The marked rows in the order they were marked.
    QList<int> Marks() const { return m_marks; }
    int MarkCount() const { return static_cast<int>(m_marks.size()); }
    // The marked rows, or the current row when none is marked (empty for an empty list).
    QList<int> ActedRows() const;
    int AnchorRow() const { return m_anchor; }

    void ClearMarks();
    // Marks the rows first..last (either order) in addition to the marks there are.
    void MarkRange(int first, int last);
    void MarkAll();
    void InvertMarks();

    // While detached, marking rows raises no RowMarked (InvertSelCmd, SelectAllCmd, Shift+Home/End).
    void DetachRowHandler(bool detached) { m_rowHandlerDetached = detached; }
    bool RowHandlerDetached() const { return m_rowHandlerDetached; }

    // The order the column titles show, as field names separated by commas with " DESC" for
    // descending ("endtime", "curprice DESC"); the sort marker starts ascending on endtime.
    QString OrderText() const;
    void SetSortMarker(const QString& field, bool descending);

signals:
    // The marks changed: a row was marked or lost its mark (not while the row handler is detached).
    void MarksChanged();
    // The current row moved by Page Up/Down, Home, End, Up or Down without Shift (key released).
    void CurrentMovedByKey();
    // Home or End: the marks and the current row changed (the tab shows its status).
    void JumpedToEnd();
    // Enter or double-click: open the article pages; `switchView` is false while Alt is held.
    void OpenRequested(bool switchView);
    // The right mouse button was pressed (before the list menu opens).
    void RightPressed();
    // A column title was clicked; `orderText` as OrderText().
    void SortRequested(const QString& orderText);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void headerClicked(int column);
    void applyColumnWidths();
    void resetMarks();
    void moveToEnd(bool last, bool extend);

    TArticleGridModel* m_model = nullptr;
    QMenu* m_listMenu = nullptr;
    QList<int> m_marks;
    int m_anchor = -1;
    bool m_rowHandlerDetached = false;
    bool m_inMarkChange = false;
    QString m_sortField;
    bool m_sortDescending = false;
};
