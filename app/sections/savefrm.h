#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class SettingsFile;
class TSectionTree;

// The save dialog "Artikel speichern...": the section tree of the main window, in which the user
// picks the section (or "Beobachtete Artikel", "Meine Verkäufe") and whether the articles are
// watched. In its choosing form ("Sektion wählen...") other dialogs let the user pick a section
// with it. The section commands of the panel work on its tree while it is open (SecPanel).
class TSavefrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSavefrm)

public:
    // `settings` keeps the dialog's placement (section "Save-Dimensions"); may be null.
    explicit TSavefrm(SettingsFile* settings, QWidget* parent = nullptr);
    ~TSavefrm() override;

    // The choosing form: caption "Sektion wählen...", the label's text (empty keeps the save
    // dialog's), the watch box shown or hidden.
    void SetChoosing(const QString& label, bool watchVisible);

    // The number of the selected node, if any.
    std::optional<int> SelectedSection() const;
    bool Watch() const;

    // Set by the section commands when they change an entry while the dialog is open; read when it
    // closes to rebuild the main window's tree.
    bool SectionsChanged() const { return m_sectionsChanged; }
    void SetSectionsChanged() { m_sectionsChanged = true; }

    // OK only for "Beobachtete Artikel", "Meine Verkäufe" and the user's sections; the watch box
    // checked and grey for "Beobachtete Artikel", free (keeping its state) for the others.
    void ApplySelectionRules();

    QLabel* lblWhere = nullptr;
    TSectionTree* SaveSections = nullptr;
    QToolButton* saveEditBtn = nullptr;
    QCheckBox* chkWatch = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QToolButton* HelpBtn = nullptr;

signals:
    // "Bearbeiten": the section menu belongs just below the button, at `globalPos`.
    void EditMenuRequested(const QPoint& globalPos);
    void HelpRequested(const QString& topic);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadPlacement();
    void savePlacement();

    SettingsFile* m_settings;
    bool m_sectionsChanged = false;
    bool m_placed = false;
};
