/*
 * Builds and fills the article detail panel: a scrollable grid of captioned read-only fields, with
 * a note strip along the right edge. The constructor lays every field out from the CaptionPlaces
 * table and indexes the caption and field arrays by the Caption value. It then adds the button
 * fields, the time label and the archive field. Fill writes an article's values and, when a stored
 * copy is given, underlines the captions whose values differ; Clear empties everything. Each
 * member and bids button enables itself from its field's text, so its state follows every Fill and
 * Clear without further calls.
 */
#include "detailpanel.h"

#include "articlecells.h"
#include "articletable.h"
#include "articlevalues.h"
#include "referencedata.h"
#include "standardicons.h"
#include "storeformats.h"
#include "themecolors.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tool and status tips of the panel's buttons; Fill switches the highest bidder's button between
// MemberHint and PowerHint.
const QString MemberHint = QStringLiteral("Alle Bewertungen dieses Mitglieds anzeigen");
const QString PowerHint = QStringLiteral("Liste der Höchstbietenden anzeigen");
const QString BidsHint = QStringLiteral("Die Gebotsübersicht anzeigen");
const QString ArchiveHint = QStringLiteral("Die archivierte Seite des Artikels anzeigen");

// The captions in the panel's order: the left group, then the right group (the countdown's caption
// sits between "Menge:" and "Start:" on the left; the bids' field between "Startpreis:" and
// "Region:" on the right).
struct CaptionPlace
{
    // Index into m_captions and m_fields through slot().
    TDetailPanel::Caption caption;
    const char16_t* text;
    // Grid row. On the left, row 3 stays free for the time label; on the right, row 5 stays free
    // for the archive field. Rows 6 and 7 hold the categories across both groups.
    int row;
    // Left entries put caption and field in LeftCaption and LeftValue. Right entries put only the
    // caption here; their wider field is placed later in a box, with or without a button.
    bool right;
};

// Each of the twelve Caption values appears exactly once, so the constructor's loop fills every
// entry of m_captions and m_fields, which caption() and field() dereference unchecked.
const CaptionPlace CaptionPlaces[] = {
    {TDetailPanel::Caption::BuyNow, u"Sofort-Kaufen:", 0, false},
    {TDetailPanel::Caption::CurPrice, u"akt. Gebot:", 1, false},
    {TDetailPanel::Caption::Amount, u"Menge:", 2, false},
    {TDetailPanel::Caption::Start, u"Start:", 4, false},
    {TDetailPanel::Caption::End, u"Ende:", 5, false},
    {TDetailPanel::Caption::Seller, u"Verkäufer:", 0, true},
    {TDetailPanel::Caption::HighestBidder, u"Höchstbietender:", 1, true},
    {TDetailPanel::Caption::StartPrice, u"Startpreis:", 2, true},
    {TDetailPanel::Caption::Bids, u"Gebote:", 3, true},
    {TDetailPanel::Caption::Region, u"Region:", 4, true},
    {TDetailPanel::Caption::Category1, u"1. Kategorie:", 6, false},
    {TDetailPanel::Caption::Category2, u"2. Kategorie:", 7, false},
};
// The remaining-time row on the left, between Amount (row 2) and Start (row 4).
constexpr int TimeRow = 3;
// The archive's field sits on the right beside "Ende:".
constexpr int ArchiveRow = 5;
// Columns of the value grid: caption, value, gap, caption, value with its button.
constexpr int LeftCaption = 0;
constexpr int LeftValue = 1;
// Column 2, between LeftValue and RightCaption, is the gap; the constructor gives it a minimum of
// 12 pixels. The column after RightValue takes the stretch, so spare width goes to the right of
// both groups rather than into the fields.
constexpr int RightCaption = 3;
constexpr int RightValue = 4;

// Caption values run from 0 to 11 in declaration order, which matches the twelve-entry arrays.
int slot(TDetailPanel::Caption caption)
{
    return static_cast<int>(caption);
}

