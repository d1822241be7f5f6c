#pragma once

#include <string>
#include <vector>

class IProgressView;

// The parameters of the last search, kept between calls.
struct SearchParams
{
    std::string query;
    unsigned char srchdesc = 0;
    std::string category;
    int skip = 0;
    int itf = 0;
    std::string appendix;
    std::string minprice;
    std::string maxprice;
    int mode = 1; // 1 all words, 2 any word, 3 exact phrase
    std::string region;
    std::string seller; // seller filter
    std::string token;  // continuation token
};

// State of the loaded module; it starts empty when the module is loaded and lives until it is
// unloaded. Operations never overlap, so there is no locking.
struct ModuleState
{
    SearchParams search;
    bool retry = false; // set by the fetcher's error event on code 12017
    int retryCount = 0;
    bool cancel = false;
    bool running = false; // pace the asynchronous category update
    bool waiting = false;
    std::vector<std::string> categoryUrls;
    bool firstPage = false;
    IProgressView* current = nullptr; // the window of the operation in progress
};

ModuleState& Module();

// The Cancel button: detach the error event, abort the request, set the cancel flag.
void CancelCurrentOperation();
