/*
 * Builds the modal dialog that shows an article read from a page for editing, together with free
 * functions that test a page's text, read its article through the module and store the result.
 * Fill copies an ArticleValues record into the edits and the region label and resets the target to
 * the watched section. Values copies the edits back over the record that was read. The target
 * section and watch flag live in m_section and m_watched, and SetTarget is the only place that
 * changes them, refreshing edSection through m_path. The section button stays disabled until
 * SetSectionServices supplies a chooser, and its clicks then go through that chooser.
 */
#include "importfrm.h"

#include "articletable.h"
#include "cp1252.h"
#include "moduleexports.h"
#include "records.h"
#include "referencedata.h"
#include "services.h"
#include "testplugin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qsizetype MaxText = 255;
const QString RegionCaption = QStringLiteral("Region:     %s");

// The default path function names only the watched section, so until SetSectionServices supplies a
// path, any other target shows an empty edSection.
QString watchedPath(int section)
{
    return section == ReservedSection::Watched ? QStringLiteral("Meine Artikel > Beobachtete Artikel") : QString();
}

// Blanks, control characters and non-breaking spaces at both ends.
QString trimAmount(const QString& text)
{
    auto junk = [](QChar c) {
        return c.unicode() <= 32 || c.unicode() == 160;
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    // The two loops meet rather than cross, so an all-blank text yields an empty string; for
    // example, a non-breaking space, "12" and a trailing space give "12".
    while (start < end && junk(text.at(start)))
        ++start;
    while (end > start && junk(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

TImportfrm::TImportfrm(QWidget* parent) : QDialog(parent), m_path(&watchedPath)
{
    setObjectName(QStringLiteral("Importfrm"));
    setWindowTitle(QStringLiteral("Artikel speichern..."));
    auto* layout = new QVBoxLayout(this);
    chkImg = new QCheckBox(QStringLiteral("Bild vorhanden"), this);
    chkImg->setObjectName(QStringLiteral("chkImg"));
    layout->addWidget(chkImg);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    // The pointer is taken by reference so that each call fills the matching member, which Fill
    // and Values use afterwards.
    auto field = [&](QLineEdit*& edit, const char* name, const QString& label) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(label, edit);
    };
    field(edID, "edID", QStringLiteral("Artikelnummer:"));
    field(edTitle, "edTitle", QStringLiteral("Artikelbezeichnung:"));
    field(edSubTitle, "edSubTitle", QStringLiteral("Untertitel:"));
    field(edCurrency, "edCurrency", QStringLiteral("Währung:"));
    field(edPrice, "edPrice", QStringLiteral("Preis:"));
    field(edBuyNow, "edBuyNow", QStringLiteral("Sofort-Kaufen-Preis:"));
    field(edAmount, "edAmount", QStringLiteral("Menge:"));
    field(edStart, "edStart", QStringLiteral("Startzeit:"));
    field(edEnd, "edEnd", QStringLiteral("Endzeit:"));
    field(edCat1, "edCat1", QStringLiteral("1. Kategorie:"));
    field(edCat2, "edCat2", QStringLiteral("2. Kategorie:"));
    field(edSeller, "edSeller", QStringLiteral("Verkäufer:"));
    field(edHighestBidder, "edHighestBidder", QStringLiteral("Höchstbietender:"));
    field(edStartPrice, "edStartPrice", QStringLiteral("Startpreis:"));
    field(edBids, "edBids", QStringLiteral("Gebote:"));
    // The category edits are read-only because Values never reads them back, and painting their
    // base in the window colour shows that they cannot be edited.
    for (QLineEdit* readOnly : {edCat1, edCat2}) {
        readOnly->setReadOnly(true);
        QPalette grey = readOnly->palette();
        grey.setColor(QPalette::Base, palette().color(QPalette::Window));
        readOnly->setPalette(grey);
    }
    layout->addLayout(form);
    // Before Fill runs, the caption shows no region name.
    lblRegion = new QLabel(QString(RegionCaption).replace(QStringLiteral("%s"), QString()), this);
    lblRegion->setObjectName(QStringLiteral("lblRegion"));
    layout->addWidget(lblRegion);

    auto* target = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Speichern in:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    edSection = new QLineEdit(this);
    edSection->setObjectName(QStringLiteral("edSection"));
    edSection->setReadOnly(true);
    label1->setBuddy(edSection);
    SectionBtn = new QToolButton(this);
    SectionBtn->setObjectName(QStringLiteral("SectionBtn"));
    SectionBtn->setText(QStringLiteral("..."));
    SectionBtn->setAutoRaise(true);
    SectionBtn->setToolTip(QStringLiteral("Sektion wählen"));
    SectionBtn->setAccessibleName(SectionBtn->toolTip());
    SectionBtn->setStatusTip(SectionBtn->toolTip());
    SectionBtn->setEnabled(false);
    target->addWidget(label1);
    target->addWidget(edSection, 1);
    target->addWidget(SectionBtn);
    layout->addLayout(target);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes the size hint of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(SectionBtn, &QToolButton::clicked, this, &TImportfrm::SectionBtnClick);
    // This runs last because SetTarget writes into edSection, which must exist by then.
    SetTarget(ReservedSection::Watched, true);
}

void TImportfrm::SetSectionServices(SectionChooser chooser, SectionPathFn path)
{
    m_chooser = std::move(chooser);
    if (path)
        m_path = std::move(path);
    // A null path keeps the previous one, and calling SetTarget again redraws edSection with
    // whichever path function now applies.
    SectionBtn->setEnabled(static_cast<bool>(m_chooser));
    SetTarget(m_section, m_watched);
}

void TImportfrm::SetTarget(int section, bool watched)
{
    m_section = section;
    m_watched = watched;
    edSection->setText(m_path ? m_path(section) : QString());
}

void TImportfrm::SectionBtnClick()
{
    // The chooser works on copies, so a cancelled choice leaves the current target untouched even
    // if the chooser wrote into its arguments.
    int section = m_section;
    bool watched = m_watched;
    if (m_chooser && m_chooser(section, watched))
        SetTarget(section, watched);
}

void TImportfrm::Fill(const ArticleValues& v, const ReferenceData& reference, CategoryTable& categories)
{
    chkImg->setChecked(v.image);
    edID->setText(v.id);
    edTitle->setText(v.title);
    edSubTitle->setText(v.subtitle);
    edPrice->setText(v.curprice);
    edBuyNow->setText(v.buynowprice);
    edEnd->setText(v.endtime);
    edStart->setText(v.starttime);
    edSeller->setText(v.seller);
    edHighestBidder->setText(v.highestbidder);
    edStartPrice->setText(v.startprice);
    // The earlier-buyers marker is shown as a blank count; because Values reads edBids back, that
    // marker returns as an empty string unless the user types a value.
    edBids->setText(v.curbids == ArticleMarkers::EarlierBuyers() ? QString() : v.curbids);
    edAmount->setText(trimAmount(v.amount));
    edCurrency->setText(reference.CurrencyShortcut(v.currency));
    edCat1->setText(CategoryPath(categories, v.category1));
    edCat2->setText(CategoryPath(categories, v.category2));
    const QString region = reference.RegionName(v.region);
    lblRegion->setText(
        QString(RegionCaption).replace(QStringLiteral("%s"), region).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Each Fill discards any target chosen during a previous use of the dialog.
    SetTarget(ReservedSection::Watched, true);
}

ArticleValues TImportfrm::Values(const ArticleValues& read, const ReferenceData& reference) const
{
    ArticleValues v = read;
    auto text = [](const QLineEdit* edit) {
        // Every text is cut to MaxText characters, so a 300-character title comes back as its
        // first 255.
        return edit->text().left(MaxText);
    };
    v.image = chkImg->isChecked();
    v.id = text(edID);
    v.title = text(edTitle);
    v.subtitle = text(edSubTitle);
    v.curprice = text(edPrice);
    v.buynowprice = text(edBuyNow);
    v.curbids = text(edBids);
    v.endtime = text(edEnd);
    v.starttime = text(edStart);
    v.amount = text(edAmount);
    v.seller = text(edSeller);
    v.highestbidder = text(edHighestBidder);
    v.startprice = text(edStartPrice);
    // The shortcut the user left in edCurrency is looked up again to give the currency row; the
    // other fields not copied here keep the values from `read`.
    v.currency = reference.CurrencyRowForShortcut(text(edCurrency));
    return v;
}

bool IsArticlePageText(const QString& pattern, const QString& text)
{
    // Lowering both the pattern and the text makes the match ignore case.
    const QRegularExpression expression(pattern.toLower());
    if (!expression.isValid())
        return true;
    return expression.match(text.toLower()).hasMatch();
}

std::optional<ArticleValues> ReadArticleFromPage(TTestPlugIn& module, ReferenceData& reference, const QString& html)
{
    auto read = VINDARO_RESOLVE(module, ReadArticlePagePnt);
    if (!read) {
        ShowError(module.LastError());
        return std::nullopt;
    }
    TNewUpdAuction record;
    // The page is converted to Windows-1252 bytes before the module reads it.
    std::string page = ToWin1252(html);
    read(&record, page, &reference.Currencies(), &reference.Regions());
    return ArticleValues::FromRecord(record);
}

bool StoreImportedArticle(ArticleTable& articles, const ArticleValues& values, int section, bool watched)
{
    // "Beobachtete Artikel" is the list of watched articles: whatever the box said.
    const bool watch = section == ReservedSection::Watched ? true : watched;
    // Only whether the store returned a value is reported; the stored row itself is discarded
    // here.
    return articles.StoreArticle(values, section, watch).has_value();
}
