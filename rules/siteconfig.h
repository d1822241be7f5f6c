#pragma once

#include <string>

// The site's hosts. Every host name of the module is configuration: rules.ini beside the module,
// section [Hosts]; a missing key keeps the site's own host. Values are base addresses with scheme
// and without a trailing "/"; the readers append the fixed paths.
struct SiteConfig
{
    std::string main = "http://www.ebay.de";           // home page
    std::string cgi = "http://cgi.ebay.de";            // seller search, time, login, member pages
    std::string search = "http://search.ebay.de";      // result lists
    std::string article = "http://cgi.ebay.de";        // article pages
    std::string listings = "http://listings.ebay.de";  // category overview
    std::string pool = "http://listings.ebay.de";      // prefix of the overview's "/pool" links
    std::string listingsDomain = "listings.ebay.de";   // marks a main category link
    std::string pictures = "http://pics.ebaystatic.com";
    std::string thumbnails = "http://thumbs.ebay.com";
    std::string maker = "http://www.norviksoft.de";    // update information
    std::string adRedirect = "http://rover.ebay.com/rover/1/707-37276-13436-0/1";
    std::string adPartner = "5574637318";
};

// The configuration of the loaded module, read once from rules.ini in the module's directory.
const SiteConfig& Site();
// The directory the module was loaded from (with a trailing "/").
const std::string& ModuleDir();
// Reads a configuration file (for tests); missing keys keep their defaults.
SiteConfig ReadSiteConfig(const std::string& iniPath);
