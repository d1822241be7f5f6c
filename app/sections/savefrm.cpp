/*
 * Dialog for picking the section a save goes into, with an option to save the articles as watched;
 * SetChoosing reuses it for choosing a section in general. ApplySelectionRules runs on every
 * change of the tree's current node and decides whether OK is enabled and whether the watch box
 * may be changed. The dialog restores its placement from the settings file the first time it is
 * shown and writes it back whenever it closes, with m_placed keeping the two in step. Help and the
 * edit menu are only signalled out through HelpRequested and EditMenuRequested.
 */
#include "savefrm.h"

#include "articletable.h"
#include "sectiontree.h"
#include "settings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog's placement in kor.ini. WinState: 0 normal, 2 maximised.
namespace SaveKeys {
inline constexpr const char* Section = "Save-Dimensions";
// Left and Top fall back to 0 only when Width and Height are stored; otherwise loadPlacement
// centres the dialog.
inline const SettingKey<int> Left{Section, "Left", 0};
inline const SettingKey<int> Top{Section, "Top", 0};
inline const SettingKey<int> Height{Section, "Height", 399};
inline const SettingKey<int> Width{Section, "Width", 400};
inline const SettingKey<int> WinState{Section, "WinState", 0};
} // namespace SaveKeys

constexpr int Maximised = 2;
// This is the size before any placement is stored. MinimumSize also raises stored sizes that are
// smaller than it.
const QSize LayoutSize(400, 399);
const QSize MinimumSize(300, 300);

} // namespace

TSavefrm::TSavefrm(SettingsFile* settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_settings(settings)
{
    setObjectName(QStringLiteral("TSavefrm"));
    setWindowTitle(QStringLiteral("Artikel speichern..."));
    setSizeGripEnabled(true);
    setMinimumSize(MinimumSize);
    resize(LayoutSize);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    lblWhere = new QLabel(QStringLiteral("Speichern in folgender &Sektion:"), this);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    saveEditBtn = new QToolButton(this);
    saveEditBtn->setObjectName(QStringLiteral("saveEditBtn"));
    saveEditBtn->setText(QStringLiteral("Bearbeiten"));
    saveEditBtn->setAutoRaise(true);
    top->addWidget(lblWhere, 1);
    top->addWidget(saveEditBtn);
    outer->addLayout(top);

    SaveSections = new TSectionTree(this);
    SaveSections->setObjectName(QStringLiteral("SaveSections"));
    // The buddy makes the label's Alt+S shortcut move focus into the section tree.
    lblWhere->setBuddy(SaveSections);
    outer->addWidget(SaveSections, 1);

    chkWatch = new QCheckBox(QStringLiteral("Artikel &beobachten"), this);
    chkWatch->setObjectName(QStringLiteral("chkWatch"));
    outer->addWidget(chkWatch);

    auto* buttons = new QHBoxLayout();
    HelpBtn = new QToolButton(this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setText(QStringLiteral("&Hilfe"));
    HelpBtn->setAutoRaise(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // OK stays disabled until ApplySelectionRules sees a node that can take articles.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    outer->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QToolButton::clicked, this, [this] { emit HelpRequested(QStringLiteral("save")); });
    connect(saveEditBtn, &QToolButton::clicked, this,
            [this] { emit EditMenuRequested(saveEditBtn->mapToGlobal(QPoint(0, saveEditBtn->height()))); });
    connect(SaveSections, &TSectionTree::NodeChanged, this, &TSavefrm::ApplySelectionRules);
    connect(SaveSections, &TSectionTree::NodeDoubleClicked, this, [this] {
        // A double-click on a node that cannot be chosen does nothing, since OK is disabled then.
        if (OKBtn->isEnabled())
            OKBtn->click();
    });
}

TSavefrm::~TSavefrm() = default;

void TSavefrm::SetChoosing(const QString& label, bool watchVisible)
{
    setWindowTitle(QStringLiteral("Sektion wählen..."));
    // An empty label keeps the default caption.
    if (!label.isEmpty())
        lblWhere->setText(label);
    chkWatch->setVisible(watchVisible);
}

std::optional<int> TSavefrm::SelectedSection() const
{
    return SaveSections->SelectedNumber();
}

bool TSavefrm::Watch() const
{
    return chkWatch->isChecked();
}

void TSavefrm::ApplySelectionRules()
{
    const QStandardItem* node = SaveSections->SelectedNode();
    const int number = TSectionTree::Number(node);
    const int picture = TSectionTree::Picture(node);
    // Example: a Section node numbered 7 enables OK, while number 0 or a node with another picture
    // leaves it disabled; -2 and MySales are the only non-positive numbers accepted.
    const bool place = picture == SectionPicture::Group || picture == SectionPicture::Section;
    OKBtn->setEnabled(node && place &&
                      (number == ReservedSection::Watched || number == ReservedSection::MySales || number > 0));
    const bool watchedNode = node && number == ReservedSection::Watched;
    chkWatch->setEnabled(!watchedNode);
    // The watched section forces the box on and locks it; moving to another node unlocks it but
    // leaves it checked.
    if (watchedNode)
        chkWatch->setChecked(true);
}

void TSavefrm::showEvent(QShowEvent* event)
{
    // Placement is read once, before the base class shows the window, so the dialog first appears
    // where it was left.
    if (!m_placed) {
        m_placed = true;
        loadPlacement();
    }
    QDialog::showEvent(event);
}

void TSavefrm::done(int result)
{
    // Runs for OK and cancel alike, so the placement is kept however the dialog closes.
    savePlacement();
    QDialog::done(result);
}

void TSavefrm::loadPlacement()
{
    // Both size keys must exist; otherwise the dialog keeps its current size and is centred on the
    // primary screen's available area.
    const bool stored = m_settings && m_settings->Has(SaveKeys::Width) && m_settings->Has(SaveKeys::Height);
    if (!stored) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        return;
    }
    // The values are the dialog's normal geometry without its frame, as savePlacement writes them;
    // setGeometry takes the same notion (move() would place the frame there, one frame further on
    // at every opening).
    setGeometry(QRect(QPoint(m_settings->Get(SaveKeys::Left), m_settings->Get(SaveKeys::Top)),
                      QSize(m_settings->Get(SaveKeys::Width), m_settings->Get(SaveKeys::Height)).expandedTo(MinimumSize)));
    // The maximised state is set after the normal geometry, so leaving the maximised state returns
    // to the stored rectangle.
    if (m_settings->Get(SaveKeys::WinState) == Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TSavefrm::savePlacement()
{
    // A dialog that was never shown has not read its placement and must not overwrite it with its
    // default geometry.
    if (!m_settings || !m_placed)
        return;
    const bool maximised = isMaximized();
    m_settings->Set(SaveKeys::WinState, maximised ? Maximised : 0);
    // When maximised, only the state is written; the last stored normal geometry stays for the
    // next normal opening.
    if (maximised)
        return;
    const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
    m_settings->Set(SaveKeys::Left, frame.left());
    m_settings->Set(SaveKeys::Top, frame.top());
    m_settings->Set(SaveKeys::Height, frame.height());
    m_settings->Set(SaveKeys::Width, frame.width());
}