QString price(const std::optional<qint64>& amount)
{
    return ArticleCells::PriceText(amount);
}

// The list shows "-" or nothing for an article without bids; both become "0" so they compare equal
// to a stored count of zero.
QString bidsOfList(const QString& bids)
{
    return bids.isEmpty() || bids == u"-" ? QStringLiteral("0") : bids;
}

// Start and end differ when only one side is set, or by more than a minute.
bool timesDiffer(const QString& list, const QString& stored)
{
    // Both empty counts as equal; exactly one empty counts as a difference.
    if (list.isEmpty() || stored.isEmpty())
        return list.isEmpty() != stored.isEmpty();
    const QDateTime a = ArticleCells::EndMoment(list);
    const QDateTime b = ArticleCells::EndMoment(stored);
    // When either side fails to parse, the texts are compared in their displayed cell form
    // instead.
    if (!a.isValid() || !b.isValid())
        return ArticleCells::DateTimeCellText(list) != ArticleCells::DateTimeCellText(stored);
    // For example, 12:00:00 against 12:01:00 is 60 seconds and does not differ, while 12:00:00
    // against 12:01:01 does.
    return std::abs(a.secsTo(b)) > 60;
}

QString numberText(const std::optional<qint64>& n)
{
    // An unset number becomes an empty string, not "0".
    return n ? QString::number(*n) : QString();
}

} // namespace

// Converts a stored row into the panel's text form so Fill can compare it field by field with a
// list row. The id, amount, bid count, categories and region become decimal text, and unset ones
// become empty.
PanelArticle PanelArticle::FromStored(const StoredArticle& s)
{
    PanelArticle a;
    a.id = QString::number(s.id);
    a.title = s.title;
    a.subtitle = s.subtitle;
    a.image = s.image;
    a.currency = s.currencyId;
    a.buynowprice = s.buynowprice;
    a.curprice = s.curprice;
    a.startprice = s.startprice;
    a.amount = numberText(s.amount);
    a.curbids = numberText(s.curbids);
    a.starttime = s.starttime;
    a.endtime = s.endtime;
    a.category1 = numberText(s.category1);
    a.category2 = numberText(s.category2);
    a.seller = s.seller;
    a.highestbidder = s.highestbidder;
    a.region = numberText(s.region);
    return a;
}

