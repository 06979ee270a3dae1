// Questions tests ask of trace lines: is there a line with all these fragments, which lines are of
// one event.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// Whether some trace line holds every one of the fragments.
template <class Lines>
bool traced(const Lines& lines, std::initializer_list<std::string_view> fragments) {
    for (const std::string& line : lines) {
        bool all = true;
        for (std::string_view f : fragments) all = all && line.find(f) != std::string::npos;
        if (all) return true;
    }
    return false;
}

/// The lines of one event kind ("sound", "clip", ...), in order.
template <class Lines>
std::vector<std::string> eventLines(const Lines& lines, std::string_view event) {
    const std::string key = "\"event\":\"" + std::string(event) + "\"";
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(key) != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace testsupport
