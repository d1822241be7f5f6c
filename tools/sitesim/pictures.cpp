/*
 * Answers the "/pict/" addresses of article pages. picturePlan derives from an article's number
 * how many pictures it has and which one is lost or huge, and pictureExtension and picturePath
 * turn that plan into addresses. pictureFor parses an address back and checks it against the same
 * plan. It then returns a 404 kind, a picture's bytes, or only the size of the huge one. PNG, GIF
 * and BMP bytes are built here pixel by pixel from one shared colour pattern, so the same address
 * always yields the same bytes. The huge BMP is never held whole: hugeChunk draws any byte range
 * of it on demand.
 */
#include "pictures.h"

#include "text.h"

#include <array>
#include <vector>

namespace sitesim {

// The two shipped JPEGs (pictures/*.jpg), embedded by the build.
extern const unsigned char kFotoKlein[];
extern const size_t kFotoKleinSize;
extern const unsigned char kFotoGross[];
extern const size_t kFotoGrossSize;

namespace {

constexpr int kHugeSide = 4800; // 4800 x 4800 x 3 bytes: 69,120,000 bytes of pixels, over 64 MiB
// Bytes before the pixels in every BMP written here: "BM" and three 32-bit fields make a 14-byte
// file header, followed by the 40-byte info header, and the same value is written as the pixel
// data offset.
constexpr uint64_t kBmpHeader = 54;

// Little-endian writers used by BMP, GIF and the stored deflate lengths; put32be is the big-endian
// form PNG needs for chunk lengths, image sizes and checksums.
void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void put32be(std::string& out, uint32_t v)
{
    out += static_cast<char>((v >> 24) & 0xff);
    out += static_cast<char>((v >> 16) & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
}

std::string bmpHeader(int width, int height)
{
    // Each pixel row is padded to a multiple of four bytes: width 5 gives 15 bytes and a row of
    // 16, so the data size is 16 × height.
    const uint32_t row = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
    const uint32_t data = row * static_cast<uint32_t>(height);
    std::string out = "BM";
    put32(out, static_cast<uint32_t>(kBmpHeader) + data);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(kBmpHeader));
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, data);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    return out;
}

// A colour pattern that differs from picture to picture: stripes and a diagonal.
std::array<uint8_t, 3> colour(int x, int y, int seed)
{
    // Example with seed 0 at pixel (10, 2): (10 + 4) % 40 = 14 is off the diagonal and (1 + 0 + 0)
    // % 3 = 1 is no stripe, so the colour is {200, 2550/400 = 6, 510/300 = 1}.
    const bool stripe = ((x / 8) + (y / 8) + seed) % 3 == 0;
    const bool diagonal = (x + y * 2 + seed) % 40 < 3;
    if (diagonal)
        return {255, 255, 255};
    return {static_cast<uint8_t>(stripe ? 40 + seed * 17 : 200), static_cast<uint8_t>((x * 255) / 400),
            static_cast<uint8_t>((y * 255) / 300)};
}

std::string bmp(int width, int height, int seed)
{
    std::string out = bmpHeader(width, height);
    // BMP rows are stored bottom to top and each pixel as blue, green, red, hence the loop from
    // height − 1 and the reversed channels. At the sizes pictureFor asks for, width × 3 is already
    // a multiple of four, so pad is 0.
    const int pad = (4 - (width * 3) % 4) % 4;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y, seed);
            out += static_cast<char>(c[2]);
            out += static_cast<char>(c[1]);
            out += static_cast<char>(c[0]);
        }
        out.append(static_cast<size_t>(pad), '\0');
    }
    return out;
}

