#pragma once

// The pictures of the article pages: which pictures an article shows, and their bytes. JPEGs are two
// small files shipped with the simulator; PNG, GIF and BMP pictures are drawn here, each in a size
// of its own. Some articles have a picture the site lost (404) and a few one far larger than any page
// a client should take (over 64 MiB), so that clients meet both.

#include "catalogue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sitesim {

struct PicturePlan
{
    int count = 0;   // pictures on the article page, 0 to 12
    int missing = 0; // the picture (1-based) answered with 404, 0 for none
    int huge = 0;    // the picture (1-based) of more than 64 MiB, 0 for none
};

PicturePlan picturePlan(const Article& article);

// The file extension of picture `index` (1-based): jpg, png, gif, bmp in turn; the huge one is a BMP.
std::string pictureExtension(const PicturePlan& plan, int index);

// The address path of a picture: "/pict/<number>_<index>.<ext>", with "_gross" for the large photo.
std::string picturePath(const Article& article, const PicturePlan& plan, int index, bool large);

struct PictureAnswer
{
    enum class Kind
    {
        NotPicture, // the path names no article picture (icons and the like)
        Missing,
        Image,
        Huge,
    };
    Kind kind = Kind::NotPicture;
    std::string contentType;
    std::string body;       // Image
    uint64_t hugeSize = 0;  // Huge: the whole length; the bytes come from hugeChunk
};

// What "/pict/…" answers for the catalogue.
PictureAnswer pictureFor(const Catalogue& catalogue, std::string_view path);

// The huge BMP's bytes from `offset`, at most `length` of them (drawn on the fly).
std::string hugeChunk(uint64_t offset, size_t length);

} // namespace sitesim
