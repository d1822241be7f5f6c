/*
 * Moves the settings dialog's values between the settings file, the secret store and the dialog's
 * widgets. ReadOptions builds an OptionsValues from the stored keys and the password, SetValues
 * puts it into TOptionsfrm's widgets, and Values reads the edited copy back. ApplyOptions compares
 * that copy with the one read earlier, so the caller keeps the ReadOptions result and passes it as
 * before: the comparison decides whether the colours go into the file and whether the secret store
 * is written at all. The archive size only passes through the dialog to be shown.
 */
#include "optionsdialog.h"

#include "archivekeeper.h"
#include "colorbutton.h"
#include "colortext.h"
#include "korkeys.h"
#include "secretstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

OptionsValues ReadOptions(const SettingsFile& settings, ISecretStore& secrets, const QColor& bitTime,
                          const QColor& noTime)
{
    OptionsValues v;
    v.username = settings.Get(KorKeys::Username);
    QString error;
    // A password the secret store cannot give is read as empty, and its error text is not used.
    v.password = secrets.ReadPassword(&error).value_or(QString());
    v.saveSearch = settings.Get(KorKeys::SaveSearch);
    const int days = settings.Get(KorKeys::CheckUpdateDays);
    // Only 0 (never) to 30 days map to a DayBox index. Anything else, such as 45, becomes -1 and
    // the box shows no choice.
    v.checkUpdateDays = days >= 0 && days <= 30 ? days : -1;
    v.closeConfirm = settings.Get(KorKeys::CloseConfirm);
    v.bitTime = bitTime;
    v.noTime = noTime;
    v.archiveAutomatic = settings.Get(KorKeys::ArchiveAutomatic);
    // A stored budget of 0 or less opens as 1 MB, the spin box's lowest value.
    v.archiveBudgetMB = std::max(1, settings.Get(KorKeys::ArchiveBudgetMB));
    return v;
}

bool ApplyOptions(SettingsFile& settings, ISecretStore& secrets, const OptionsValues& before,
                  const OptionsValues& after)
{
    // Every key is written whether or not it changed, except the colours and the password.
    settings.Set(KorKeys::Username, after.username);
    // The password never goes into the file; an old scrambled one is gone once it was moved.
    if (settings.Has(KorKeys::Pass))
        settings.Remove(KorKeys::Pass);
    settings.Set(KorKeys::SaveSearch, after.saveSearch);
    // A DayBox with nothing chosen comes back from Values as -1 and is stored that way, and
    // ReadOptions maps it to -1 again.
    settings.Set(KorKeys::CheckUpdateDays, after.checkUpdateDays);
    settings.Set(KorKeys::CloseConfirm, after.closeConfirm);
    if (after.saveSearch) {
        settings.Set(KorKeys::FindText, QString());
        settings.Set(KorKeys::FindDesc, false);
        settings.Set(KorKeys::FindCat, 0);
        settings.Set(KorKeys::FindArticleMode, 0);
    }
    // A colour the user never chose is left out of the file: the program chooses it against the
    // desktop's palette at every start, so a theme switched later still gets a readable one.
    if (after.bitTime != before.bitTime || settings.Has(KorKeys::BitTimeColor))
        settings.Set(KorKeys::BitTimeColor, ColorText(after.bitTime.rgb() & 0xFFFFFF));
    if (after.noTime != before.noTime || settings.Has(KorKeys::NoTimeColor))
        settings.Set(KorKeys::NoTimeColor, ColorText(after.noTime.rgb() & 0xFFFFFF));
    settings.Set(KorKeys::ArchiveAutomatic, after.archiveAutomatic);
    settings.Set(KorKeys::ArchiveBudgetMB, after.archiveBudgetMB);
    // An unchanged password leaves the secret store untouched and counts as success. Otherwise the
    // store's answer is the result, and its error text is dropped.
    if (after.password == before.password)
        return true;
    QString error;
    return secrets.WritePassword(after.password, &error);
}

