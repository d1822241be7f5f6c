// The article's own pictures that a page links to instead of showing them: the large photos behind
// the gallery and photo-hosting thumbnails. A client that keeps the page fetches them beside the
// pictures the page shows.

#include "readers.h"

#include "hyperparse.h"
#include "readertools.h"

namespace {

// The path of the address (before "?" or "#") ends in a picture file's extension.
bool NamesPicture(std::string_view address)
{
    const std::size_t end = address.find_first_of("?#");
    const std::string_view path = address.substr(0, end);
    for (std::string_view ext : {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"}) {
        if (path.size() > ext.size() && FindFolded(path.substr(path.size() - ext.size()), ext) == 0)
            return true;
    }
    return false;
}

} // namespace

void ReadPictureLinks(std::string_view page, std::vector<std::string>& pictures)
{
    THyperParse parser;
    try {
        parser.Parse(page);
    } catch (const std::exception&) {
        // Whatever was cut is read.
    }
    const TokenList tokens(parser);
    for (int i = 0; i < tokens.Count(); ++i) {
        if (!tokens.TagIs(i, "a"))
            continue;
        for (int k = 0; k < tokens.ParamCount(i); ++k) {
            const THtmlParameter p = tokens.Param(i, k);
            if (TokenList::NameIs(TrimView(p.pname), "href") && NamesPicture(TrimView(p.pvalue)))
                pictures.emplace_back(TrimView(p.pvalue));
        }
    }
}
