// libFuzzer target: the category readers over a cut page (category lines, the overview's links,
// the category file text), and the file name taken from each link found.

#include "categorytree.h"
#include "fuzzhost.h"
#include "hyperparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    static THyperParse parser;
    parser.Parse(fuzzhost::Bytes(data, size));
    std::vector<std::string> lines;
    ReadCategoryTree(parser, lines);
    std::vector<std::string> urls;
    MainCategoryLinks(parser, urls);
    for (const std::string& url : urls) {
        std::string name;
        if (CategoryFileName(url, name) && name.find_first_not_of("0123456789") != std::string::npos)
            __builtin_trap(); // a file name beside the module is digits only
    }
    const std::string text = CategoryFileText(parser);
    // Every line ends with CR LF; a lone line break would split a category in two.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            __builtin_trap();
    return 0;
}
