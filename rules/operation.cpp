/*
 * Builds the frame each page operation runs in: a progress window made current, whose fetcher
 * events update the status, take the continuation token from redirects and report errors.
 */
#include "operation.h"

#include "hyperparse.h"
#include "modulemessages.h"
#include "modulestate.h"
#include "nvkstrings.h"

bool TokenFromRedirect(std::string_view url, std::string& token)
{
    const std::size_t at = PosIgnoreCase("&si=", url);
    if (at == 0)
        return false;
    // "&si=" is 4 characters long and at counts from 1, so for "x?a=1&si=AB&c" at is 6, the rest
    // starts at index 9 and the token is "AB".
    std::string_view rest = url.substr(at - 1 + 4);
    const std::size_t amp = rest.find('&');
    if (amp != std::string_view::npos)
        rest = rest.substr(0, amp);
    token = std::string(rest.substr(0, 255));
    return true;
}

PageOperation::PageOperation(bool show)
    : m_view(CreateProgressWindow())
{
    Module().current = m_view;
    TAdvHttp& http = m_view->Http();
    IProgressView* view = m_view;
    http.OnStatus = [view](const QString& text) { view->SetStatus(text); };
    http.OnRedirect = [](const std::string& url) {
        std::string token;
        if (TokenFromRedirect(url, token))
            Module().search.token = token;
    };
    http.OnError = [](int code, const QString& text) {
        ModuleState& m = Module();
        // A cancelled-operation code only sets retry and shows nothing;
        // ReportRefusedAuthentication reports it if the flag is still set.
        if (code == InetError::OperationCancelled) {
            m.retry = true;
            return;
        }
        ModuleErrorBox(text);
        m.running = false;
        m.waiting = false;
    };
    if (show)
        m_view->ShowWindow();
}

PageOperation::~PageOperation()
{
    // A later operation may have made its own window current, so the entry is cleared only while
    // it still names this window.
    if (Module().current == m_view)
        Module().current = nullptr;
    m_view->Release();
}

bool PageOperation::Fetch(const std::string& url)
{
    TAdvHttp& http = Http();
    http.ClearText();
    http.SetURL(url);
    return http.Execute();
}

void PageOperation::ReportRefusedAuthentication()
{
    ModuleState& m = Module();
    if (!m.retry)
        return;
    m.retry = false;
    // Without this the operation would end as if the site had nothing to show.
    ModuleErrorBox(Http().ErrorText());
}

void PageOperation::Cut(THyperParse& parser, std::string_view page)
{
    IProgressView* view = m_view;
    parser.SetPump([view] { view->Pump(); });
    parser.Parse(page);
    // Cleared so that the parser keeps no callback into a window that Release may destroy.
    parser.SetPump(nullptr);
    m_view->SetMaximum(parser.Count());
}
