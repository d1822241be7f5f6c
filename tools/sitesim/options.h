#pragma once

#include "server.h"

#include <string>
#include <vector>

namespace sitesim {

// Reads the command line into options. Returns false with an error text for a bad or unknown option;
// sets wantsHelp for --help.
bool parseOptions(const std::vector<std::string>& args, SimOptions& options, bool& wantsHelp, std::string& error);

const char* usageText();

} // namespace sitesim