uint32_t crc32(std::string_view bytes)
{
    // The CRC-32 table PNG chunks use, built once on first call; the running value is inverted at
    // the start and at the end, as that checksum requires.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (char b : bytes)
        c = table[(c ^ static_cast<uint8_t>(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// A PNG chunk is its data length, the four-letter type, the data, and a CRC over type and data
// together, which is why the type is joined to the data before the CRC.
void pngChunk(std::string& out, const char* type, const std::string& data)
{
    put32be(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32be(out, crc32(typed));
}

// A PNG in colour type 2, its pixels in stored (uncompressed) deflate blocks.
std::string png(int width, int height, int seed)
{
    // Every row starts with its filter byte, then three bytes per pixel in red, green, blue order,
    // unlike the BMP.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y, seed);
            raw.append(reinterpret_cast<const char*>(c.data()), 3);
        }
    }
    std::string z = "\x78\x01";
    // Stored blocks carry at most 65535 bytes; each has a header byte whose low bit marks the last
    // block, then the length and its ones' complement. A 240 × 150 picture has 150 × 721 = 108,150
    // raw bytes, so it gets two blocks: 65535 bytes and 42,615 bytes, the second marked last.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
        put16(z, static_cast<uint32_t>(n));
        put16(z, static_cast<uint32_t>(~n & 0xffff));
        z.append(raw, at, n);
    }
    // Adler-32 of the uncompressed bytes, written big-endian after the blocks to close the zlib
    // stream.
    uint32_t a = 1, b = 0;
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, (b << 16) | a);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32be(header, static_cast<uint32_t>(width));
    put32be(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", std::string());
    return out;
}

// A GIF of 128 colours whose LZW stream is never compressed: a clear code before the table would
// widen the codes keeps every code at 8 bits, so each pixel is one byte.
std::string gif(int width, int height, int seed)
{
    std::string out = "GIF89a";
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    out += static_cast<char>(0xf6); // global table of 2^(6+1) = 128 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 128; ++i) {
        out += static_cast<char>((i * 37 + seed * 11) & 0xff);
        out += static_cast<char>((i * 2) & 0xff);
        out += static_cast<char>(255 - i);
    }
    out += ',';
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    out += '\0';
    out += '\x07'; // minimum code size: clear is 128, end 129
    std::string codes;
    int sinceClear = 0;
    codes += static_cast<char>(128);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // After a clear, the decoder's table starts at 130 and gains an entry with each
            // further code. A clear every 100 pixels keeps the table below 256, where codes would
            // widen to 9 bits and stop lining up with bytes.
            if (sinceClear == 100) {
                codes += static_cast<char>(128);
                sinceClear = 0;
            }
            const auto c = colour(x, y, seed);
            // The index is masked to 7 bits, so a pixel never takes 128 or 129, the codes for
            // clear and end.
            codes += static_cast<char>((c[0] / 2 + c[1] / 4 + c[2] / 8) & 0x7f);
            ++sinceClear;
        }
    }
    codes += static_cast<char>(129);
    // The codes go out in sub-blocks of at most 255 bytes, each led by its length; the zero byte
    // after them ends the image data and ';' ends the file.
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        out += static_cast<char>(n);
        out.append(codes, at, n);
    }
    out += '\0';
    out += ';';
    return out;
}

// Parses "<number>_<index>[_gross].<ext>".
bool parseName(std::string_view name, uint64_t& number, int& index, bool& large, std::string& ext)
{
    // Example: "1234_3_gross.gif" gives number 1234, index 3, large true and ext "gif". A dot
    // before the first underscore fails. "_gross" counts only with at least one character before
    // it, and an index outside 1 to 12 fails, as PicturePlan's range does.
    const size_t underscore = name.find('_');
    const size_t dot = name.rfind('.');
    if (underscore == std::string_view::npos || dot == std::string_view::npos || dot < underscore)
        return false;
    if (!parseUnsigned(name.substr(0, underscore), number))
        return false;
    std::string_view rest = name.substr(underscore + 1, dot - underscore - 1);
    large = rest.size() > 6 && rest.substr(rest.size() - 6) == "_gross";
    if (large)
        rest = rest.substr(0, rest.size() - 6);
    uint64_t i = 0;
    if (!parseUnsigned(rest, i) || i < 1 || i > 12)
        return false;
    index = static_cast<int>(i);
    ext = std::string(name.substr(dot + 1));
    return true;
}

} // namespace

// Everything is derived from the article number, so a page and later picture requests agree
// without stored state. Example: number 700 gives count 1 + (100 % 12) = 5; 700 / 97 = 7 and 700 /
// 89 = 7, so it has no missing and no huge picture. A missing picture is always the last one and a
// huge one always the second.
PicturePlan picturePlan(const Article& article)
{
    PicturePlan plan;
    if (article.picture == 0)
        return plan;
    const uint64_t n = article.number;
    plan.count = 1 + static_cast<int>((n / 7) % 12);
    if (plan.count >= 2 && (n / 97) % 10 == 3)
        plan.missing = plan.count;
    if (plan.count >= 3 && (n / 89) % 20 == 5)
        plan.huge = 2;
    return plan;
}

