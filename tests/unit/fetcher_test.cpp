/*
 * Runs the page fetcher, the page operation built on it and two helpers against a loopback server.
 * SetUp registers routes for normal, redirecting, missing, locked, failing and slow pages, starts
 * the server and resets the shared module state. PageOperation::Fetch sets that state: the
 * continuation token, the retry flag, the cancel flag and the running flag. Failures raise
 * EInetError and show exactly one error box, while a cancel or a 401 shows none. The last tests
 * cover reading a token from a redirect address and turning page bytes into Windows-1252.
 */
#include "fakeservices.h"
#include "fetcher.h"
#include "loopbackserver.h"
#include "modulestate.h"
#include "operation.h"

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class FetcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httplib::Server& r = server.Routes();
        // The body ends with the request's User-Agent and Cookie headers. The cookie the server
        // sets lets a second fetch show whether it is sent back.
        r.Get("/page", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(5000, 'x') + "|" + req.get_header_value("User-Agent") + "|" +
                                req.get_header_value("Cookie"),
                            "text/html");
            res.set_header("Set-Cookie", "session=abc");
        });
        r.Get("/seller", [](const httplib::Request&, httplib::Response& res) {
            // The token in SI is percent-escaped and must be kept that way.
            res.set_redirect("/list?x=1&SI=tok%2F42&skip=0");
        });
        r.Get("/list", [](const httplib::Request&, httplib::Response& res) { res.set_content("list", "text/html"); });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nicht da", "text/html");
        });
        r.Get("/locked", [](const httplib::Request&, httplib::Response& res) {
            // Carries a Basic authentication challenge.
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"site\"");
        });
        r.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The request line's address exactly as it arrived.
            res.set_content(req.target, "text/plain");
        });
        // Status 500 with no body.
        r.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // Sends 100 bytes every 50 ms until the offset passes 20000, which takes about ten
        // seconds. That leaves time to cancel mid-page.
        r.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 100 * 200)
                    return false;
                std::this_thread::sleep_for(50ms);
                return sink.write(std::string(100, 'y').data(), 100);
            });
        });
        server.Start();
        // Resets the shared module state so flags from an earlier test do not leak into this one.
        Module() = ModuleState{};
    }

    std::string url(const char* path) const { return server.Base() + path; }

    LoopbackServer server;
    ScopedFakeServices services;
};

TEST_F(FetcherTest, ReportsProgressAndSendsNeitherCookiesNorOtherAgents)
{
    TAdvHttp http;
    std::vector<QString> texts;
    http.OnStatus = [&](const QString& t) { texts.push_back(t); };
    http.SetURL(url("/page"));
    ASSERT_TRUE(http.Execute());
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(http.HeaderLine(0), "HTTP/1.1 200 OK");
    // The agent sent is "Mozilla" and the Cookie header arrives empty.
    EXPECT_EQ(http.Text(), std::string(5000, 'x') + "|Mozilla|");

    // The status texts in order are: connecting, connected, bytes sent, and last the amount still
    // to download.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], QStringLiteral("Mit Server verbinden..."));
    EXPECT_EQ(texts[1], QStringLiteral("Mit Server verbunden."));
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral(" Byte gesendet."))) << qPrintable(texts[2]);
    EXPECT_TRUE(texts.back().startsWith(QStringLiteral("Noch herunterzuladen: "))) << qPrintable(texts.back());

    // The cookie the server set is not sent back.
    http.ClearText();
    ASSERT_TRUE(http.Execute());
    EXPECT_EQ(http.Text(), std::string(5000, 'x') + "|Mozilla|");
}

