#pragma once

#include "fetcher.h"
#include "progress.h"

#include <string>
#include <string_view>

class THyperParse;

// The common frame of a page operation: a new progress window, remembered as the current one,
// with its fetcher's events wired to the module state; released when the operation ends.
class PageOperation final
{
public:
    explicit PageOperation(bool show = true);
    ~PageOperation();
    PageOperation(const PageOperation&) = delete;
    PageOperation& operator=(const PageOperation&) = delete;

    IProgressView& View() const { return *m_view; }
    TAdvHttp& Http() const { return m_view->Http(); }

    void Show() { m_view->ShowWindow(); }

    // Clears the fetcher's text and fetches the address. Returns true when a page arrived (the
    // status may still be 404), false when authentication failed (the retry flag is then set).
    // Throws EInetError on any other failure, after the error event has shown its message.
    bool Fetch(const std::string& url);

    // When the site still refuses the authentication after the retries (the retry flag is left
    // set), shows the fetcher's text and clears the flag; otherwise does nothing.
    void ReportRefusedAuthentication();

    // Cuts a page into tokens; events keep running meanwhile. Sets the bar's maximum to the count.
    void Cut(THyperParse& parser, std::string_view page);

private:
    IProgressView* m_view = nullptr;
};

// The continuation token of a redirect address: the text after "&si=" (any case) up to the next
// "&", at most 255 characters; nullopt-like empty result with found=false when there is none.
bool TokenFromRedirect(std::string_view url, std::string& token);