// Builds four tabs (general, article list, user, archive) above an OK, cancel and help button row.
TOptionsfrm::TOptionsfrm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TOptionsfrm"));
    setWindowTitle(QStringLiteral("Optionen"));
    auto* outer = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    outer->addWidget(pages);

    auto* general = new QWidget(pages);
    auto* generalLayout = new QVBoxLayout(general);
    chkSaveSearch = new QCheckBox(QStringLiteral("Such-Einstellungen &speichern"), general);
    chkSaveSearch->setObjectName(QStringLiteral("chkSaveSearch"));
    chkConfirm = new QCheckBox(QStringLiteral("Beenden bestätigen"), general);
    chkConfirm->setObjectName(QStringLiteral("chkConfirm"));
    auto* label1 = new QLabel(QStringLiteral("Nach wieviel Tagen automatisch nach &Aktualisierungen suchen: "), general);
    label1->setObjectName(QStringLiteral("Label1"));
    DayBox = new QComboBox(general);
    DayBox->setObjectName(QStringLiteral("DayBox"));
    // Index and day count coincide: index 0 is "Nie" and index i means i days, which is what
    // SetValues and Values rely on.
    DayBox->addItem(QStringLiteral("Nie"));
    for (int i = 1; i <= 30; ++i)
        DayBox->addItem(QString::number(i));
    label1->setBuddy(DayBox);
    auto* dayRow = new QHBoxLayout();
    dayRow->addWidget(label1);
    dayRow->addWidget(DayBox);
    dayRow->addStretch();
    generalLayout->addWidget(chkSaveSearch);
    generalLayout->addWidget(chkConfirm);
    generalLayout->addLayout(dayRow);
    generalLayout->addStretch();
    pages->addTab(general, QStringLiteral("Allgemein"));

    auto* list = new QWidget(pages);
    auto* listLayout = new QFormLayout(list);
    BitTime = new TColorButton(list);
    BitTime->setObjectName(QStringLiteral("BitTime"));
    NoTime = new TColorButton(list);
    NoTime->setObjectName(QStringLiteral("NoTime"));
    auto* label2 = new QLabel(QStringLiteral("Farbe für bald &endende Artikel:"), list);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(BitTime);
    auto* label3 = new QLabel(QStringLiteral("Farbe für &beendete Artikel:"), list);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setBuddy(NoTime);
    listLayout->addRow(label2, BitTime);
    listLayout->addRow(label3, NoTime);
    auto* label4 = new QLabel(QStringLiteral("Hier kannst Du die Spalten der Artikelliste verschieben (drag&drop) und "
                                             "verstecken. Die Breite der Spalten änderst Du in der Artikelliste selbst, "
                                             "welche sich dann auf alle Listen auswirkt."),
                              list);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setWordWrap(true);
    label4->setTextFormat(Qt::PlainText);
    listLayout->addRow(label4);
    auto* editBtn = new QPushButton(QStringLiteral("Bearbeiten..."), list);
    editBtn->setObjectName(QStringLiteral("EditBtn"));
    // The dialog only emits a signal here; its owner opens the column editor.
    connect(editBtn, &QPushButton::clicked, this, &TOptionsfrm::EditColumnsRequested);
    listLayout->addRow(editBtn);
    pages->addTab(list, QStringLiteral("Artikelliste"));

    auto* user = new QWidget(pages);
    auto* userLayout = new QFormLayout(user);
    eduser = new QLineEdit(user);
    eduser->setObjectName(QStringLiteral("eduser"));
    edpass = new QLineEdit(user);
    edpass->setObjectName(QStringLiteral("edpass"));
    edpass->setEchoMode(QLineEdit::Password);
    auto* label5 = new QLabel(QStringLiteral("Be&nutzername:"), user);
    label5->setObjectName(QStringLiteral("Label5"));
    label5->setBuddy(eduser);
    auto* label6 = new QLabel(QStringLiteral("&Passwort:"), user);
    label6->setObjectName(QStringLiteral("Label6"));
    label6->setBuddy(edpass);
    userLayout->addRow(label5, eduser);
    userLayout->addRow(label6, edpass);
    pages->addTab(user, QStringLiteral("Benutzer"));

    auto* archive = new QWidget(pages);
    auto* archiveLayout = new QFormLayout(archive);
    archiveLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    chkArchiveAuto = new QCheckBox(QStringLiteral("Beobachtete Artikel automatisch &archivieren: beim Speichern und "
                                                  "nach ihrem Ende noch einmal"),
                                   archive);
    chkArchiveAuto->setObjectName(QStringLiteral("chkArchiveAuto"));
    archiveLayout->addRow(chkArchiveAuto);
    lblArchiveSize = new QLabel(archive);
    lblArchiveSize->setObjectName(QStringLiteral("lblArchiveSize"));
    archiveLayout->addRow(lblArchiveSize);
    ArchiveBudget = new QSpinBox(archive);
    ArchiveBudget->setObjectName(QStringLiteral("ArchiveBudget"));
    // Allows 1 to 1048576 MB in steps of 256. The lower bound matches the clamp in ReadOptions and
    // in the window's byte budget.
    ArchiveBudget->setRange(1, 1024 * 1024);
    ArchiveBudget->setSingleStep(256);
    ArchiveBudget->setSuffix(QStringLiteral(" MB"));
    auto* label7 = new QLabel(QStringLiteral("&Höchstens belegen:"), archive);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setBuddy(ArchiveBudget);
    archiveLayout->addRow(label7, ArchiveBudget);
    auto* label8 = new QLabel(QStringLiteral("Wird das Archiv größer, bietet Dir Vindaro an, die ältesten Archive "
                                             "beendeter Artikel zu löschen. Ohne Deine Zustimmung wird nichts "
                                             "gelöscht."),
                              archive);
    label8->setObjectName(QStringLiteral("Label8"));
    label8->setWordWrap(true);
    label8->setTextFormat(Qt::PlainText);
    archiveLayout->addRow(label8);
    pages->addTab(archive, QStringLiteral("Archiv"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help asks the owner to show the topic "optionen" and leaves the dialog open.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { emit HelpRequested(QStringLiteral("optionen")); });
    outer->addWidget(buttons);
    // layout() is the outer box set on the dialog. SetFixedSize keeps the dialog at its size hint,
    // so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// archiveSize is kept in m_archiveSize so Values returns it unchanged. The label formats it with
// ArchiveKeeper::SizeText.
void TOptionsfrm::SetValues(const OptionsValues& v)
{
    eduser->setText(v.username);
    edpass->setText(v.password);
    chkSaveSearch->setChecked(v.saveSearch);
    // A day count outside DayBox's indices clears the choice with -1. For example, 30 selects "30"
    // and -1 selects nothing.
    DayBox->setCurrentIndex(v.checkUpdateDays >= 0 && v.checkUpdateDays < DayBox->count() ? v.checkUpdateDays : -1);
    chkConfirm->setChecked(v.closeConfirm);
    BitTime->SetColor(v.bitTime);
    NoTime->SetColor(v.noTime);
    chkArchiveAuto->setChecked(v.archiveAutomatic);
    ArchiveBudget->setValue(v.archiveBudgetMB);
    m_archiveSize = v.archiveSize;
    lblArchiveSize->setText(QStringLiteral("Das Archiv belegt zurzeit %1.").arg(ArchiveKeeper::SizeText(v.archiveSize)));
}

// Builds a fresh copy from the widgets. checkUpdateDays is the index itself, which is -1 when
// nothing is chosen.
OptionsValues TOptionsfrm::Values() const
{
    OptionsValues v;
    v.username = eduser->text();
    v.password = edpass->text();
    v.saveSearch = chkSaveSearch->isChecked();
    v.checkUpdateDays = DayBox->currentIndex();
    v.closeConfirm = chkConfirm->isChecked();
    v.bitTime = BitTime->Color();
    v.noTime = NoTime->Color();
    v.archiveAutomatic = chkArchiveAuto->isChecked();
    v.archiveBudgetMB = ArchiveBudget->value();
    v.archiveSize = m_archiveSize;
    return v;
}
