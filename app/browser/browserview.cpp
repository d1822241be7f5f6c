/*
 * Holds the browser's pages as tabs under a tool bar with an editable address field. It turns the
 * pages' signals into the view's own: window caption, status text, progress gauge, and
 * StateChanged for the commands. Every page is made by the factory and wired by connectPage before
 * its tab is added. Caption, status and gauge are passed on only for the current page while the
 * view is shown, and a page that finishes loading elsewhere marks its tab. Archived copies carry
 * their caption in a dynamic property, which keeps their tab text fixed and sends typed addresses
 * to a new tab.
 */
#include "browserview.h"

#include "tabcaption.h"
#include "themecolors.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Set on a page whose tab was marked after it finished loading out of sight.
const char* HighlightProperty = "vindaro.highlighted";
const char* ArchiveProperty = "vindaro.archived"; // the caption of an archived copy
const QString Product = QStringLiteral("Vindaro");

} // namespace

TBrowserView::TBrowserView(BrowserPageFactory factory, QWidget* parent)
    : QWidget(parent), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("BrowserView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_urlBar = new QToolBar(this);
    m_urlBar->setObjectName(QStringLiteral("URLBar"));
    layout->addWidget(m_urlBar);

    m_address = new QComboBox(this);
    m_address->setObjectName(QStringLiteral("IEAddress"));
    m_address->setEditable(true);
    // The combo box adds no entries itself; rememberAddress keeps the list in m_history.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_history = new QStringListModel(this);
    // Offers every remembered address that contains the typed text, in any case.
    m_completer = new QCompleter(m_history, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_address->setCompleter(m_completer);
    m_address->setModel(m_history);
    // Return and picking a list entry both report the address; onAddressEntered drops the second
    // report of one key press.
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { onAddressEntered(m_address->currentText()); });
    connect(m_address, &QComboBox::activated, this, [this](int index) {
        onAddressEntered(m_address->itemText(index));
    });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("BrowserPages"));
    m_pages->setDocumentMode(true);
    m_pages->tabBar()->setExpanding(false);
    // Closing a tab makes its right-hand neighbour current.
    m_pages->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    layout->addWidget(m_pages, 1);
    connect(m_pages, &QTabWidget::currentChanged, this, &TBrowserView::onCurrentChanged);
}

TBrowserView::~TBrowserView() = default;

void TBrowserView::SetToolbarActions(QAction* back, QAction* forward, QAction* stop, QAction* refresh,
                                     QAction* newWindow, QAction* login, QAction* import)
{
    m_urlBar->clear();
    m_urlBar->addAction(back);
    m_urlBar->addAction(forward);
    m_urlBar->addSeparator();
    m_urlBar->addAction(stop);
    m_urlBar->addAction(refresh);
    m_urlBar->addSeparator();
    m_urlBar->addAction(newWindow);
    m_urlBar->addSeparator();
    m_urlBar->addAction(login);
    m_urlBar->addSeparator();
    m_urlBar->addAction(import);
    // The separator after the import button is shown and hidden with it.
    QAction* importSeparator = m_urlBar->addSeparator();
    importSeparator->setVisible(import->isVisible());
    connect(import, &QAction::changed, importSeparator, [import, importSeparator] {
        importSeparator->setVisible(import->isVisible());
    });
    m_urlBar->addWidget(m_address);
}

BrowserPage* TBrowserView::addPage(const QString& caption, bool newWindows)
{
    BrowserPage* page = m_factory(m_pages, newWindows);
    // Wired before its tab is added, so no signal the page sends after that is missed.
    connectPage(page);
    const int index = m_pages->addTab(page, caption);
    m_pages->setCurrentIndex(index);
    emit StateChanged();
    return page;
}

BrowserPage* TBrowserView::OpenInBrowser(const QString& address)
{
    BrowserPage* page = addPage(InitialTabCaption(address), true);
    // fromUserInput turns typed text into a URL, giving a bare host name the http scheme.
    const QUrl url = QUrl::fromUserInput(address);
    // A page already showing the same address, ignoring case, is reloaded instead of loaded again.
    if (page->Url().toString().compare(url.toString(), Qt::CaseInsensitive) == 0 && !page->Url().isEmpty())
        page->Refresh();
    else
        page->Navigate(url);
    rememberAddress(address);
    return page;
}

BrowserPage* TBrowserView::NewWindow()
{
    // Passes false, so the page handles new-window requests itself; the field is emptied and
    // focused for typing.
    BrowserPage* page = addPage(QStringLiteral("about:blank"), false);
    emit CaptionChanged(Product);
    m_address->setEditText(QString());
    m_address->setFocus();
    emit GaugeDone();
    return page;
}

