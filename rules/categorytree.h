#pragma once

// The category catalogue's page readers, reachable without a fetch (tests).

#include <string>
#include <string_view>
#include <vector>

class IProgressView;
class THyperParse;

// One category line "number=name;parent" from a category text "Name (#123)", added to `lines`.
// The parent is "0" on the top level (level below 0) and parents[level] below it. Returns the
// number, empty (and no line) when the text holds no "(#".
std::string CategoryLine(std::string_view text, int level, const std::vector<std::string>& parents,
                         std::vector<std::string>& lines);

// The category lines of one main category's page: the main category, then its nested lists. A page
// without the introductory sentence gives no lines. Steps `view` once per token examined.
void ReadCategoryTree(const THyperParse& tokens, std::vector<std::string>& lines, IProgressView* view = nullptr);

// The main category pages linked from the overview page (links on the listings domain), with the
// overview's own address in front when there are any.
void MainCategoryLinks(const THyperParse& tokens, std::vector<std::string>& urls);

// The text of a category file: one line per category, indented by its depth (at most 16 blanks),
// CR LF at the ends.
std::string CategoryFileText(const THyperParse& tokens);

// The name of the category file of a page address: the category number in it. Only digits (or
// nothing, for the overview page) make a file name; anything else is no name.
bool CategoryFileName(std::string_view url, std::string& name);

// The address of the category overview page.
std::string CategoryOverviewURL();