TDetailPanel::TDetailPanel(const ReferenceData& reference, CategoryTable& categories, QWidget* parent)
    : QFrame(parent), m_reference(reference), m_categories(categories)
{
    setObjectName(QStringLiteral("DetailPanel"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // Tahoma at the inherited point size; the bold field font and the widths below are derived
    // from this font.
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    setMinimumHeight(60);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The values lie out by the font's measures, in the design's order and groups. Where the panel
    // is narrower or lower than they need, they scroll: the panel must not widen the tab (opening
    // the first tab would squeeze the section panel), and no field may be cut.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("DetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the values grow with the panel and only scroll once the panel is
    // smaller than the layout's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* values = new QWidget(scroll);
    values->setObjectName(QStringLiteral("DetailValues"));
    scroll->setWidget(values);
    layout->addWidget(scroll, 1);

    QPalette fieldPalette = palette();
    // Read-only fields and the note paint their background in the button colour.
    fieldPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    QFont boldFont = font();
    boldFont.setBold(true);
    // The design's fields are 121 pixels for a Windows font of 8 points; here they are as wide as a
    // date-time in the bold field font, and those on the right a little wider still.
    const QFontMetrics boldMetrics(boldFont);
    const int fieldWidth = boldMetrics.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 8;
    // Right fields are three average character widths wider than the left ones. Button fields
    // later subtract their button's width from this, so field and button together keep the right
    // width.
    const int rightFieldWidth = fieldWidth + boldMetrics.averageCharWidth() * 3;
    // Every value field is read-only, frameless, bold and in the field palette. It takes focus
    // only by click, so tabbing skips it while its text can still be selected.
    auto makeField = [&](QWidget* owner, int width) {
        auto* edit = new QLineEdit(owner);
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setFont(boldFont);
        edit->setPalette(fieldPalette);
        edit->setMinimumWidth(width);
        edit->setFocusPolicy(Qt::ClickFocus);
        return edit;
    };

    auto* column = new QVBoxLayout(values);
    column->setContentsMargins(10, 10, 10, 6);
    column->setSpacing(2);

    auto* head = new QGridLayout;
    head->setHorizontalSpacing(15);
    head->setVerticalSpacing(0);
    m_picture = new QLabel(values);
    m_picture->setObjectName(QStringLiteral("Picture"));
    // The picture slot keeps 16×16 whether or not a picture is shown, so the title does not shift.
    m_picture->setFixedSize(16, 16);
    head->addWidget(m_picture, 0, 0, Qt::AlignTop);
    m_title = makeField(values, 200);
    m_title->setObjectName(QStringLiteral("TitleField"));
    m_title->setAccessibleName(QStringLiteral("Artikelbezeichnung"));
    // The design's sizes against its 8-point font: the title two points larger, the subtitle one smaller.
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 2);
    m_title->setFont(titleFont);
    QPalette navy = m_title->palette();
    navy.setColor(QPalette::Text, ThemeColors::Title(navy));
    m_title->setPalette(navy);
    head->addWidget(m_title, 0, 1);
    m_subtitle = new QLabel(values);
    m_subtitle->setObjectName(QStringLiteral("SubtitleLabel"));
    m_subtitle->setTextFormat(Qt::PlainText);
    // A long subtitle wraps instead of running out of the panel.
    m_subtitle->setWordWrap(true);
    QFont small = m_subtitle->font();
    // Never below 6 points: a 6-point base font stays at 6 rather than dropping to 5.
    small.setPointSize(std::max(6, small.pointSize() - 1));
    m_subtitle->setFont(small);
    head->addWidget(m_subtitle, 1, 1);
    head->setColumnStretch(1, 1);
    column->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(RightValue + 1, 1);
    for (const CaptionPlace& place : CaptionPlaces) {
        auto* label = new QLabel(QString::fromUtf16(place.text), values);
        // Category paths span five columns, from LeftValue through the stretch column, so a long
        // path can use the width of both groups.
        const bool category = place.caption == Caption::Category1 || place.caption == Caption::Category2;
        QLineEdit* edit = makeField(values, place.right ? rightFieldWidth : fieldWidth);
        label->setBuddy(edit);
        m_captions[slot(place.caption)] = label;
        m_fields[slot(place.caption)] = edit;
        grid->addWidget(label, place.row, place.right ? RightCaption : LeftCaption);
        // Right-group fields are not placed here; the button-field loop below puts each of them in
        // its own box.
        if (category)
            grid->addWidget(edit, place.row, LeftValue, 1, RightValue + 2 - LeftValue);
        else if (!place.right)
            grid->addWidget(edit, place.row, LeftValue);
    }
    // The time caption and label are outside CaptionPlaces, so they have no array entry and are
    // never underlined. The label is written from outside through TimeLabel() and emptied by
    // Clear.
    auto* timeCaption = new QLabel(QStringLiteral("Verbl. Zeit:"), values);
    grid->addWidget(timeCaption, TimeRow, LeftCaption);
    m_timeLabel = new QLabel(values);
    m_timeLabel->setObjectName(QStringLiteral("TimeLabel"));
    m_timeLabel->setFont(boldFont);
    m_timeLabel->setMinimumWidth(fieldWidth);
    grid->addWidget(m_timeLabel, TimeRow, LeftValue);

    // A button field: the read-only field and its small button at the right end.
    auto placeButton = [&](Caption which, const QString& hint, const QString& name) {
        QLineEdit* edit = field(which);
        auto* button = new QToolButton(values);
        button->setText(QStringLiteral("…"));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setAccessibleName(name);
        button->setEnabled(false);
        connect(edit, &QLineEdit::textChanged, this, [this, edit, button] { setButtonState(edit, button); });
        return button;
    };
    m_sellerButton = placeButton(Caption::Seller, MemberHint, QStringLiteral("Bewertungen des Verkäufers anzeigen"));
    m_sellerButton->setObjectName(QStringLiteral("SellerButton"));
    m_bidderButton =
        placeButton(Caption::HighestBidder, MemberHint, QStringLiteral("Bewertungen des Höchstbietenden anzeigen"));
    m_bidderButton->setObjectName(QStringLiteral("BidderButton"));
    m_bidsButton = placeButton(Caption::Bids, BidsHint, QStringLiteral("Gebotsübersicht anzeigen"));
    m_bidsButton->setObjectName(QStringLiteral("BidsButton"));
    // The five right-group fields, each boxed with its button, or alone where the entry is
    // nullptr, in the right value column.
    const std::pair<Caption, QToolButton*> buttonFields[] = {{Caption::Seller, m_sellerButton},
                                                             {Caption::HighestBidder, m_bidderButton},
                                                             {Caption::StartPrice, nullptr},
                                                             {Caption::Bids, m_bidsButton},
                                                             {Caption::Region, nullptr}};
    for (const auto& [which, button] : buttonFields) {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(field(which), 1);
        if (button) {
            // The field keeps the design's width with its button inside it.
            field(which)->setMinimumWidth(rightFieldWidth - button->sizeHint().width());
            box->addWidget(button);
        }
        // Finds the field's row by scanning CaptionPlaces, so the row lives only in that table;
        // for example, Bids gets row 3.
        int row = 0;
        for (const CaptionPlace& place : CaptionPlaces)
            row = place.caption == which ? place.row : row;
        grid->addLayout(box, row, RightValue);
    }

    auto* archiveCaption = new QLabel(QStringLiteral("Archiv:"), values);
    m_archiveField = makeField(values, rightFieldWidth);
    m_archiveField->setObjectName(QStringLiteral("ArchiveField"));
    archiveCaption->setBuddy(m_archiveField);
    m_archiveButton = new QToolButton(values);
    m_archiveButton->setObjectName(QStringLiteral("ArchiveButton"));
    m_archiveButton->setText(QStringLiteral("…"));
    m_archiveButton->setToolTip(ArchiveHint);
    m_archiveButton->setStatusTip(ArchiveHint);
    m_archiveButton->setAccessibleName(QStringLiteral("Archiv anzeigen"));
    m_archiveButton->setEnabled(false);
    // As with the button fields, field plus button together keep rightFieldWidth.
    m_archiveField->setMinimumWidth(rightFieldWidth - m_archiveButton->sizeHint().width());
    auto* archiveBox = new QHBoxLayout;
    archiveBox->setSpacing(0);
    archiveBox->addWidget(m_archiveField, 1);
    archiveBox->addWidget(m_archiveButton);
    grid->addWidget(archiveCaption, ArchiveRow, RightCaption);
    grid->addLayout(archiveBox, ArchiveRow, RightValue);
    connect(m_archiveButton, &QToolButton::clicked, this, &TDetailPanel::ArchiveRequested);

    column->addLayout(grid);
    // The stretch keeps the grid at the top when the panel is taller than its contents.
    column->addStretch(1);
    connect(m_sellerButton, &QToolButton::clicked, this,
            [this] { emit MemberRequested(field(Caption::Seller)->text()); });
    connect(m_bidderButton, &QToolButton::clicked, this,
            [this] { emit MemberRequested(field(Caption::HighestBidder)->text()); });
    connect(m_bidsButton, &QToolButton::clicked, this, &TDetailPanel::BidsRequested);

    // The note strip along the right edge.
    auto* noteArea = new QWidget(this);
    noteArea->setObjectName(QStringLiteral("NoteArea"));
    // The note strip is 26 average characters wide but never narrower than 180 pixels; a 6-pixel
    // average gives 156, so it stays 180.
    noteArea->setFixedWidth(std::max(180, fontMetrics().averageCharWidth() * 26));
    auto* noteLayout = new QVBoxLayout(noteArea);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(2);
    auto* bar = new QWidget(noteArea);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 10, 10, 0);
    auto* noteCaption = new QLabel(QStringLiteral("Notiz:"), bar);
    barLayout->addWidget(noteCaption);
    barLayout->addStretch(1);
    m_noteButton = new QToolButton(bar);
    m_noteButton->setObjectName(QStringLiteral("NoteButton"));
    m_noteButton->setAutoRaise(true);
    m_noteButton->setIcon(CachedStandardIcon(QStyle::SP_FileDialogDetailedView));
    m_noteButton->setAccessibleName(QStringLiteral("Notiz bearbeiten"));
    barLayout->addWidget(m_noteButton);
    noteLayout->addWidget(bar);
    m_note = new QPlainTextEdit(noteArea);
    m_note->setObjectName(QStringLiteral("NoteMemo"));
    // The caption lies in the strip above, not beside the field: the name is the caption's.
    m_note->setAccessibleName(QStringLiteral("Notiz"));
    m_note->setReadOnly(true);
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setPalette(fieldPalette);
    noteCaption->setBuddy(m_note);
    // Setting the default text option right-aligns all note text set later through setPlainText.
    QTextOption noteOption = m_note->document()->defaultTextOption();
    noteOption.setAlignment(Qt::AlignRight);
    m_note->document()->setDefaultTextOption(noteOption);
    noteLayout->addWidget(m_note, 1);
    layout->addWidget(noteArea);
}

