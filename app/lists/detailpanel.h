#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class ReferenceData;
class CategoryTable;
struct StoredArticle;

// The values of one article as the detail panel shows and compares them, read from a list row or
// from the stored row. Prices in ten-thousandths; numbers and date-times as the row holds them.
struct PanelArticle
{
    QString id;
    QString title;
    QString subtitle;
    bool image = false;
    std::optional<int> currency;
    std::optional<qint64> buynowprice;
    std::optional<qint64> curprice;
    std::optional<qint64> startprice;
    QString amount;
    QString curbids;
    QString starttime; // list form or database form
    QString endtime;
    QString category1;
    QString category2;
    QString seller;
    QString highestbidder;
    QString region;

    static PanelArticle FromStored(const StoredArticle& stored);
};

// The detail panel above an article grid: every value of the current article, the buttons to the
// seller's and highest bidder's ratings and to the bid history, the note, and the remaining-time
// label that the main window's countdown writes. It shows what it is given; which row and whether
// to compare is the tab's business (TArticleTab::FillDetailPanel).
class TDetailPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDetailPanel)

public:
    // The captions that comparison mode may underline.
    enum class Caption
    {
        BuyNow,
        CurPrice,
        Amount,
        Start,
        End,
        Category1,
        Category2,
        Seller,
        HighestBidder,
        StartPrice,
        Bids,
        Region,
    };

    TDetailPanel(const ReferenceData& reference, CategoryTable& categories, QWidget* parent = nullptr);
    ~TDetailPanel() override;

    // Shows `article`; in comparison mode (`stored` given) the captions of the values that differ
    // from the stored ones are underlined. `note` goes into the note memo.
    void Fill(const PanelArticle& article, const std::optional<PanelArticle>& stored, const QString& note);
    // ClearDetailPanel: every field, the subtitle, the underlines, the picture, the time label, the note.
    void Clear();

    // The label beside "Verbl. Zeit:" (the main window's countdown writes it).
    QLabel* TimeLabel() const { return m_timeLabel; }
    // The article shown last (empty id after Clear).
    QString ArticleId() const { return m_articleId; }

    bool IsUnderlined(Caption caption) const;
    QString FieldText(Caption caption) const;
    QString TitleText() const;
    QString SubtitleText() const;
    QString NoteText() const;
    bool PictureShown() const;
    QToolButton* SellerButton() const { return m_sellerButton; }
    QToolButton* BidderButton() const { return m_bidderButton; }
    QToolButton* BidsButton() const { return m_bidsButton; }
    // The flat note button of the note bar (EditNoteCmd is hung onto it by the stored-article tabs).
    QToolButton* NoteButton() const { return m_noteButton; }

    // The "Archiv" field: when the shown article's newest archived copy was made, and its button
    // opens that copy. An invalid time empties the field and disables the button.
    void SetArchive(const QDateTime& archived);
    QString ArchiveText() const;
    QToolButton* ArchiveButton() const { return m_archiveButton; }

signals:
    // A member button: the member's name as the field shows it ("*Powerauktion*" for the list of
    // highest bidders).
    void MemberRequested(const QString& member);
    void BidsRequested();
    // "Archiv anzeigen" for the shown article.
    void ArchiveRequested();

private:
    QLabel* caption(Caption which) const;
    QLineEdit* field(Caption which) const;
    void setButtonState(QLineEdit* edit, QToolButton* button);

    const ReferenceData& m_reference;
    CategoryTable& m_categories;
    QString m_articleId;
    QLabel* m_picture = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_captions[12] = {};
    QLineEdit* m_fields[12] = {};
    QToolButton* m_sellerButton = nullptr;
    QToolButton* m_bidderButton = nullptr;
    QToolButton* m_bidsButton = nullptr;
    QToolButton* m_noteButton = nullptr;
    QLineEdit* m_archiveField = nullptr;
    QToolButton* m_archiveButton = nullptr;
    QPlainTextEdit* m_note = nullptr;
};