BrowserPage* TBrowserView::OpenArchived(const QString& folder, const QString& pageFile, const QString& caption)
{
    // Passes false: the copy does not pass new-window requests on to this view.
    BrowserPage* page = m_factory(m_pages, false);
    // Offline before anything loads, so the copy never reaches the network.
    page->KeepOffline(folder);
    // Set before the page is wired, so connectPage's title handler already treats it as archived.
    page->setProperty(ArchiveProperty, caption);
    connectPage(page);
    const int index = m_pages->addTab(page, caption);
    m_pages->setTabToolTip(index, caption);
    m_pages->setCurrentIndex(index);
    page->Navigate(QUrl::fromLocalFile(pageFile));
    emit StateChanged();
    return page;
}

bool TBrowserView::IsArchived(const BrowserPage* page)
{
    // A null page counts as not archived; any value, even an empty caption, counts as archived.
    return page && page->property(ArchiveProperty).isValid();
}

void TBrowserView::connectPage(BrowserPage* page)
{
    connect(page, &BrowserPage::TitleChanged, this, [this, page](const QString& title) {
        // An archived page only refreshes the window caption from its stored caption; its tab text
        // and tooltip stay as OpenArchived set them.
        if (IsArchived(page)) {
            if (m_shown && page == CurrentBrowser())
                emit CaptionChanged(WindowCaption());
            return;
        }
        if (m_shown && page == CurrentBrowser())
            emit CaptionChanged(title.isEmpty() ? Product : Product + QStringLiteral(" - ") + title);
        const int index = m_pages->indexOf(page);
        // The page may have left the tab widget by the time its title arrives; then nothing is
        // renamed.
        if (index < 0)
            return;
        // Without site addresses both patterns are empty.
        const QString article = m_theUrl ? m_theUrl(8) : QString();
        const QString site = m_theUrl ? m_theUrl(9) : QString();
        m_pages->setTabText(index, BrowserTabCaption(title, article, site));
        m_pages->setTabToolTip(index, title);
    });
    connect(page, &BrowserPage::StatusTextChanged, this, [this, page](const QString& text) {
        if (m_shown && page == CurrentBrowser())
            emit StatusText(text);
    });
    connect(page, &BrowserPage::BeforeNavigate, this, [this, page](const QUrl& url) {
        // The field follows only the current page, but the gauge starts for any page.
        if (page == CurrentBrowser())
            m_address->setEditText(url.toString());
        emit GaugeNeeded();
    });
    connect(page, &BrowserPage::ProgressChanged, this, [this, page](int progress, int maximum) {
        if (!m_shown || page != CurrentBrowser())
            return;
        // Full progress ends the gauge. Percentages are whole numbers: 30 of 120 gives 25, and
        // values outside 0..maximum show 0. A zero maximum emits none, so there is no division by
        // zero.
        if (progress == maximum)
            emit GaugeDone();
        if (maximum != 0)
            emit GaugeProgress(progress < 0 || progress > maximum ? 0 : progress * 100 / maximum);
    });
    connect(page, &BrowserPage::DocumentComplete, this, [this, page] {
        emit GaugeDone();
        // A page done out of view gets its tab marked; the current page of a shown view takes the
        // keyboard focus.
        if (!m_shown || page != CurrentBrowser())
            setHighlighted(m_pages->indexOf(page), true);
        else
            page->FocusPage();
        emit StateChanged();
    });
    connect(page, &BrowserPage::CommandStateChanged, this, &TBrowserView::StateChanged);
    connect(page, &BrowserPage::NewWindowRequested, this, [this](BrowserPage** target) {
        *target = addPage(QStringLiteral("about:blank"), true);
    });
}

BrowserPage* TBrowserView::CurrentBrowser() const
{
    return qobject_cast<BrowserPage*>(m_pages->currentWidget());
}

int TBrowserView::TabCount() const
{
    return m_pages->count();
}

int TBrowserView::CurrentIndex() const
{
    return m_pages->currentIndex();
}

void TBrowserView::SetCurrentIndex(int index)
{
    m_pages->setCurrentIndex(index);
}

QString TBrowserView::TabCaption(int index) const
{
    return m_pages->tabText(index);
}

BrowserPage* TBrowserView::PageAt(int index) const
{
    return qobject_cast<BrowserPage*>(m_pages->widget(index));
}

bool TBrowserView::IsHighlighted(int index) const
{
    const QWidget* page = m_pages->widget(index);
    return page && page->property(HighlightProperty).toBool();
}

void TBrowserView::setHighlighted(int index, bool on)
{
    QWidget* page = m_pages->widget(index);
    // An index with no tab, such as -1 from indexOf, is ignored.
    if (!page)
        return;
    page->setProperty(HighlightProperty, on);
    // Dark blue; under a dark theme a blue that reads on the tab bar.
    const QPalette& colors = m_pages->tabBar()->palette();
    const QColor highlight = ThemeColors::IsDark(colors)
                                 ? ThemeColors::Readable(QColor(0, 0, 160), {colors.color(QPalette::Window),
                                                                             colors.color(QPalette::Button)})
                                 : QColor(0, 0, 160);
    // An invalid colour takes back the custom text colour.
    m_pages->tabBar()->setTabTextColor(index, on ? highlight : QColor());
    if (on) {
        // A page finished loading in the background: its tab stands out until it is looked at.
        m_pages->setTabIcon(index, style()->standardIcon(QStyle::SP_DialogApplyButton));
    } else {
        m_pages->setTabIcon(index, QIcon());
    }
}

