#include "detailpanel.h"

#include "articlecells.h"
#include "articletable.h"
#include "articlevalues.h"
#include "referencedata.h"
#include "standardicons.h"
#include "storeformats.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int FieldWidth = 121;      // the default width of a value field
constexpr int RightFieldWidth = 141; // the fields on the right are 20 pixels wider
constexpr int FieldHeight = 18;
constexpr int ButtonSize = 18;

const QString MemberHint = QStringLiteral("Alle Bewertungen dieses Mitglieds anzeigen");
const QString PowerHint = QStringLiteral("Liste der Höchstbietenden anzeigen");
const QString BidsHint = QStringLiteral("Die Gebotsübersicht anzeigen");

struct CaptionLayout
{
    TDetailPanel::Caption caption;
    const char16_t* text;
    QPoint label;
    QPoint value;
    int width;
};

const CaptionLayout CaptionLayouts[] = {
    {TDetailPanel::Caption::BuyNow, u"Sofort-Kaufen:", {10, 45}, {90, 45}, FieldWidth},
    {TDetailPanel::Caption::CurPrice, u"akt. Gebot:", {10, 65}, {90, 65}, FieldWidth},
    {TDetailPanel::Caption::Amount, u"Menge:", {10, 85}, {90, 85}, FieldWidth},
    {TDetailPanel::Caption::Start, u"Start:", {10, 125}, {90, 125}, FieldWidth},
    {TDetailPanel::Caption::End, u"Ende:", {10, 145}, {90, 145}, FieldWidth},
    {TDetailPanel::Caption::Category1, u"1. Kategorie:", {10, 165}, {90, 165}, 600},
    {TDetailPanel::Caption::Category2, u"2. Kategorie:", {10, 185}, {90, 185}, 600},
    {TDetailPanel::Caption::Seller, u"Verkäufer:", {230, 45}, {325, 45}, RightFieldWidth},
    {TDetailPanel::Caption::HighestBidder, u"Höchstbietender:", {230, 65}, {325, 65}, RightFieldWidth},
    {TDetailPanel::Caption::StartPrice, u"Startpreis:", {230, 85}, {325, 85}, RightFieldWidth},
    {TDetailPanel::Caption::Bids, u"Gebote:", {230, 105}, {325, 102}, RightFieldWidth},
    {TDetailPanel::Caption::Region, u"Region:", {230, 125}, {325, 125}, RightFieldWidth},
};

int slot(TDetailPanel::Caption caption)
{
    return static_cast<int>(caption);
}

QString price(const std::optional<qint64>& amount)
{
    return ArticleCells::PriceText(amount);
}

QString bidsOfList(const QString& bids)
{
    return bids.isEmpty() || bids == u"-" ? QStringLiteral("0") : bids;
}

// Start and end differ when only one side is set, or by more than a minute.
bool timesDiffer(const QString& list, const QString& stored)
{
    if (list.isEmpty() || stored.isEmpty())
        return list.isEmpty() != stored.isEmpty();
    const QDateTime a = ArticleCells::EndMoment(list);
    const QDateTime b = ArticleCells::EndMoment(stored);
    if (!a.isValid() || !b.isValid())
        return ArticleCells::DateTimeCellText(list) != ArticleCells::DateTimeCellText(stored);
    return std::abs(a.secsTo(b)) > 60;
}

