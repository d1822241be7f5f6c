#pragma once

#include "columnlayout.h"

#include <QDialog>
#include <QObject>
#include <functional>

class QListWidget;

// The column dialog of the article lists ("Spalten bearbeiten"): show, hide and move the columns of
// the column template.
class TColsDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColsDlg)

public:
    TColsDlg(const ColumnLayout& layout, QWidget* parent = nullptr);
    ColumnLayout Layout() const;
    // OK keeps the dialog open while every column is hidden: a list without columns could show no
    // rows and hold no marks.
    void accept() override;

signals:
    void HelpRequested();

private:
    void move(int delta);

    ColumnLayout m_layout;
    QListWidget* m_list = nullptr;
};

// EditColsCmd: the column dialog on the column template `X`, from which every article list takes its
// columns. OK puts the dialog's layout into the template and reports it, so that the open lists take
// it; Cancel leaves the template as it was.
class TColumnEditor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColumnEditor)

public:
    // Shows the dialog modally and returns its result (tests answer it without showing it).
    using DialogRunner = std::function<int(TColsDlg&)>;

    explicit TColumnEditor(ColumnLayout& columnTemplate, QObject* parent = nullptr);
    ~TColumnEditor() override;

    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // True when the template changed.
    bool Execute(QWidget* parent);

signals:
    void TemplateChanged();
    void HelpRequested(const QString& topic);

private:
    ColumnLayout& m_template;
    DialogRunner m_runDialog;
};