void TBrowserView::Back()
{
    if (BrowserPage* page = CurrentBrowser())
        page->Back();
}

void TBrowserView::Forward()
{
    if (BrowserPage* page = CurrentBrowser())
        page->Forward();
}

void TBrowserView::Stop()
{
    if (BrowserPage* page = CurrentBrowser())
        page->Stop();
}

void TBrowserView::Refresh()
{
    if (BrowserPage* page = CurrentBrowser())
        page->Refresh();
}

void TBrowserView::closeTab(int index)
{
    QWidget* page = m_pages->widget(index);
    // The tab is removed before its page is deleted.
    m_pages->removeTab(index);
    delete page;
}

void TBrowserView::CloseCurrent()
{
    const int index = m_pages->currentIndex();
    if (index < 0)
        return;
    closeTab(index);
    // Runs the current-tab update for whichever tab is now current, or -1 when none is left.
    onCurrentChanged(m_pages->currentIndex());
    emit StateChanged();
}

void TBrowserView::CloseAll()
{
    if (m_pages->currentIndex() < 0)
        return;
    // Each removal may make another tab current in between.
    while (m_pages->count() > 0)
        closeTab(0);
    onCurrentChanged(-1);
    emit StateChanged();
}

void TBrowserView::CloseExtra()
{
    QWidget* keep = m_pages->currentWidget();
    if (!keep)
        return;
    // Going from the end keeps the indices of unvisited tabs valid; afterwards the kept page is
    // the only tab, at index 0.
    for (int i = m_pages->count() - 1; i >= 0; --i)
        if (m_pages->widget(i) != keep)
            closeTab(i);
    m_pages->setCurrentIndex(0);
    onCurrentChanged(0);
    emit StateChanged();
}

void TBrowserView::onCurrentChanged(int index)
{
    // With no tab, the window caption falls back to the product name and nothing else changes.
    if (index < 0 || m_pages->count() == 0) {
        emit CaptionChanged(Product);
        return;
    }
    // Looking at a tab clears the mark it got for loading in the background.
    setHighlighted(index, false);
    if (BrowserPage* page = CurrentBrowser()) {
        m_address->setEditText(page->Url().toString());
        if (m_shown)
            emit CaptionChanged(WindowCaption());
        page->FocusPage();
    }
    emit GaugeDone();
    emit StateChanged();
}

QString TBrowserView::WindowCaption() const
{
    const BrowserPage* page = CurrentBrowser();
    // An archived copy shows its stored caption, never the page's title.
    if (IsArchived(page))
        return Product + QStringLiteral(" - ") + page->property(ArchiveProperty).toString();
    if (page && !page->Title().isEmpty())
        return Product + QStringLiteral(" - ") + page->Title();
    return Product;
}

void TBrowserView::FocusAddressField()
{
    if (BrowserPage* page = CurrentBrowser()) {
        m_address->setEditText(page->Url().toString());
        page->FocusPage();
    }
}

void TBrowserView::onAddressEntered(const QString& text)
{
    const QString address = text.trimmed();
    // Return in the field can arrive both as the field's own signal and as the list's activation.
    if (address.isEmpty() || m_entering)
        return;
    m_entering = true;
    // The guard is lifted on the next turn of the event loop, so only a report in the same turn is
    // dropped.
    QTimer::singleShot(0, this, [this] { m_entering = false; });
    BrowserPage* page = CurrentBrowser();
    // An archived tab never leaves its copy: the address opens in a new tab, as it does when no
    // tab exists.
    if (!page || IsArchived(page)) {
        OpenInBrowser(address);
        return;
    }
    const QUrl url = QUrl::fromUserInput(address);
    if (url.toString().compare(page->Url().toString(), Qt::CaseInsensitive) == 0)
        page->Refresh();
    else
        page->Navigate(url);
    rememberAddress(address);
}

void TBrowserView::rememberAddress(const QString& address)
{
    QStringList list = m_history->stringList();
    // An address already listed, in any case, is not added again and keeps its place.
    if (list.contains(address, Qt::CaseInsensitive))
        return;
    list.prepend(address);
    // At most 200 addresses are kept; the oldest, at the end, falls out.
    if (list.size() > 200)
        list.removeLast();
    // Replacing the model's list can change the combo box's edit text, so the typed text is saved
    // and put back.
    const QString typed = m_address->currentText();
    m_history->setStringList(list);
    m_address->setEditText(typed);
}
