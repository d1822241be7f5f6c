#pragma once

#include "browserpage.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QCompleter;
class QStringListModel;
class QTabWidget;
class QToolBar;

// The browser view: site pages in tabs (BrowserPages), one browser page per tab, with the tool bar
// URLBar and the address field IEAddress. The main window owns the commands and the status bar; the
// view reports what they need through its signals.
class TBrowserView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBrowserView)

public:
    explicit TBrowserView(BrowserPageFactory factory, QWidget* parent = nullptr);
    ~TBrowserView() override;

    // The module's fixed addresses and patterns (index as the module numbers them).
    void SetSiteAddresses(std::function<QString(unsigned)> theUrl) { m_theUrl = std::move(theUrl); }
    // Fills URLBar in its order: back, forward | stop, refresh | new window | login | import | address.
    void SetToolbarActions(QAction* back, QAction* forward, QAction* stop, QAction* refresh, QAction* newWindow,
                           QAction* login, QAction* import);
    // Whether the browser view is the one shown in the main window.
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }

    // Opens an address in a new tab at the end, which becomes the active tab.
    BrowserPage* OpenInBrowser(const QString& address);
    // A new empty tab ("about:blank") whose page leaves new-window requests to itself.
    BrowserPage* NewWindow();
    // Opens an archived copy in a new tab that loads nothing but the files of `folder` and keeps
    // `caption` whatever the page's title says; an address typed there opens in a tab of its own.
    BrowserPage* OpenArchived(const QString& folder, const QString& pageFile, const QString& caption);
    // Whether the page shows an archived copy.
    static bool IsArchived(const BrowserPage* page);

    BrowserPage* CurrentBrowser() const;
    int TabCount() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int index);
    QString TabCaption(int index) const;
    bool IsHighlighted(int index) const;
    BrowserPage* PageAt(int index) const;

    void Back();
    void Forward();
    void Stop();
    void Refresh();
    void CloseCurrent();
    void CloseAll();
    void CloseExtra();

    // The address field shows the current page's address; the page takes the keyboard focus.
    void FocusAddressField();
    QComboBox* AddressField() const { return m_address; }
    QToolBar* UrlBar() const { return m_urlBar; }
    QTabWidget* Pages() const { return m_pages; }

    // Caption of the main window for the current page: "Vindaro - <title>" or "Vindaro".
    QString WindowCaption() const;

signals:
    void CaptionChanged(const QString& caption);
    void StatusText(const QString& text);
    void GaugeNeeded();
    void GaugeProgress(int percent);
    void GaugeDone();
    void StateChanged(); // tabs, busy state or history changed: recompute the commands

private:
    BrowserPage* addPage(const QString& caption, bool newWindows);
    void connectPage(BrowserPage* page);
    void closeTab(int index);
    void onCurrentChanged(int index);
    void onAddressEntered(const QString& text);
    void rememberAddress(const QString& address);
    void setHighlighted(int index, bool on);

    BrowserPageFactory m_factory;
    std::function<QString(unsigned)> m_theUrl;
    QToolBar* m_urlBar = nullptr;
    QComboBox* m_address = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_history = nullptr;
    QTabWidget* m_pages = nullptr;
    bool m_shown = false;
    bool m_entering = false;
};