QString numberText(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : QString();
}

} // namespace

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
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    setMinimumHeight(60);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* values = new QWidget(this);
    // The fields sit at fixed places and are cut off on the right when the panel is narrow: the
    // panel must not widen the tab, or opening the first tab would squeeze the section panel.
    values->setMinimumSize(0, 205);
    layout->addWidget(values, 1);

    QPalette fieldPalette = palette();
    fieldPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    auto makeField = [&](const QPoint& at, int width, QWidget* owner) {
        auto* edit = new QLineEdit(owner);
        edit->setReadOnly(true);
        edit->setFrame(false);
        QFont bold = edit->font();
        bold.setBold(true);
        edit->setFont(bold);
        edit->setPalette(fieldPalette);
        edit->setGeometry(at.x(), at.y(), width, FieldHeight);
        edit->setFocusPolicy(Qt::ClickFocus);
        return edit;
    };

    m_picture = new QLabel(values);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setGeometry(10, 10, 16, 16);
    const int right = 10 + 16 + 15;
    m_title = makeField({right, 10}, 550, values);
    m_title->setObjectName(QStringLiteral("TitleField"));
    QFont titleFont = m_title->font();
    titleFont.setPointSize(10);
    m_title->setFont(titleFont);
    QPalette navy = m_title->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    m_title->setPalette(navy);
    m_subtitle = new QLabel(values);
    m_subtitle->setObjectName(QStringLiteral("SubtitleLabel"));
    m_subtitle->setTextFormat(Qt::PlainText);
    QFont small = m_subtitle->font();
    small.setPointSize(7);
    m_subtitle->setFont(small);
    m_subtitle->setGeometry(right, 30, 550, 14);

    for (const CaptionLayout& place : CaptionLayouts) {
        auto* label = new QLabel(QString::fromUtf16(place.text), values);
        label->move(place.label);
        label->adjustSize();
        m_captions[slot(place.caption)] = label;
        m_fields[slot(place.caption)] = makeField(place.value, place.width, values);
    }
    auto* timeCaption = new QLabel(QStringLiteral("Verbl. Zeit:"), values);
    timeCaption->move(10, 105);
    m_timeLabel = new QLabel(values);
    m_timeLabel->setObjectName(QStringLiteral("TimeLabel"));
    QFont boldLabel = m_timeLabel->font();
    boldLabel.setBold(true);
    m_timeLabel->setFont(boldLabel);
    m_timeLabel->setGeometry(90, 105, FieldWidth, FieldHeight);

    auto makeButton = [&](Caption which, const QString& hint) {
        QLineEdit* edit = field(which);
        edit->resize(edit->width() - ButtonSize, edit->height());
        auto* button = new QToolButton(values);
        button->setText(QStringLiteral("…"));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setGeometry(edit->x() + edit->width(), edit->y(), ButtonSize, ButtonSize);
        button->setEnabled(false);
        connect(edit, &QLineEdit::textChanged, this, [this, edit, button] { setButtonState(edit, button); });
        return button;
    };
    m_sellerButton = makeButton(Caption::Seller, MemberHint);
    m_sellerButton->setObjectName(QStringLiteral("SellerButton"));
    m_bidderButton = makeButton(Caption::HighestBidder, MemberHint);
    m_bidderButton->setObjectName(QStringLiteral("BidderButton"));
    m_bidsButton = makeButton(Caption::Bids, BidsHint);
    m_bidsButton->setObjectName(QStringLiteral("BidsButton"));
    connect(m_sellerButton, &QToolButton::clicked, this,
            [this] { emit MemberRequested(field(Caption::Seller)->text()); });
    connect(m_bidderButton, &QToolButton::clicked, this,
            [this] { emit MemberRequested(field(Caption::HighestBidder)->text()); });
    connect(m_bidsButton, &QToolButton::clicked, this, &TDetailPanel::BidsRequested);

    // The note strip along the right edge.
    auto* noteArea = new QWidget(this);
    noteArea->setObjectName(QStringLiteral("NoteArea"));
    noteArea->setFixedWidth(180);
    auto* noteLayout = new QVBoxLayout(noteArea);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(2);
    auto* bar = new QWidget(noteArea);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 15, 10, 0);
    barLayout->addWidget(new QLabel(QStringLiteral("Notiz:"), bar));
    barLayout->addStretch(1);
    m_noteButton = new QToolButton(bar);
    m_noteButton->setObjectName(QStringLiteral("NoteButton"));
    m_noteButton->setAutoRaise(true);
    m_noteButton->setIcon(CachedStandardIcon(QStyle::SP_FileDialogDetailedView));
    barLayout->addWidget(m_noteButton);
    noteLayout->addWidget(bar);
    m_note = new QPlainTextEdit(noteArea);
    m_note->setObjectName(QStringLiteral("NoteMemo"));
    m_note->setReadOnly(true);
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setPalette(fieldPalette);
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
    const QString currency = a.currency ? m_reference.CurrencyShortcut(QString::number(*a.currency)) : QString();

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
    for (QLineEdit* edit : m_fields)
        edit->setCursorPosition(0);
    if (a.image)
        m_picture->setPixmap(CachedStandardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    else
        m_picture->clear();
    field(Caption::Region)->setText(m_reference.RegionName(a.region));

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
    return !m_picture->pixmap().isNull();
}