TDetailPanel::~TDetailPanel() = default;

QLabel* TDetailPanel::caption(Caption which) const
{
    return m_captions[slot(which)];
}

QLineEdit* TDetailPanel::field(Caption which) const
{
    return m_fields[slot(which)];
}

// A button is enabled only for a real value. Empty text and the placeholders "-", "--", "0" and
// the private-auction marker leave it disabled.
void TDetailPanel::setButtonState(QLineEdit* edit, QToolButton* button)
{
    const QString text = edit->text();
    static const QStringList none = {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("0"),
                                     ArticleMarkers::PrivateAuction()};
    button->setEnabled(!text.isEmpty() && !none.contains(text));
}

void TDetailPanel::Fill(const PanelArticle& a, const std::optional<PanelArticle>& stored, const QString& note)
{
    m_articleId = a.id;
    m_note->setPlainText(note);
    // Every underline is reset first, so a Fill without a stored copy shows none left over from an
    // earlier comparison.
    for (QLabel* label : m_captions) {
        QFont f = label->font();
        f.setUnderline(false);
        label->setFont(f);
    }
    auto mark = [this](Caption which, bool differs) {
        QFont f = caption(which)->font();
        f.setUnderline(differs);
        caption(which)->setFont(f);
    };
    // The currency id is looked up as text; without a currency, prices are formatted with an empty
    // shortcut.
    const QString currency = a.currency ? m_reference.CurrencyShortcut(QString::number(*a.currency)) : QString();

    // For example, title "Lampe" with id "123" shows "Lampe [Nummer: 123]". The cursor goes to 0
    // so a long title shows its beginning.
    m_title->setText(a.title + QStringLiteral(" [Nummer: ") + a.id + QLatin1Char(']'));
    m_title->setCursorPosition(0);
    m_subtitle->setText(a.subtitle);
    field(Caption::BuyNow)->setText(ArticleCells::MoneyText(currency, a.buynowprice));
    field(Caption::CurPrice)->setText(ArticleCells::MoneyText(currency, a.curprice));
    field(Caption::Amount)->setText(a.amount);
    field(Caption::Start)->setText(ArticleCells::DateTimeCellText(a.starttime));
    field(Caption::End)->setText(ArticleCells::DateTimeCellText(a.endtime));
    field(Caption::Category1)->setText(CategoryPath(m_categories, a.category1));
    field(Caption::Category2)->setText(CategoryPath(m_categories, a.category2));
    field(Caption::Seller)->setText(a.seller);
    field(Caption::HighestBidder)->setText(a.highestbidder);
    field(Caption::StartPrice)->setText(ArticleCells::MoneyText(currency, a.startprice));
    field(Caption::Bids)->setText(a.curbids);
    // setText leaves the cursor at the end, so resetting it makes long values show their
    // beginning.
    for (QLineEdit* edit : m_fields)
        edit->setCursorPosition(0);
    if (a.image) {
        const QIcon picture = CachedStandardIcon(QStyle::SP_FileDialogContentsView);
        m_picture->setPixmap(picture.pixmap(QSize(16, 16), m_picture->devicePixelRatioF()));
    } else {
        m_picture->clear();
    }
    field(Caption::Region)->setText(m_reference.RegionName(a.region));

    // Prices compare as formatted text, so amounts that format alike count as equal. The list's
    // bid count passes through bidsOfList before the comparison, and the other values compare as
    // raw text. Title, subtitle and picture are never compared.
    if (stored) {
        const PanelArticle& s = *stored;
        mark(Caption::BuyNow, price(a.buynowprice) != price(s.buynowprice));
        mark(Caption::CurPrice, price(a.curprice) != price(s.curprice));
        mark(Caption::StartPrice, price(a.startprice) != price(s.startprice));
        mark(Caption::Start, timesDiffer(a.starttime, s.starttime));
        mark(Caption::End, timesDiffer(a.endtime, s.endtime));
        mark(Caption::Bids, bidsOfList(a.curbids) != s.curbids);
        mark(Caption::Amount, a.amount != s.amount);
        mark(Caption::Category1, a.category1 != s.category1);
        mark(Caption::Category2, a.category2 != s.category2);
        mark(Caption::Seller, a.seller != s.seller);
        mark(Caption::HighestBidder, a.highestbidder != s.highestbidder);
        mark(Caption::Region, a.region != s.region);
    }
    // For the power-auction marker, the button's tips switch to PowerHint and the highest bidder's
    // underline is removed even in comparison mode.
    const bool power = a.highestbidder == ArticleMarkers::PowerAuction();
    m_bidderButton->setToolTip(power ? PowerHint : MemberHint);
    m_bidderButton->setStatusTip(m_bidderButton->toolTip());
    if (power)
        mark(Caption::HighestBidder, false);
}

