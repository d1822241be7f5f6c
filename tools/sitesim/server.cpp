/*
 * Answers the simulated site's HTTP requests on loopback: handle splits the target, sends "/_sim/"
 * control paths straight to control, applies the configured faults to in-scope paths, and
 * otherwise asks route for a Reply that deliver turns into an httplib response. Route dispatches
 * by path to the result list, the ISAPI commands, article pages, pictures, category pages, ad
 * redirects and the module update files, which all build their HTML through Pages. bind must run
 * before anything that uses m_pages, because the pages' base address contains the bound port.
 * Seller searches are kept under m_mutex in a token map that a later result-list request reads
 * back, and m_lastLogin is guarded by the same mutex.
 */
#include "server.h"

#include "pictures.h"
#include "search.h"
#include "signing.h"
#include "text.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace sitesim {

namespace {

// The site's pages carry this code page; reencode replaces it only for faulty in-scope pages.
constexpr const char* kHtml = "text/html; charset=windows-1252";
constexpr const char* kText = "text/plain; charset=windows-1252";
// Size a page is padded to when the huge-page fault is taken: 10 MiB.
constexpr size_t kHugePage = 10 * 1024 * 1024;
// Bytes written per step while trickling, with a pause after each step.
constexpr size_t kTrickleChunk = 512;

// A 1x1 transparent GIF: answers for every picture and icon address.
const std::string& pixel()
{
    // The explicit length is needed because the bytes contain NUL characters that would end a
    // plain C-string constructor.
    static const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00"
                                 "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                 43);
    return gif;
}

// Compares byte by byte after foldLatin1, so letters that fold to one value compare equal; a text
// shorter than the prefix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (foldLatin1(text[i]) != foldLatin1(prefix[i]))
            return false;
    }
    return true;
}

// Equal sizes plus a full prefix match mean the whole strings match, ignoring case.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && startsWithIgnoringCase(a, b);
}

// Sleeps in small steps so that a stopping server is not held up.
void pause(int milliseconds, const std::atomic<bool>& stopping)
{
    // Each sleep lasts at most 20 ms, so setting stopping ends the wait within about one step.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 20)));
}

