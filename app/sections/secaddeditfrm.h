#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The dialog "Sektion hinzufügen" / "Sektion bearbeiten": a new folder or section below a folder,
// or the name and note of an existing entry. The commands fill the captions and fields and read
// them back on OK.
class TsecAddEditfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsecAddEditfrm)

public:
    static constexpr int NameLimit = 25;
    static constexpr int NoteLimit = 255;

    explicit TsecAddEditfrm(QWidget* parent = nullptr);

    // "Sektion %s" with the verb put in.
    void SetVerb(const QString& verb);
    // The name typed for the checked option.
    QString CheckedName() const;
    QString Note() const;
    void SetNote(const QString& note);

    QTabWidget* Pages = nullptr;
    QWidget* pgSection = nullptr;
    QWidget* pgExtended = nullptr;
    QRadioButton* NewFolder = nullptr;
    QLineEdit* edNewFolder = nullptr;
    QRadioButton* SubSection = nullptr;
    QLineEdit* edSubSection = nullptr;
    QPlainTextEdit* sNote = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button2 = nullptr;
    QToolButton* HelpBtn = nullptr;

signals:
    void HelpRequested(const QString& topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* checkedEdit() const;
    void updateOk();
    void limitNote();

    qsizetype m_noteLimit = NoteLimit;
};
