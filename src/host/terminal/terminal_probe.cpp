#include "host/terminal/terminal_probe.h"

#include <charconv>

namespace arblex {

// One reply at the start of some input.
struct ProbeReply {
    enum Kind {
        none,        // not a reply: the first byte is a key
        report,      // ESC [ row ; column R
        malformed,   // shaped like a reply, but not a well-formed one: dropped
        colour,      // ESC ] 4 ; index ; spec, ended by ST or BEL
        attributes,  // ESC [ ? ... c
        window,      // ESC [ 4|6 ; height ; width t
        graphics,    // ESC [ ? 2 ; status ; width ; height S
        kitty,       // ESC _ G ... ST
    } kind = none;
    int length = 0;            // the bytes it takes; -1 when the input could still become one
    std::vector<int> numbers;  // the parameters, in order
    std::string text;          // a colour's spec, a kitty reply's body
    bool sixel = false;        // attributes with 4 among them
};

namespace {

// Rows 2-6 keep the reports clear of row 1, where a key with modifiers (F3
// with Shift is CSI 1;2 R) reads just like one.
constexpr int repeatRow = 2, marginTop = 3, marginBottom = 6;
// No answer the probe asks for is longer; anything longer is held no more
// and dropped to its end.
constexpr size_t longestReply = 512;
constexpr int kittyQueryId = 31;

// Splits "12;34" into numbers; false when a field is empty or too long to be a
// real position or size.
bool numbersOf(const std::string& params, std::vector<int>& numbers) {
    numbers.clear();
    size_t at = 0;
    for (;;) {
        size_t end = params.find(';', at);
        if (end == std::string::npos) end = params.size();
        if (end == at || end - at > 5) return false;
        int value = 0;
        auto [ptr, ec] = std::from_chars(params.data() + at, params.data() + end, value);
        if (ec != std::errc() || ptr != params.data() + end) return false;
        numbers.push_back(value);
        if (end == params.size()) return true;
        at = end + 1;
    }
}

// A control sequence ESC [ params final; which replies it can be.
ProbeReply csiReply(const char* text, size_t size) {
    ProbeReply r;
    size_t k = 2;
    for (; k < size && text[k] >= 0x30 && text[k] <= 0x3f; ++k) {
    }
    if (k >= size) {
        r.length = -1;
        return r;
    }
    const char final = text[k];
    if (final < 0x40 || final > 0x7e) return r;  // intermediates or controls: keys as they come
    std::string params(text + 2, k - 2);
    r.length = static_cast<int>(k + 1);
    const bool privateReply = !params.empty() && params[0] == '?';
    if (final == 'R') {
        // F3 with modifiers is CSI 1 ; m R, CSI R alone a key in some terminals.
        if (params.empty() ||
            (params.rfind("1;", 0) == 0 && params.size() <= 4 && numbersOf(params, r.numbers)))
            return ProbeReply{};
        r.kind = numbersOf(params, r.numbers) && r.numbers.size() == 2 ? ProbeReply::report
                                                                       : ProbeReply::malformed;
    } else if (final == 'c' && (privateReply || (!params.empty() && params[0] == '>'))) {
        r.kind = ProbeReply::malformed;
        if (privateReply && numbersOf(params.substr(1), r.numbers)) {
            r.kind = ProbeReply::attributes;
            for (size_t i = 1; i < r.numbers.size(); ++i) r.sixel = r.sixel || r.numbers[i] == 4;
        }
    } else if (final == 't' && !privateReply && !params.empty()) {
        r.kind = numbersOf(params, r.numbers) && r.numbers.size() == 3 &&
                         (r.numbers[0] == 4 || r.numbers[0] == 6)
                     ? ProbeReply::window
                     : ProbeReply::malformed;
    } else if (final == 'S' && privateReply) {
        r.kind = numbersOf(params.substr(1), r.numbers) && r.numbers.size() >= 2
                     ? ProbeReply::graphics
                     : ProbeReply::malformed;
    } else {
        r.length = 0;
    }
    return r;
}

// A string ESC <introducer> ... ended by ST (or BEL where allowed), its body
// to body; as replyAt's lengths.
int stringLength(const char* text, size_t size, size_t bodyStart, bool bel, std::string& body) {
    for (size_t k = bodyStart; k < size; ++k) {
        char c = text[k];
        if ((c == '\a' && bel) || c == '\x1b') {
            if (c == '\x1b' && k + 1 >= size) return -1;
            if (c == '\x1b' && text[k + 1] != '\\') return 0;
            body.assign(text + bodyStart, k - bodyStart);
            return static_cast<int>(k + (c == '\a' ? 1 : 2));
        }
        if (c < 0x20 || c > 0x7e || k - bodyStart > longestReply) return 0;
    }
    return -1;
}

// ESC ] 4 ; index ; spec: a colour reply, when the index is 0..15 and the spec
// a few dozen plain characters.
ProbeReply colourReply(const char* text, size_t size) {
    ProbeReply r;
    const char pattern[] = "\x1b]4;";
    for (size_t k = 2; k < 4; ++k) {
        if (k >= size) {
            r.length = -1;
            return r;
        }
        if (text[k] != pattern[k]) return r;
    }
    std::string body;
    r.length = stringLength(text, size, 4, true, body);
    if (r.length <= 0) return r;
    size_t split = body.find(';');
    std::vector<int> index;
    if (split == std::string::npos || split > 3 || !numbersOf(body.substr(0, split), index) ||
        index[0] > 15 || split + 1 == body.size() || body.size() - split > 49 ||
        body.find(' ') != std::string::npos) {
        r.length = 0;
        return r;
    }
    r.kind = ProbeReply::colour;
    r.numbers = index;
    r.text = body.substr(split + 1);
    return r;
}

// ESC _ G keys ; message ST: the kitty graphics protocol's answer.
ProbeReply kittyReply(const char* text, size_t size) {
    ProbeReply r;
    if (size < 3) {
        r.length = -1;
        return r;
    }
    if (text[2] != 'G') return r;
    r.length = stringLength(text, size, 3, false, r.text);
    if (r.length > 0) r.kind = ProbeReply::kitty;
    return r;
}

ProbeReply replyAt(const char* text, size_t size) {
    ProbeReply r;
    if (size == 0 || text[0] != '\x1b') return r;
    if (size < 2) {
        r.length = -1;
        return r;
    }
    if (text[1] == '[') return csiReply(text, size);
    if (text[1] == ']') return colourReply(text, size);
    if (text[1] == '_') return kittyReply(text, size);
    return r;
}

// Only the answer to our own query, with no error, says the protocol is there.
bool kittyAnswered(const std::string& body) {
    const std::string id = "i=" + std::to_string(kittyQueryId);
    size_t split = body.find(';');
    if (split == std::string::npos) return false;
    const std::string keys = body.substr(0, split);
    return body.substr(split + 1) == "OK" &&
           (keys == id || keys.rfind(id + ",", 0) == 0 || keys.find("," + id) != std::string::npos);
}

}  // namespace

std::string paletteRestore(const ProbeResult& probe) {
    std::string s;
    if (!probe.palette) return s;
    for (int c = 0; c < 16; ++c)
        s += "\x1b]4;" + std::to_string(c) + ";" + probe.colours[c] + "\x1b\\";
    return s;
}

std::string probeRequest(bool cp437Bytes, bool askColours, bool askPictures) {
    auto at = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
    // The colours are asked first, so that their replies come before every report.
    std::string s;
    for (int c = 0; askColours && c < 16; ++c) s += "\x1b]4;" + std::to_string(c) + ";?\x1b\\";
    if (askPictures) {
        // A one-pixel image that is never shown: kitty answers whether it could be.
        s += "\x1b_Gi=" + std::to_string(kittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
        s += "\x1b[?2;1;0S\x1b[16t\x1b[14t\x1b[c";
    }
    // The console is never sent a repeat: its report only keeps the count.
    s += at(repeatRow) + (cp437Bytes ? "" : "\xe2\x96\x88\x1b[2b") + "\x1b[6n";
    s += "\x1b[" + std::to_string(marginTop) + ";" + std::to_string(marginBottom) + "r";
    s += at(marginBottom) + "\n\x1b[6n";
    s += at(marginTop) + "\x1bM\x1b[6n";
    s += "\x1b[r";
    return s;
}

void ProbeReader::take(const ProbeReply& reply) {
    if (finished_ && reportAwaited_ && reply.kind == ProbeReply::report) {
        awaitedReport_ = {reply.numbers[0], reply.numbers[1]};
        reportAwaited_ = false;
        return;
    }
    if (finished_ || reply.kind == ProbeReply::malformed) {
        ++dropped_;
        return;
    }
    bool first = true;
    switch (reply.kind) {
        case ProbeReply::report:
            first = reports_.size() < static_cast<size_t>(probeReplies);
            if (first) reports_.push_back({reply.numbers[0], reply.numbers[1]});
            break;
        case ProbeReply::colour: {
            // Once the reports are in the probe is answered: colours after them are late.
            std::string& said = colours_[reply.numbers[0]];
            first = said.empty() && reports_.size() < static_cast<size_t>(probeReplies);
            if (first) {
                said = reply.text;
                ++coloursRead_;
            }
            break;
        }
        case ProbeReply::attributes:
            first = !pictures_.attributesSaid;
            pictures_.attributesSaid = true;
            if (first) pictures_.sixel = reply.sixel;
            break;
        case ProbeReply::window: {
            const bool cell = reply.numbers[0] == 6;
            first = !windowSaid_[cell];
            windowSaid_[cell] = true;
            if (first && cell) {
                pictures_.cellHeight = reply.numbers[1];
                pictures_.cellWidth = reply.numbers[2];
            } else if (first) {
                pictures_.areaHeight = reply.numbers[1];
                pictures_.areaWidth = reply.numbers[2];
            }
            break;
        }
        case ProbeReply::graphics:
            // Item 2 (the sixel geometry), status 0 (success), width, height.
            first = pictures_.sixelWidth == 0 && reply.numbers.size() == 4 &&
                    reply.numbers[0] == 2 && reply.numbers[1] == 0;
            if (first) {
                pictures_.sixelWidth = reply.numbers[2];
                pictures_.sixelHeight = reply.numbers[3];
            }
            break;
        case ProbeReply::kitty:
            first = !pictures_.kitty && kittyAnswered(reply.text);
            pictures_.kitty = pictures_.kitty || first;
            break;
        default:
            break;
    }
    if (!first) ++dropped_;
}

void ProbeReader::feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys) {
    size_t k = 0;
    // The rest of a reply too long to hold: its bytes up to its final one.
    for (; discarding_ && k < size; ++k)
        if (bytes[k] < 0x30 || bytes[k] > 0x3f) discarding_ = false;
    held_.append(reinterpret_cast<const char*>(bytes) + k, size - k);
    k = 0;
    while (k < held_.size()) {
        ProbeReply reply = replyAt(held_.data() + k, held_.size() - k);
        if (reply.length < 0) {
            if (held_.size() - k <= longestReply) break;  // the rest of a reply may follow
            // A run of digits no reply is so long: dropped, and the rest with it.
            ++dropped_;
            discarding_ = held_[k + 1] == '[';
            k = held_.size();
            break;
        }
        if (reply.kind == ProbeReply::none) {
            keys.push_back(static_cast<uint8_t>(held_[k++]));
            continue;
        }
        take(reply);
        k += static_cast<size_t>(reply.length);
    }
    held_.erase(0, k);
}

void ProbeReader::flush(std::vector<uint8_t>& keys) {
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
}

void ProbeReader::finish() {
    finished_ = true;
}

ProbeResult ProbeReader::result() const {
    ProbeResult r = pictures_;
    if (reports_.size() < static_cast<size_t>(probeReplies)) return ProbeResult{};
    r.answered = true;
    r.repeats = reports_[0].row == repeatRow && reports_[0].column == 1 + 3;
    r.scrollsInMargins = reports_[1].row == marginBottom && reports_[2].row == marginTop;
    r.palette = coloursRead_ == 16;
    if (r.palette) r.colours = colours_;
    return r;
}

}  // namespace arblex
