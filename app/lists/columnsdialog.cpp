/*
 * Lets the user reorder the columns and switch them on and off, working on the column template.
 * TColsDlg shows each template entry as a checkable, draggable item keyed by its field and
 * rebuilds a ColumnLayout from the list's order and checks. TColumnEditor runs the dialog and
 * writes the result into the template it holds by reference, announcing a change only when the
 * layout really differs.
 */
#include "columnsdialog.h"

#include "services.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Each item keeps its entry's field in Qt::UserRole; Layout finds the template entry again by that
// key, so the shown title is never read back.
TColsDlg::TColsDlg(const ColumnLayout& layout, QWidget* parent)
    : QDialog(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("ColsDlg"));
    setWindowTitle(QStringLiteral("Spalten bearbeiten"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Spalten"), this);
    auto* row = new QHBoxLayout(group);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ColumnList"));
    m_list->setAccessibleName(group->title());
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    for (const ColumnSpec& c : m_layout.Columns()) {
        auto* item = new QListWidgetItem(c.title, m_list);
        item->setData(Qt::UserRole, c.field);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
    row->addWidget(m_list, 1);
    auto* moves = new QVBoxLayout();
    auto* up = new QPushButton(QStringLiteral("Nach &oben"), group);
    auto* down = new QPushButton(QStringLiteral("Nach &unten"), group);
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    row->addLayout(moves);
    outer->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &TColsDlg::HelpRequested);
    outer->addWidget(buttons);
}

// Moves the current item one place up (-1) or down (+1); nothing happens without a current item or
// at either end, and the moved item stays current for the next press.
void TColsDlg::move(int delta)
{
    const int row = m_list->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    m_list->setCurrentRow(target);
}

// Entries are copied from the template given at construction, with only order and visibility taken
// from the list; an item whose field the template does not know is dropped.
ColumnLayout TColsDlg::Layout() const
{
    ColumnLayout out;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        const int index = m_layout.IndexOf(item->data(Qt::UserRole).toString());
        if (index < 0)
            continue;
        ColumnSpec column = m_layout.Columns()[index];
        column.visible = item->checkState() == Qt::Checked;
        out.Columns().push_back(column);
    }
    return out;
}

// OK closes the dialog only while at least one column is checked; otherwise a warning is shown and
// the dialog stays open.
void TColsDlg::accept()
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked) {
            QDialog::accept();
            return;
        }
    }
    ShowMessage(MessageIcon::Warning, windowTitle(), QStringLiteral("Mindestens eine Spalte muss sichtbar bleiben."));
}

TColumnEditor::TColumnEditor(ColumnLayout& columnTemplate, QObject* parent)
    : QObject(parent), m_template(columnTemplate)
{}

TColumnEditor::~TColumnEditor() = default;

bool TColumnEditor::Execute(QWidget* parent)
{
    TColsDlg dialog(m_template, parent);
    connect(&dialog, &TColsDlg::HelpRequested, this, [this] { emit HelpRequested(QStringLiteral("optionen")); });
    // When m_runDialog is set it runs the dialog in place of exec. Cancelling, or choosing a
    // layout equal to the template, returns false and leaves the template untouched without
    // TemplateChanged.
    const int result = m_runDialog ? m_runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const ColumnLayout chosen = dialog.Layout();
    if (chosen == m_template)
        return false;
    m_template = chosen;
    emit TemplateChanged();
    return true;
}
