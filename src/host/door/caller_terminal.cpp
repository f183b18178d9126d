#include "host/door/caller_terminal.h"

#include <algorithm>
#include <cctype>

namespace arblex {
namespace {

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Only a plain name is looked up: a caller's type never reaches terminfo as a path.
bool plainName(const std::string& t) {
    if (t.empty() || t[0] == '.') return false;
    return std::all_of(t.begin(), t.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '+' || c == '.';
    });
}

}  // namespace

bool isBbsTerminalType(const std::string& type) {
    const std::string t = lowered(type);
    for (const char* name : {"ansi", "ansi-bbs", "pcansi", "ansi.sys", "bbs"}) {
        if (t == name) return true;
    }
    // Clients add their version or a variant to their name.
    return takesIceColours(t) || t.rfind("qodem-ansi", 0) == 0;
}

bool takesIceColours(const std::string& type) {
    const std::string t = lowered(type);
    for (const char* prefix : {"syncterm", "netrunner", "icyterm", "cterm"}) {
        if (t.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

TerminalFacts callerTerminalFacts(const std::string& type) {
    if (type.empty() || isBbsTerminalType(type)) {
        TerminalFacts facts;
        facts.term = type.empty() ? "ANSI" : type;
        facts.bbs = true;
        facts.cursorAddress = true;
        return facts;
    }
    const std::string name = lowered(type);
    if (plainName(name)) return describeTerminal(name, "");
    TerminalFacts facts;  // taken as xterm-compatible, as an unknown local type is
    facts.term = type;
    facts.cursorAddress = true;
    return facts;
}

}  // namespace arblex