// A 64-bit xor-then-multiply hash over the bytes; it gives one fixed value for one input, which
// sellerRedirect relies on to turn the same search into the same token.
uint64_t fnv1a(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

bool parseSigned(std::string_view text, int64_t& value)
{
    // A leading '-' is stripped before parsing, so "-5" gives -5 and "--5" fails in parseUnsigned.
    const bool negative = !text.empty() && text.front() == '-';
    uint64_t magnitude = 0;
    // Magnitudes above 2^62 are refused, which keeps the negation and the cast to int64_t within
    // range.
    if (!parseUnsigned(negative ? text.substr(1) : text, magnitude) || magnitude > (1ull << 62))
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

} // namespace

// Everything a handler decides about an answer before deliver writes it.
struct SiteServer::Reply
{
    int status = 200;
    std::string contentType = kHtml;
    std::string body;
    std::string location;
    // Aggregate initialisation with three members leaves this true; error answers, redirects,
    // pictures and control text pass false so the cut, padding and re-encoding faults skip them.
    bool page = true; // an HTML page of the site (subject to the cut and padding faults)
    // When nonzero, deliver streams this many generated bytes and body is ignored.
    uint64_t hugeSize = 0; // the huge picture: this many bytes drawn while they are sent, not body
};

// A seller search stored under its token, so that later result-list pages can repeat it without
// its parameters.
struct SiteServer::SellerSearch
{
    SearchFilter filter;
    std::string query;
};

// Wall-clock seconds, or the frozen instant when m_frozen differs from kRunning, plus the shift;
// m_frozen is read once and that one value serves both the test and the result.
int64_t SimClock::now() const
{
    const int64_t frozen = m_frozen;
    const int64_t base =
        frozen != kRunning
            ? frozen
            : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return base + m_shift;
}

// The catalogue's epoch is the configured one, or else the wall clock at start-up in seconds; a
// configured freeze is applied after the shift and time offset have been set.
SiteServer::SiteServer(const SimOptions& options)
    : m_options(options), m_catalogue(options.seed, options.articles,
                                      options.epoch ? *options.epoch
                                                    : std::chrono::duration_cast<std::chrono::seconds>(
                                                          std::chrono::system_clock::now().time_since_epoch())
                                                          .count(),
                                      options.liveHours),
      m_faults(options.faults)
{
    m_clock.setShift(options.clockShift);
    m_clock.setTimeOffset(options.timeOffset);
    if (options.freezeAt)
        m_clock.freeze(*options.freezeAt);
}

SiteServer::~SiteServer() = default;

void SiteServer::dropAcceptEncoding(const httplib::Request& request)
{
    // httplib decides on compression from the request it hands to the handler, and offers no
    // switch of its own; the request object is the server's, not the client's.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
}

// Returns the bound port, or -1 when binding fails; the pool always has at least two threads.
int SiteServer::bind()
{
    m_server = std::make_unique<httplib::Server>();
    const int threads = std::max(2, m_options.threads);
    m_server->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    m_server->set_keep_alive_max_count(1000000);
    m_server->set_keep_alive_timeout(5);
    m_server->set_read_timeout(10);
    m_server->set_write_timeout(10);
    m_server->set_payload_max_length(1024 * 1024);
    m_server->set_tcp_nodelay(true);
    // Everything but POST is answered before httplib's own routing (so that any path and query reaches
    // the simulator as written); a POST needs its body, which httplib reads only for routed handlers. The
    // login form is the only thing posted to the site.
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // The site of that time sent its pages uncompressed. httplib would otherwise compress every
        // answer with brotli at its slowest level for a client that accepts it (Qt's does), which
        // costs far more than serving the page.
        dropAcceptEncoding(request);
        // POST falls through to the registered Post route below, where httplib has read the form
        // body.
        if (request.method == "POST")
            return httplib::Server::HandlerResponse::Unhandled;
        handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // The path is a regular expression, hence the escaped dot.
    m_server->Post("/aw-cgi/eBayISAPI\\.dll",
                   [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });

    // Loopback only: the simulator never listens on another address.
    if (m_options.port == 0)
        m_port = m_server->bind_to_any_port("127.0.0.1");
    else
        m_port = m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
    // Pages is created only after the port is known, because every address it writes starts with
    // the base address.
    if (m_port <= 0)
        return -1;
    m_pages = std::make_unique<Pages>(m_catalogue, "http://127.0.0.1:" + std::to_string(m_port));
    return m_port;
}

bool SiteServer::writeRulesIni(const std::string& directory, std::string& error) const
{
    // Points every host key at the simulator's own base address, so a client reading this file
    // sends all its traffic here.
    const std::string base = m_pages->base();
    const std::string path = directory + "/rules.ini";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    file << "[Hosts]\n"
         << "Main=" << base << "\nCgi=" << base << "\nSearch=" << base << "\nArticle=" << base << "\nListings=" << base
         << "\nPool=" << base << "\nListingsDomain=127.0.0.1:" << m_port << "\nPictures=" << base
         << "\nThumbnails=" << base << "\nMaker=" << base << "\nAdRedirect=" << base
         << "/rover/1/707-37276-13436-0/1\nAdPartner=5574637318\n";
    // Checked again after close, so that a failed flush of the buffered text is reported as well.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool SiteServer::run()
{
    // Returns false when bind was never called or failed; m_runEnded is set once listening has
    // ended either way, which lets stop give up waiting.
    const bool served = m_server && m_server->listen_after_bind();
    m_runEnded = true;
    return served;
}

void SiteServer::stop()
{
    m_stopping = true;
    if (!m_server)
        return;
    // cpp-httplib's stop does nothing until its accept loop has started, and the socket listens
    // (and the start line is out) before that: a stop signal right after the start would leave the
    // server serving for ever. Wait for the loop, unless it has ended already.
    while (!m_server->is_running() && !m_runEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
}

void SiteServer::handle(const httplib::Request& request, httplib::Response& response)
{
    // Only the first '?' splits the target; the query is kept raw, undecoded.
    const size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string rawQuery = question == std::string::npos ? std::string() : request.target.substr(question + 1);

    // Control paths are neither counted nor exposed to faults, and are delivered without trickling
    // or cutting.
    if (startsWithIgnoringCase(path, "/_sim/")) {
        deliver(response, control(path, rawQuery), false);
        return;
    }
    ++m_requests;

    // Fault checks run in a fixed order after the latency pause: redirect loop, 401, 404, 500; the
    // first one taken answers the request and the rest are not consulted.
    const bool faulty = m_faults.inScope(path);
    if (faulty) {
        if (const int latency = m_faults.latencyMs(); latency > 0)
            pause(latency, m_stopping);
        if (m_faults.takeRedirectLoop()) {
            // To the very address asked for: a client that follows redirects goes round for ever.
            const std::string self = m_pages->base() + request.target;
            Reply reply{302, kHtml, {}, self, false};
            reply.body = "<html><body><a href=\"" + htmlEscape(self) + "\">Weiter</a></body></html>\n";
            deliver(response, std::move(reply), true);
            return;
        }
        if (m_faults.takeUnauthorized()) {
            Reply reply{401, kHtml, m_pages->errorPage(401), {}, false};
            response.set_header("WWW-Authenticate", "Basic realm=\"eBay\"");
            deliver(response, std::move(reply), true);
            return;
        }
        if (m_faults.takeNotFound()) {
            deliver(response, Reply{404, kHtml, m_pages->errorPage(404), {}, false}, true);
            return;
        }
        if (m_faults.takeServerError()) {
            deliver(response, Reply{500, kHtml, m_pages->errorPage(500), {}, false}, true);
            return;
        }
    }

    Reply reply;
    // Any std::exception from routing becomes a 500 error page, so the server keeps running.
    try {
        reply = route(request, path, rawQuery);
    } catch (const std::exception&) {
        reply = Reply{500, kHtml, m_pages->errorPage(500), {}, false};
    }
    // Padding happens before re-encoding, so a padded page is re-encoded at its full padded size.
    if (faulty && reply.page && reply.status == 200 && m_faults.takeHuge())
        Pages::padTo(reply.body, kHugePage);
    if (faulty && reply.page)
        reencode(reply, m_faults.encoding());
    deliver(response, std::move(reply), faulty);
}

void SiteServer::deliver(httplib::Response& response, Reply reply, bool faulty)
{
    // The Location header is set only for redirect replies, which carry a non-empty location.
    response.status = reply.status;
    if (!reply.location.empty())
        response.set_header("Location", reply.location);

    if (reply.hugeSize > 0) {
        // The huge picture is produced in pieces of at most 64 KiB as the client reads, so it is
        // never held in memory whole; a stop ends the transfer.
        response.set_content_provider(
            static_cast<size_t>(reply.hugeSize), reply.contentType,
            [this](size_t offset, size_t length, httplib::DataSink& sink) {
                if (m_stopping)
                    return false;
                const std::string piece = hugeChunk(offset, std::min<size_t>(length, 64 * 1024));
                return sink.write(piece.data(), piece.size());
            });
        return;
    }
    // Without trickle or cut the body is set whole; otherwise it is shared with a provider that
    // may write it out slowly or stop halfway.
    const int trickle = faulty ? m_faults.trickleMs() : 0;
    const bool cut = faulty && reply.page && reply.status == 200 && m_faults.takeCut();
    if (trickle <= 0 && !cut) {
        response.set_content(std::move(reply.body), reply.contentType.c_str());
        return;
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    // The cut stops at half the body, e.g. byte 5000 of 10000, while the declared length stays
    // 10000, so the client sees a short body.
    const size_t stopAt = cut ? body->size() / 2 : body->size();
    response.set_content_provider(
        body->size(), reply.contentType,
        [this, body, stopAt, trickle](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= stopAt || m_stopping)
                return false; // closes the connection mid-body
            // Each write is bounded by what httplib asks for, by what remains before the stop
            // point, and, when trickling, by 512 bytes.
            size_t piece = std::min({length, stopAt - offset, trickle > 0 ? kTrickleChunk : length});
            sink.write(body->data() + offset, piece);
            if (trickle > 0)
                pause(trickle, m_stopping);
            return true;
        });
}

// An empty encoding leaves the reply as it is; a name starting "utf16" selects UTF-16, any other
// selects UTF-8, and a "-unlabelled" part drops the charset from both the header and the META.
void SiteServer::reencode(Reply& reply, const std::string& encoding)
{
    if (encoding.empty())
        return;
    const bool labelled = encoding.find("-unlabelled") == std::string::npos;
    const bool wide = encoding.rfind("utf16", 0) == 0;
    // The page's own META names the code page too; it says what the header says, or nothing.
    static const std::string written = "; charset=windows-1252\">";
    // Only a META within the first 4096 bytes is rewritten, and before the conversion, while the
    // marker can still be found as CP1252 text.
    if (const size_t at = reply.body.find(written); at != std::string::npos && at < 4096)
        reply.body.replace(at, written.size(),
                           labelled ? (wide ? "; charset=utf-16\">" : "; charset=utf-8\">") : std::string("\">"));
    reply.body = wide ? utf16FromCp1252(reply.body) : utf8FromCp1252(reply.body);
    reply.contentType = labelled ? (wide ? "text/html; charset=utf-16" : "text/html; charset=utf-8") : "text/html";
}

SiteServer::Reply SiteServer::route(const httplib::Request& request, const std::string& path,
                                    const std::string& rawQuery)
{
    // The clock is read once per request, so every part of one answer uses the same instant.
    const int64_t now = m_clock.now();
    const QueryParams params(rawQuery);

    // "/" is matched exactly; every other path is compared ignoring case.
    if (path == "/" || equalsIgnoringCase(path, "/index.html"))
        return Reply{200, kHtml, m_pages->home()};
    if (equalsIgnoringCase(path, "/search/search.dll"))
        return resultList(rawQuery, now);
    if (equalsIgnoringCase(path, "/aw-cgi/eBayISAPI.dll"))
        return isapi(request, params, now, m_faults.inScope(path));
    if (equalsIgnoringCase(path, "/ws/eBayISAPI.dll"))
        return articlePage(params.firstName(), params, now);
    if (equalsIgnoringCase(path, "/category-overview-number_W0QQfromZR0"))
        return Reply{200, kHtml, m_pages->categoryPage(0, true)};
    if (startsWithIgnoringCase(path, "/rover/"))
        return adRedirect(params);
    if (equalsIgnoringCase(path, "/update.htm"))
        return updatePage();
    if (equalsIgnoringCase(path, "/download/rules.so"))
        return moduleDownload();
    // pictureFor decides by the article's picture plan; a NotPicture answer falls through to the
    // pixel below.
    if (startsWithIgnoringCase(path, "/pict/")) {
        PictureAnswer picture = pictureFor(m_catalogue, path);
        switch (picture.kind) {
        case PictureAnswer::Kind::Image:
            return Reply{200, picture.contentType, std::move(picture.body), {}, false};
        case PictureAnswer::Kind::Missing:
            return Reply{404, kHtml, m_pages->errorPage(404), {}, false};
        case PictureAnswer::Kind::Huge: {
            Reply reply{200, picture.contentType, {}, {}, false};
            reply.hugeSize = picture.hugeSize;
            return reply;
        }
        case PictureAnswer::Kind::NotPicture:
            break;
        }
    }
    if (startsWithIgnoringCase(path, "/pict/") || startsWithIgnoringCase(path, "/aw/pics/"))
        return Reply{200, "image/gif", pixel(), {}, false};
    if (equalsIgnoringCase(path, "/help/new.html"))
        return Reply{200, kHtml, "<html><body>Neu eingestellt: seit weniger als 24 Stunden.</body></html>\n"};

    // Category addresses: "/list/category<n>/..." lists the articles of a category, any other
    // ".../category<n>/..." of a main category is that main category's page.
    const size_t at = path.find("category");
    if (at != std::string::npos) {
        const size_t digitsEnd = path.find('/', at + 8);
        uint64_t number = 0;
        if (digitsEnd != std::string::npos &&
            parseUnsigned(std::string_view(path).substr(at + 8, digitsEnd - at - 8), number) && number < 1000000000) {
            const int index = m_catalogue.categoryIndex(static_cast<int>(number));
            // A known category under "/list/" is listed by running the result list with that
            // category as its only filter.
            if (index >= 0 && startsWithIgnoringCase(path, "/list/")) {
                return resultList("MfcISAPICommand=GetResult&category0=" + std::to_string(number), now);
            }
            const auto& mains = m_catalogue.mainCategories();
            // Any other path answers with the page of the main category whose index matches; an
            // unknown number or one that is no main category gets 404.
            for (size_t slot = 0; slot < mains.size(); ++slot) {
                if (mains[slot] == index)
                    return Reply{200, kHtml, m_pages->categoryPage(slot, false)};
            }
        }
    }
    return Reply{404, kHtml, m_pages->errorPage(404), {}, false};
}

SiteServer::Reply SiteServer::resultList(const std::string& rawQuery, int64_t now)
{
    const QueryParams params(rawQuery);
    ResultListPage page;
    // A result list with an "si" token reads its stored seller search; a token that is unknown or
    // was cleared leaves seller empty, and the ordinary parameters are used instead.
    const std::string token = params.get("si");

    std::shared_ptr<const SellerSearch> seller;
    if (!token.empty()) {
        std::lock_guard lock(m_mutex);
        const auto it = m_sellerSearches.find(token);
        if (it != m_sellerSearches.end())
            seller = it->second;
    }

    uint64_t value = 0;
    // 100 results per page normally, 50 for seller lists; maxRecordsPerPage from 1 to 200
    // overrides either.
    page.pageSize = token.empty() ? 100 : 50;
    if (parseUnsigned(params.get("maxRecordsPerPage"), value) && value >= 1 && value <= 200)
        page.pageSize = static_cast<size_t>(value);
    if (parseUnsigned(params.get("skip"), value) && value < 1000000000)
        page.skip = static_cast<size_t>(value);
    // The paging link keeps every parameter but skip, and the pages add their own skip to it.
    page.pagingLink = "/search/search.dll?" + QueryParams::without(rawQuery, "skip");

    if (seller) {
        // A continued seller search: the token stands for the seller's list; other parameters are ignored.
        page.query = seller->query;
        page.hits = runSearch(m_catalogue, seller->filter, now);
        return Reply{200, kHtml, m_pages->resultList(page, now)};
    }

    SearchFilter filter;
    page.query = params.get("query");
    filter.words = parseSearchWords(page.query);
    // A refused search gets the site's refusal page, with status 200.
    if (filter.words.rejected)
        return Reply{200, kHtml, m_pages->rejectedSearch(page.query)};
    filter.inDescription = equalsIgnoringCase(params.get("srchdesc"), "y");

    const std::string category = params.get("category0");
    // Empty or "0" means all categories; a number that cannot be parsed or is unknown sets
    // noMatch, so the list is empty instead of unfiltered.
    if (!category.empty() && category != "0") {
        const int index = parseUnsigned(category, value) && value < 1000000000
                              ? m_catalogue.categoryIndex(static_cast<int>(value))
                              : -1;
        filter.category = index;
        filter.noMatch = index < 0;
    }
    int64_t cents = 0;
    if (parsePriceCents(params.get("minprice"), cents))
        filter.minPrice = cents;
    if (parsePriceCents(params.get("maxprice"), cents))
        filter.maxPrice = cents;
    // Values above 2 are ignored, which leaves all article kinds.
    if (parseUnsigned(params.get("itf"), value) && value <= 2)
        filter.articleKinds = static_cast<int>(value);
    const std::string region = params.get("region");
    // A region must equal one of the catalogue's region ids; any other value searches all regions
    // but sets noMatch, so nothing is listed.
    if (!region.empty() && region != "0") {
        bool known = false;
        if (parseUnsigned(region, value)) {
            for (const auto& r : Catalogue::regions())
                known = known || static_cast<uint64_t>(r.ebayId) == value;
        }
        filter.regionId = known ? static_cast<int>(value) : 0;
        filter.noMatch = filter.noMatch || !known;
    }
    page.hits = runSearch(m_catalogue, filter, now);
    return Reply{200, kHtml, m_pages->resultList(page, now)};
}

SiteServer::Reply SiteServer::sellerRedirect(const QueryParams& params)
{
    auto search = std::make_shared<SellerSearch>();
    search->query = params.get("searchTitle");
    search->filter.words = parseSearchWords(search->query);
    if (search->filter.words.rejected)
        return Reply{200, kHtml, m_pages->rejectedSearch(search->query)};
    search->filter.inDescription = params.get("descriptionSearch") == "1";

    // Several members may be named, separated by commas or blanks; unknown names find nothing.
    const std::string list = foldLatin1(params.get("sellerList"));
    std::string name;
    // Running to i == size handles the last name, which no separator follows.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',' || list[i] == ' ' || list[i] == ';') {
            if (const int index = m_catalogue.sellerIndex(name); index >= 0)
                search->filter.sellers.push_back(index);
            name.clear();
        } else {
            name += list[i];
        }
    }
    // With no known seller at all, the search matches nothing rather than every seller.
    search->filter.noMatch = search->filter.sellers.empty();

    // "S" plus 16 hex digits and the terminator take 18 of the 24 bytes.
    char token[24];
    // The token is derived from the folded seller list, the query and the description flag, joined
    // by \x01 bytes, so the same search always gets the same token.
    std::snprintf(token, sizeof token, "S%016llx",
                  static_cast<unsigned long long>(
                      fnv1a(list + '\x01' + search->query + '\x01' + (search->filter.inDescription ? "1" : "0"))));
    {
        std::lock_guard lock(m_mutex);
        // The map is emptied whole once it holds more than 10000 entries; a token from before that
        // falls back to an ordinary search.
        if (m_sellerSearches.size() > 10000)
            m_sellerSearches.clear();
        m_sellerSearches[token] = search;
    }
    Reply reply{302, kHtml, {}, {}, false};
    // The query is passed on raw, as the client encoded it, so that the result list decodes it
    // once.
    reply.location = m_pages->base() +
                     "/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty=MetaEndSort&"
                     "maxRecordsPerPage=50&skip=0&query=" +
                     params.raw("searchTitle") + "&si=" + token;
    reply.body = "<html><body><a href=\"" + htmlEscape(reply.location) + "\">Weiter</a></body></html>\n";
    return reply;
}

SiteServer::Reply SiteServer::isapi(const httplib::Request& request, const QueryParams& params, int64_t now,
                                    bool faulty)
{
    // Every POST reaching here is the login form; only the user id and whether the keep-signed-in
    // box was sent are recorded, for /_sim/state.
    if (request.method == "POST") {
        const QueryParams form(request.body);
        const std::string user = form.get("userid");
        {
            std::lock_guard lock(m_mutex);
            m_lastLogin = user + (form.has("keepMeSignInOption") ? " keep" : "");
        }
        return Reply{200, kHtml, m_pages->loginWelcome(user)};
    }
    // Without MfcISAPICommand the first parameter's name is the command, as in "?ViewItem&item=5".
    const std::string command = params.has("MfcISAPICommand") ? params.get("MfcISAPICommand") : params.firstName();
    if (equalsIgnoringCase(command, "SearchBySellerReDirect"))
        return sellerRedirect(params);
    if (equalsIgnoringCase(command, "TimeShow"))
        return Reply{200, kHtml,
                     m_pages->timePage(now + m_clock.timeOffset(), !(faulty && m_faults.takeNoTimeLine()))};
    if (equalsIgnoringCase(command, "MyEbayLogin") || equalsIgnoringCase(command, "SignIn"))
        return Reply{200, kHtml, m_pages->login()};
    if (equalsIgnoringCase(command, "ViewFeedback"))
        return Reply{200, kHtml, m_pages->feedback(params.get("userid"))};
    return articlePage(command, params, now);
}

SiteServer::Reply SiteServer::articlePage(const std::string& command, const QueryParams& params, int64_t now)
{
    // Commands other than these four get 404; MakeTrack falls through to the watch page at the
    // end.
    const bool known = equalsIgnoringCase(command, "ViewItem") || equalsIgnoringCase(command, "ViewBids") ||
                       equalsIgnoringCase(command, "ViewBidsDutchHighBidder") ||
                       equalsIgnoringCase(command, "MakeTrack");
    if (!known)
        return Reply{404, kHtml, m_pages->errorPage(404), {}, false};

    const std::string item = params.get("item");
    uint64_t number = 0;
    const bool numeric = parseUnsigned(item, number);
    // The missing-article fault is checked before the lookup, whether or not the path is in fault
    // scope.
    if (numeric && m_faults.isMissing(number))
        return Reply{404, kHtml, m_pages->errorPage(404), {}, false};
    const Article* article = numeric ? m_catalogue.findArticle(number) : nullptr;
    // A non-numeric or unknown item number gets the site's invalid-article page with status 200,
    // not a 404.
    if (!article)
        return Reply{200, kHtml, m_pages->invalidArticle(item)};

    if (equalsIgnoringCase(command, "ViewItem"))
        return Reply{200, kHtml, m_pages->article(*article, now)};
    if (equalsIgnoringCase(command, "ViewBids"))
        return Reply{200, kHtml, m_pages->bidHistory(*article, now)};
    if (equalsIgnoringCase(command, "ViewBidsDutchHighBidder"))
        return Reply{200, kHtml, m_pages->highBidders(*article, now)};
    return Reply{200, kHtml, m_pages->watch(*article)};
}

SiteServer::Reply SiteServer::adRedirect(const QueryParams& params)
{
    // loc carries the article address with "?" written "%3f" and "&" written "%26".
    const std::string target = params.get("loc");
    bool safe = startsWithIgnoringCase(target, "http://127.0.0.1:") ||
                startsWithIgnoringCase(target, "http://localhost:") ||
                (target.size() > 1 && target[0] == '/' && target[1] != '/');
    for (char c : target)
        safe = safe && static_cast<unsigned char>(c) >= 32 && c != 127;
    if (!safe)
        return Reply{400, kHtml, m_pages->errorPage(400), {}, false};
    Reply reply{302, kHtml, {}, target, false};
    reply.body = "<html><body><a href=\"" + htmlEscape(target) + "\">Weiter</a></body></html>\n";
    return reply;
}

std::optional<std::string> SiteServer::moduleBytes() const
{
    // Without a configured module file a fixed text is served; a file that cannot be opened gives
    // nullopt, which the callers turn into a 404 or an empty signature.
    if (m_options.moduleFile.empty())
        return std::string("VINDARO-SITESIM-PLACEHOLDER-MODULE\n");
    std::ifstream file(m_options.moduleFile, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

SiteServer::Reply SiteServer::updatePage() const
{
    std::string signature;
    // Signing mode "missing" leaves the signature empty, as does an unreadable module file.
    if (m_options.moduleSigning != "missing") {
        if (const std::optional<std::string> bytes = moduleBytes())
            signature = signModule(m_options.moduleVersion, *bytes);
    }
    return Reply{200, kHtml, m_pages->updateInfo(m_options.moduleVersion, signature, m_options.moduleName), {},
                 false};
}

SiteServer::Reply SiteServer::moduleDownload() const
{
    std::optional<std::string> bytes = moduleBytes();
    if (!bytes)
        return Reply{404, kHtml, m_pages->errorPage(404), {}, false};
    // A changed byte in the middle, where a loader would not notice it but the signature does.
    if (m_options.moduleSigning == "tampered" && !bytes->empty())
        (*bytes)[bytes->size() / 2] ^= 0x01;
    return Reply{200, "application/octet-stream", std::move(*bytes), {}, false};
}

// One tab-separated line per article in catalogue order after a header line; flags are
// comma-joined, or "-" when there are none.
std::string SiteServer::catalogueListing(int64_t now) const
{
    std::string out;
    out.reserve(m_catalogue.articles().size() * 120);
    out += "# number\tkind\tflags\tseller\tcategory\tcurrency\tstart\tend\tevents_now\tevents_final\ttitle\n";
    for (const Article& a : m_catalogue.articles()) {
        // events_now counts the events that have happened by now, while events_final is the
        // article's full event count.
        const ArticleState state = Catalogue::stateAt(a, now);
        std::string flags;
        if (a.isPrivate)
            flags += "private,";
        if (state.ended)
            flags += "ended,";
        if (a.picture > 0) {
            const PicturePlan plan = picturePlan(a);
            flags += "picture,pictures" + std::to_string(plan.count) + ",";
            if (plan.missing > 0)
                flags += "missingpicture,";
            if (plan.huge > 0)
                flags += "hugepicture,";
        }
        if (!a.subtitle.empty())
            flags += "subtitle,";
        if (a.category2 >= 0)
            flags += "category2,";
        // The trailing comma of the last flag is removed.
        if (flags.empty())
            flags = "-";
        else
            flags.pop_back();
        out += std::to_string(a.number) + '\t' + kindName(a.kind) + '\t' + flags + '\t' +
               m_catalogue.sellers()[static_cast<size_t>(a.seller)] + '\t' +
               std::to_string(m_catalogue.categories()[static_cast<size_t>(a.category1)].number) + '\t' +
               Catalogue::currencies()[static_cast<size_t>(a.currency)].listText + '\t' + std::to_string(a.start) +
               '\t' + std::to_string(a.end) + '\t' + std::to_string(state.events) + '\t' +
               std::to_string(a.events.size()) + '\t' + a.title + '\n';
    }
    return out;
}

SiteServer::Reply SiteServer::control(const std::string& path, const std::string& rawQuery)
{
    const QueryParams params(rawQuery);
    // All control answers are plain text and are never treated as site pages.
    auto text = [](int status, std::string body) {
        return Reply{status, kText, std::move(body), {}, false};
    };

    if (path == "/_sim/fault") {
        // An empty error means the update was accepted; the reply then describes the current
        // faults.
        const std::string error = m_faults.update(params);
        return error.empty() ? text(200, m_faults.describe()) : text(400, error + "\n");
    }
    if (path == "/_sim/reset") {
        m_faults.reset();
        return text(200, m_faults.describe());
    }
    if (path == "/_sim/clock") {
        // Read every value first, so that a bad request changes nothing.
        std::map<std::string, int64_t> values;
        for (const char* name : {"shift", "advance", "freeze", "timeoffset"}) {
            int64_t value = 0;
            if (!params.has(name))
                continue;
            // "freeze=now" stores the current time without the shift, because now() adds the shift
            // again to a frozen instant.
            if (std::string_view(name) == "freeze" && params.get(name) == "now")
                value = m_clock.now() - m_clock.shift();
            else if (!parseSigned(params.get(name), value))
                return text(400, std::string("bad value for ") + name + "\n");
            values[name] = value;
        }
        // Changes are applied in a fixed order (run, freeze, shift, advance, time offset), so one
        // request can unfreeze and then freeze, or freeze and then advance.
        if (params.has("run"))
            m_clock.run();
        if (values.count("freeze"))
            m_clock.freeze(values["freeze"]);
        if (values.count("shift"))
            m_clock.setShift(values["shift"]);
        if (values.count("advance"))
            m_clock.advance(values["advance"]);
        if (values.count("timeoffset"))
            m_clock.setTimeOffset(values["timeoffset"]);
        return text(200, "now=" + std::to_string(m_clock.now()) + "\n");
    }
    if (path == "/_sim/state") {
        // The login is copied under the mutex, and the text is built after the lock is released.
        std::string login;
        {
            std::lock_guard lock(m_mutex);
            login = m_lastLogin;
        }
        return text(
            200, "now=" + std::to_string(m_clock.now()) + "\nepoch=" + std::to_string(m_catalogue.epoch()) +
                     "\nshift=" + std::to_string(m_clock.shift()) + "\nfrozen=" + (m_clock.frozen() ? "1" : "0") +
                     "\ntimeoffset=" + std::to_string(m_clock.timeOffset()) + "\nseed=" +
                     std::to_string(m_options.seed) + "\narticles=" + std::to_string(m_catalogue.articles().size()) +
                     "\nrequests=" + std::to_string(m_requests) + "\nlast_login=" + login + "\n" + m_faults.describe());
    }
    // The listing uses the clock's current time for each article's state.
    if (path == "/_sim/catalogue")
        return text(200, catalogueListing(m_clock.now()));
    return text(404, "unknown control path\n");
}

} // namespace sitesim