std::string pictureExtension(const PicturePlan& plan, int index)
{
    // The huge slot overrides the cycle; otherwise index 1 gives jpg, 2 png, 3 gif, 4 bmp and 5
    // jpg again.
    if (index == plan.huge)
        return "bmp";
    static const char* const kinds[] = {"jpg", "png", "gif", "bmp"};
    return kinds[(index - 1) % 4];
}

std::string picturePath(const Article& article, const PicturePlan& plan, int index, bool large)
{
    return "/pict/" + std::to_string(article.number) + "_" + std::to_string(index) + (large ? "_gross." : ".") +
           pictureExtension(plan, index);
}

PictureAnswer pictureFor(const Catalogue& catalogue, std::string_view path)
{
    PictureAnswer answer;
    const std::string_view prefix = "/pict/";
    // Only what follows the first six characters is parsed. A name that fails to parse, an unknown
    // article, an index past the plan's count or an extension other than the plan's leaves the
    // answer NotPicture.
    if (path.size() <= prefix.size())
        return answer;
    uint64_t number = 0;
    int index = 0;
    bool large = false;
    std::string ext;
    if (!parseName(path.substr(prefix.size()), number, index, large, ext))
        return answer;
    const Article* article = catalogue.findArticle(number);
    if (!article)
        return answer;
    const PicturePlan plan = picturePlan(*article);
    if (index > plan.count || ext != pictureExtension(plan, index))
        return answer;
    // The missing check runs first, but picturePlan never gives both the same index: a huge
    // picture needs count ≥ 3, so missing, being count, is never 2.
    if (index == plan.missing) {
        answer.kind = PictureAnswer::Kind::Missing;
        return answer;
    }
    if (index == plan.huge) {
        answer.kind = PictureAnswer::Kind::Huge;
        answer.contentType = "image/bmp";
        // 54 + 4800 × 4800 × 3 = 69,120,054 bytes; only the size is returned and body stays empty.
        answer.hugeSize = kBmpHeader + static_cast<uint64_t>(kHugeSide) * kHugeSide * 3;
        return answer;
    }
    answer.kind = PictureAnswer::Kind::Image;
    // Sizes differ by picture; the large photo is four times the area.
    const int seed = static_cast<int>((number + static_cast<uint64_t>(index)) % 7);
    const int width = (large ? 2 : 1) * (120 + 40 * index);
    const int height = (large ? 2 : 1) * (90 + 20 * index);
    if (ext == "jpg") {
        answer.contentType = "image/jpeg";
        // JPEGs are not drawn: the large request or any index above 4 gets the bigger shipped
        // file, the rest the smaller one, regardless of width and height.
        answer.body = large || index > 4 ? std::string(reinterpret_cast<const char*>(kFotoGross), kFotoGrossSize)
                                         : std::string(reinterpret_cast<const char*>(kFotoKlein), kFotoKleinSize);
    } else if (ext == "png") {
        answer.contentType = "image/png";
        answer.body = png(width, height, seed);
    } else if (ext == "gif") {
        answer.contentType = "image/gif";
        answer.body = gif(width, height, seed);
    } else {
        answer.contentType = "image/bmp";
        answer.body = bmp(width, height, seed);
    }
    return answer;
}

std::string hugeChunk(uint64_t offset, size_t length)
{
    // The header is built once and copied byte by byte for offsets below 54. Every later byte is
    // computed from its distance past the header, so a value repeats for 192 bytes (64 pixels) and
    // then steps by 29. Ranges can therefore be asked for in any order.
    static const std::string header = bmpHeader(kHugeSide, kHugeSide);
    std::string out;
    out.reserve(length);
    uint64_t at = offset;
    const uint64_t end = offset + length;
    for (; at < end && at < kBmpHeader; ++at)
        out += header[static_cast<size_t>(at)];
    for (; at < end; ++at)
        out += static_cast<char>(((at - kBmpHeader) / 3 / 64) * 29 & 0xff);
    return out;
}

} // namespace sitesim