void TDetailPanel::Clear()
{
    m_articleId.clear();
    m_title->clear();
    m_subtitle->clear();
    // Clearing the fields emits textChanged where text was present, which disables the seller,
    // bidder and bids buttons.
    for (QLineEdit* edit : m_fields)
        edit->clear();
    for (QLabel* label : m_captions) {
        QFont f = label->font();
        f.setUnderline(false);
        label->setFont(f);
    }
    m_picture->clear();
    m_timeLabel->clear();
    m_note->clear();
    // An invalid time empties the archive field and disables its button.
    SetArchive(QDateTime());
}

void TDetailPanel::SetArchive(const QDateTime& archived)
{
    // The same day-month-year form with seconds that the field widths are measured against.
    m_archiveField->setText(archived.isValid() ? archived.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString());
    m_archiveField->setCursorPosition(0);
    m_archiveButton->setEnabled(archived.isValid());
}

QString TDetailPanel::ArchiveText() const
{
    return m_archiveField->text();
}

bool TDetailPanel::IsUnderlined(Caption which) const
{
    return caption(which)->font().underline();
}

QString TDetailPanel::FieldText(Caption which) const
{
    return field(which)->text();
}

QString TDetailPanel::TitleText() const
{
    return m_title->text();
}

QString TDetailPanel::SubtitleText() const
{
    return m_subtitle->text();
}

QString TDetailPanel::NoteText() const
{
    return m_note->toPlainText();
}

bool TDetailPanel::PictureShown() const
{
    // True once Fill has set the icon; Clear and a Fill without an image reset it.
    return !m_picture->pixmap().isNull();
}
