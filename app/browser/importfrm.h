#pragma once

#include "articlevalues.h"

#include <QDialog>
#include <functional>
#include <optional>

class ArticleTable;
class CategoryTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ReferenceData;
class TTestPlugIn;

// The page import's dialog "Artikel speichern...": the article read from the shown page, every
// field editable, and the section it is stored in (by default "Beobachtete Artikel", watched).
class TImportfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TImportfrm)

public:
    // Asks for a target section; gets the current section and watch flag and sets the chosen ones.
    // False when the user cancelled.
    using SectionChooser = std::function<bool(int& section, bool& watched)>;
    // The path of a section as the section tree shows it.
    using SectionPathFn = std::function<QString(int section)>;

    explicit TImportfrm(QWidget* parent = nullptr);

    // The section chooser and the section paths come from the section tree; without a chooser
    // the target stays "Beobachtete Artikel".
    void SetSectionServices(SectionChooser chooser, SectionPathFn path);

    // Shows the record's values; the target is reset to "Beobachtete Artikel", watched.
    void Fill(const ArticleValues& values, const ReferenceData& reference, CategoryTable& categories);
    // The record as the user left the dialog: its texts cut to 255 characters, the currency
    // shortcut turned back into a currency number. Categories and region stay as the page gave them.
    ArticleValues Values(const ArticleValues& read, const ReferenceData& reference) const;

    int TargetSection() const { return m_section; }
    bool TargetWatched() const { return m_watched; }
    void SetTarget(int section, bool watched);

    QCheckBox* chkImg = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edSubTitle = nullptr;
    QLineEdit* edCurrency = nullptr;
    QLineEdit* edPrice = nullptr;
    QLineEdit* edBuyNow = nullptr;
    QLineEdit* edAmount = nullptr;
    QLineEdit* edStart = nullptr;
    QLineEdit* edEnd = nullptr;
    QLineEdit* edCat1 = nullptr;
    QLineEdit* edCat2 = nullptr;
    QLineEdit* edSeller = nullptr;
    QLineEdit* edHighestBidder = nullptr;
    QLineEdit* edStartPrice = nullptr;
    QLineEdit* edBids = nullptr;
    QLabel* lblRegion = nullptr;
    QLineEdit* edSection = nullptr;
    QToolButton* SectionBtn = nullptr;

private:
    void SectionBtnClick();

    SectionChooser m_chooser;
    SectionPathFn m_path;
    int m_section = -2;
    bool m_watched = true;
};

// Whether the shown page's text is an article page: the module's title pattern (entry 8) matched,
// both in lower case, against the text's start. A pattern that is no valid expression lets the
// import go on.
bool IsArticlePageText(const QString& pattern, const QString& text);

// Reads the article out of the page's HTML with the module (ReadArticlePagePnt); nothing when the
// module or its export is missing (told through the message service).
std::optional<ArticleValues> ReadArticleFromPage(TTestPlugIn& module, ReferenceData& reference, const QString& html);

// Stores the imported article: into "Beobachtete Artikel" always watched, else into the chosen
// section with the chosen flag. False on a store failure (the reason in articles.LastError()).
bool StoreImportedArticle(ArticleTable& articles, const ArticleValues& values, int section, bool watched);
