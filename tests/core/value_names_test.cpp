// The names of the phases and of Q are written again outside C++: in the web page's measure panel,
// in its phase menu and in the Python module's type stub. Each copy must list the same names in the
// same order as core's tables, or the page asks for a phase the program reads as another, and a
// type checker refuses a name the module takes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_values.hpp"

namespace value_names {
namespace {

std::string SourceText(const std::string& path) {
    std::ifstream file(std::string(PELORANTIS_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text from the first `opening` on to the first `closing` after it (empty when either is missing).
std::string Between(const std::string& text, const std::string& opening, const std::string& closing) {
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) return {};
    const std::size_t from = start + opening.size();
    const std::size_t end = text.find(closing, from);
    if (end == std::string::npos) return {};
    return text.substr(from, end - from);
}

// Every match of the pattern's first group, in order.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1].str());
    return found;
}

template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
    std::vector<std::string> names;
    for (int i = Table::first; i <= Table::last; ++i) names.emplace_back(table[i]);
    return names;
}

const std::string SingleQuoted = "'([^']*)'";
const std::string DoubleQuoted = "\"([^\"]*)\"";
const std::string OptionText = "<option[^>]*>([^<]*)</option>";

TEST(ValueNames, ThePageAndThePythonStubListThePhasesAndQsOfCore) {
    const std::string panel = SourceText("web/measure_panel.js");
    const std::string page = SourceText("web/index.html");
    const std::string stub = SourceText("src/python/pelorantis.pyi");
    const std::vector<std::string> phases = NamesOf(core::PhaseNames);
    const std::vector<std::string> qs = NamesOf(core::QLabelTable);
    struct Case {
        const char* where;
        std::vector<std::string> names;
        const std::vector<std::string>& expected;
    };
    const Case cases[] = {
        {"web/measure_panel.js: Phases", Matches(Between(panel, "var Phases = [", "]"), SingleQuoted),
         phases},
        {"web/measure_panel.js: QSymbols", Matches(Between(panel, "var QSymbols = [", "]"), SingleQuoted),
         qs},
        {"web/index.html: the menu measure-phase",
         Matches(Between(page, "<select id=\"measure-phase\">", "</select>"), OptionText), phases},
        {"src/python/pelorantis.pyi: Phase", Matches(Between(stub, "Phase = Literal[", "]"), DoubleQuoted),
         phases},
        {"src/python/pelorantis.pyi: QSymbol",
         Matches(Between(stub, "QSymbol = Literal[", "]"), DoubleQuoted), qs},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, c.expected) << c.where;
}

}  // namespace
}  // namespace value_names
