/*
 * Builds the add/edit section dialog in code. It has a "Sektion" page with two exclusive options,
 * each over a name field capped at NameLimit characters, an "Erweitert" page with a note, and
 * Help, OK and Cancel buttons. OK is enabled only while the checked option's field holds text, and
 * this is recomputed on every text or option change and on each show. The note is cut to
 * m_noteLimit as it is typed. The dialog's size is fixed to the larger of its size hint and the
 * design size, and it is measured again each time the dialog is shown.
 */
#include "secaddeditfrm.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The smallest client size: setFixedSize takes it whenever the size hint is smaller.
const QSize DesignSize(341, 303);

// Both name fields share this length cap, so either option accepts the same names.
QLineEdit* nameEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(TsecAddEditfrm::NameLimit);
    return edit;
}

} // namespace

TsecAddEditfrm::TsecAddEditfrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TsecAddEditfrm"));
    // An empty verb gives the caption "Sektion " until a command sets its verb.
    SetVerb(QString());

    auto* outer = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    outer->addWidget(Pages, 1);

    pgSection = new QWidget(Pages);
    pgSection->setObjectName(QStringLiteral("pgSection"));
    auto* sectionLayout = new QVBoxLayout(pgSection);
    NewFolder = new QRadioButton(pgSection);
    NewFolder->setObjectName(QStringLiteral("NewFolder"));
    edNewFolder = nameEdit("edNewFolder", pgSection);
    SubSection = new QRadioButton(pgSection);
    SubSection->setObjectName(QStringLiteral("SubSection"));
    edSubSection = nameEdit("edSubSection", pgSection);
    // Each option sits above its field, with the field's caption indented by 20 pixels. The
    // caption is the field's buddy, so its access key focuses the field.
    auto addOption = [this, sectionLayout](QRadioButton* option, QLineEdit* edit, const QString& label) {
        sectionLayout->addWidget(option);
        auto* row = new QFormLayout();
        row->setContentsMargins(20, 0, 0, 0);
        auto* caption = new QLabel(label, pgSection);
        caption->setBuddy(edit);
        row->addRow(caption, edit);
        sectionLayout->addLayout(row);
    };
    addOption(NewFolder, edNewFolder, QStringLiteral("&Name:  "));
    sectionLayout->addSpacing(12);
    addOption(SubSection, edSubSection, QStringLiteral("N&ame:  "));
    sectionLayout->addStretch(1);
    Pages->addTab(pgSection, QStringLiteral("Sektion"));

    pgExtended = new QWidget(Pages);
    pgExtended->setObjectName(QStringLiteral("pgExtended"));
    auto* extendedLayout = new QVBoxLayout(pgExtended);
    auto* noteLabel = new QLabel(QStringLiteral("&Anmerkung:"), pgExtended);
    sNote = new QPlainTextEdit(pgExtended);
    sNote->setObjectName(QStringLiteral("sNote"));
    noteLabel->setBuddy(sNote);
    extendedLayout->addWidget(noteLabel);
    extendedLayout->addWidget(sNote, 1);
    Pages->addTab(pgExtended, QStringLiteral("Erweitert"));

    auto* buttons = new QHBoxLayout();
    HelpBtn = new QToolButton(this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setText(QStringLiteral("&Hilfe"));
    HelpBtn->setAutoRaise(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    // The group makes the two options exclusive. SubSection starts checked, so checkedEdit()
    // returns a field from the start.
    auto* options = new QButtonGroup(this);
    options->addButton(NewFolder);
    options->addButton(SubSection);
    SubSection->setChecked(true);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Help leaves the dialog as a signal with the topic "editsektion"; whoever opened the dialog
    // decides how to show it.
    connect(HelpBtn, &QToolButton::clicked, this, [this] { emit HelpRequested(QStringLiteral("editsektion")); });
    connect(edNewFolder, &QLineEdit::textChanged, this, &TsecAddEditfrm::updateOk);
    connect(edSubSection, &QLineEdit::textChanged, this, &TsecAddEditfrm::updateOk);
    // Toggling changes which field decides OK; a click moves the focus to the newly checked
    // option's field.
    for (QRadioButton* option : {NewFolder, SubSection}) {
        connect(option, &QRadioButton::toggled, this, &TsecAddEditfrm::updateOk);
        connect(option, &QRadioButton::clicked, this, [this] {
            if (QLineEdit* edit = checkedEdit())
                edit->setFocus();
        });
    }
    connect(sNote, &QPlainTextEdit::textChanged, this, &TsecAddEditfrm::limitNote);

    // Client area 341 x 303, not resizable; larger where the desktop's font needs more room.
    setFixedSize(sizeHint().expandedTo(DesignSize));
    // Initial state: SubSection is checked and its field is empty, so OK starts disabled.
    updateOk();
}

void TsecAddEditfrm::SetVerb(const QString& verb)
{
    setWindowTitle(QStringLiteral("Sektion %1").arg(verb));
}

QString TsecAddEditfrm::CheckedName() const
{
    const QLineEdit* edit = checkedEdit();
    // Empty when neither option is checked.
    return edit ? edit->text() : QString();
}

QString TsecAddEditfrm::Note() const
{
    return sNote->toPlainText();
}

void TsecAddEditfrm::SetNote(const QString& note)
{
    // A longer note written elsewhere is shown whole; only typing is held to the limit.
    m_noteLimit = std::max<qsizetype>(NoteLimit, note.size());
    // Example: a stored note of 300 characters raises the limit to 300, so it shows whole but
    // typing cannot lengthen it; a 100-character note keeps the limit at 255.
    sNote->setPlainText(note);
}

QLineEdit* TsecAddEditfrm::checkedEdit() const
{
    // With the button group at most one option is checked; NewFolder is looked at first.
    if (NewFolder->isChecked())
        return edNewFolder;
    if (SubSection->isChecked())
        return edSubSection;
    return nullptr;
}

void TsecAddEditfrm::updateOk()
{
    const QLineEdit* edit = checkedEdit();
    // A missing field or empty text disables OK; text of spaces only still counts as a name.
    OKBtn->setEnabled(edit && !edit->text().isEmpty());
}

void TsecAddEditfrm::limitNote()
{
    const QString text = sNote->toPlainText();
    if (text.size() <= m_noteLimit)
        return;
    // Typing or pasting past the limit keeps the first characters, as an edit field with a
    // maximum length does.
    const QSignalBlocker blocker(sNote);
    sNote->setPlainText(text.left(m_noteLimit));
    sNote->moveCursor(QTextCursor::End);
}

void TsecAddEditfrm::showEvent(QShowEvent* event)
{
    // The command fills in the options' captions with a name after construction: the size is
    // measured again, so that a long caption is not cut.
    setFixedSize(sizeHint().expandedTo(DesignSize));
    QDialog::showEvent(event);
    // Each show starts on the "Sektion" page, with focus in the checked option's name field.
    Pages->setCurrentWidget(pgSection);
    if (QLineEdit* edit = checkedEdit())
        edit->setFocus();
    // Recomputes OK for the fields as the command filled them in before showing.
    updateOk();
}