TEST_F(FetcherTest, AddressBytesOfWindows1252ArePercentEncodedAndTheRestSentAsBuilt)
{
    TAdvHttp http;
    // A seller search for "müller" as the module builds it: Windows-1252 bytes, its own escapes kept.
    http.SetURL(url("/echo") + "?userid=m\xFCller&q=a%2Bb+c&x=\x80\xFF");
    ASSERT_TRUE(http.Execute());
    // The bytes 0xFC, 0x80 and 0xFF become %FC, %80 and %FF. The escape %2B and the "+" that were
    // already there pass through unchanged.
    EXPECT_EQ(http.Text(), "/echo?userid=m%FCller&q=a%2Bb+c&x=%80%FF");
}

TEST_F(FetcherTest, RedirectCarryingSiSetsTheContinuationToken)
{
    PageOperation op(false);
    ASSERT_TRUE(op.Fetch(url("/seller")));
    EXPECT_EQ(op.Http().Text(), "list");
    // The token is the redirect's SI value, still escaped.
    EXPECT_EQ(Module().search.token, "tok%2F42");
}

TEST_F(FetcherTest, NotFoundIsHandedToTheCaller)
{
    PageOperation op(false);
    // A 404 is not a failure: Fetch returns true and the caller reads the status code.
    ASSERT_TRUE(op.Fetch(url("/missing")));
    EXPECT_EQ(op.Http().StatusCode(), 404);
    EXPECT_EQ(op.Http().HeaderLine(0), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(FetcherTest, AuthenticationFailureSetsTheRetryFlagWithoutAnError)
{
    PageOperation op(false);
    // A 401 makes Fetch return false with the retry flag set, the cancelled code and no message.
    EXPECT_FALSE(op.Fetch(url("/locked")));
    EXPECT_TRUE(Module().retry);
    EXPECT_EQ(op.Http().ErrorCode(), InetError::OperationCancelled);
    EXPECT_TRUE(services.messages.Empty());
}

struct FailureCase
{
    const char* name;
    // An address without "://" is a path on the loopback server.
    std::string path; // appended to the server's base, or a whole address when it has a scheme
    int code;
    const char* textPart;
};

class FetchFailureTest : public FetcherTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FetchFailureTest, ShowsAnErrorBoxAndRaises)
{
    const FailureCase& c = GetParam();
    const std::string address = c.path.find("://") != std::string::npos ? c.path : server.Base() + c.path;
    // running is set first, so the test can see that a failed fetch clears it.
    Module().running = true;
    PageOperation op(false);
    try {
        op.Fetch(address);
        FAIL() << "no exception";
    } catch (const EInetError& e) {
        EXPECT_EQ(e.Code(), c.code);
    }
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_EQ(services.messages.Shown()[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(services.messages.Shown()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(services.messages.LastText().contains(QString::fromUtf8(c.textPart))) << qPrintable(services.messages.LastText());
    EXPECT_FALSE(Module().running);
}

// Port 1 refuses the connection, /broken answers 500, and a file address is rejected as invalid.
INSTANTIATE_TEST_SUITE_P(
    Failures, FetchFailureTest,
    ::testing::Values(FailureCase{"ConnectionRefused", "http://127.0.0.1:1/x", InetError::CannotConnect, "Verbindung"},
                      FailureCase{"ServerError", "/broken", InetError::InvalidServerResponse, "500"},
                      FailureCase{"NotAWebAddress", "file:///etc/passwd", InetError::InvalidServerResponse, "ungültig"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(FetcherTest, CancelDuringASlowPageAbortsWithoutAnErrorBox)
{
    PageOperation op(false);
    // The timer fires on the event loop after 300 ms, so it can only cancel if the fetch keeps
    // processing events while it reads.
    QTimer::singleShot(300, [] { CancelCurrentOperation(); });
    try {
        op.Fetch(url("/slow"));
        FAIL() << "no exception";
    } catch (const EInetError& e) {
        EXPECT_EQ(e.Code(), InetError::OperationCancelled);
    }
    EXPECT_TRUE(Module().cancel);
    EXPECT_FALSE(Module().retry);
    EXPECT_TRUE(services.messages.Empty());
    // Less than the full 20000 bytes arrived.
    EXPECT_LT(op.Http().Text().size(), 100u * 200u);
}

// The parameter name matches whatever its case ("si", "Si"). The token stops at the next "&" and
// is cut to 255 characters. An "si" right after "?" instead of "&" gives false.
TEST(RedirectToken, TakesTextAfterSiUpToTheNextAmpersand)
{
    std::string token;
    EXPECT_TRUE(TokenFromRedirect("http://h/x?a=1&si=abc&b=2", token));
    EXPECT_EQ(token, "abc");
    EXPECT_TRUE(TokenFromRedirect("http://h/x?a=1&Si=" + std::string(300, 'z'), token));
    EXPECT_EQ(token, std::string(255, 'z'));
    EXPECT_FALSE(TokenFromRedirect("http://h/x?si=abc", token));
}

} // namespace

namespace {

struct EncodingCase
{
    const char* name;
    std::string body;
    QByteArray contentType;
    std::string expected;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageEncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

// "Größe – 5 €" in Windows-1252, UTF-8 and UTF-16.
const std::string Win1252("Gr\xF6\xDF"
                          "e \x96 5 \x80",
                          11);
// The literal is split after "\x9F" because a hex escape would otherwise swallow the following
// "e", which is itself a hex digit.
const std::string Utf8("Gr\xC3\xB6\xC3\x9F"
                       "e \xE2\x80\x93 5 \xE2\x82\xAC");
// Builds the text as UTF-16 bytes, optionally preceded by markup and a byte order mark (FF FE for
// little-endian, FE FF for big-endian). Each code unit is written as two bytes in the chosen
// order.
std::string utf16(bool little, bool mark, std::u16string_view markup = {})
{
    const std::u16string text = std::u16string(markup) + u"Größe – 5 €";
    std::string out = mark ? (little ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) : std::string();
    for (char16_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

} // namespace

TEST_P(PageEncodingTest, PagesReachTheReadersInWindows1252)
{
    const EncodingCase& c = GetParam();
    EXPECT_EQ(PageBytesAsWin1252(c.body, c.contentType), c.expected);
}

// A byte order mark wins over a wrong label. UTF-16 without a mark is recognised from its markup.
// An unknown charset and a non-text type leave the bytes as they came.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PageEncodingTest,
    ::testing::Values(
        EncodingCase{"Windows1252Labelled", Win1252, "text/html; charset=windows-1252", Win1252},
        EncodingCase{"Windows1252Unlabelled", Win1252, "text/html", Win1252},
        EncodingCase{"Utf8Labelled", Utf8, "text/html; charset=\"UTF-8\"", Win1252},
        EncodingCase{"Utf8Unlabelled", Utf8, "text/html", Win1252},
        EncodingCase{"Utf8WithMarkUnderAWrongLabel", "\xEF\xBB\xBF" + Utf8, "text/html; charset=windows-1252", Win1252},
        EncodingCase{"Utf16LabelledWithMark", utf16(true, true), "text/html; charset=utf-16", Win1252},
        EncodingCase{"Utf16UnlabelledWithMark", utf16(true, true), "text/html", Win1252},
        EncodingCase{"Utf16BigEndianWithoutMark", utf16(false, false, u"<html><body>"), "", "<html><body>" + Win1252},
        EncodingCase{"Utf16LittleEndianWithoutMark", utf16(true, false, u"<p>"), "text/html", "<p>" + Win1252},
        EncodingCase{"UnknownCharsetLeftAsItCame", Utf8, "text/html; charset=x-nothing", Utf8},
        EncodingCase{"BinaryLeftAsItCame", Utf8, "application/octet-stream", Utf8},
        // A letter outside Windows-1252 becomes "?".
        EncodingCase{"ForeignLetter", "\xD0\x96", "text/html; charset=utf-8", "?"}),
    [](const auto& info) { return std::string(info.param.name); });
