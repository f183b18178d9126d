/*
 * Compiles song source text into a ModuleImage in two stages. readFile takes the files in turn,
 * strips comments and hands a line to the open pattern, the open sample or topLine, while the
 * Compiler's members gather the results across files. finish has to run after the last file: it
 * checks the references between orders, patterns and samples, which may appear in any order in the
 * text, and then synthesizes the sample data. The parsing helpers throw SourceError without a
 * place, and readFile puts the current file and line in front as the error passes through.
 */
#include "song_source.h"

#include <map>
#include <optional>
#include <sstream>

#include "pattern_text.h"
#include "source_error.h"
#include "synth.h"

namespace arblex::modc {
namespace {

struct Location {
    std::string file;
    int line = 0;
};

std::string where(const Location& at) {
    return at.file + ":" + std::to_string(at.line) + ": ";
}

// Splits at any whitespace, so the carriage return of a CRLF line disappears here and a blank line
// gives an empty vector.
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string token; in >> token;) out.push_back(token);
    return out;
}

int number(const std::string& text, int low, int high, const std::string& what) {
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops quietly at the first character it cannot use, so "12x" gives 12 with used at 2 of
    // 3 and is refused here. After an exception used is 0, which no non-empty text matches. The
    // empty half of "32/" does match, with value 0, and is refused by the cycle's lower limit of
    // 1.
    if (used != text.size() || value < low || value > high)
        throw SourceError(what + " '" + text + "' is not a number " + std::to_string(low) + ".." +
                          std::to_string(high));
    return value;
}

// "32" or "2048/63" bytes per cycle.
uint32_t parseCycle(const std::string& text) {
    const size_t slash = text.find('/');
    // Without a slash, substr(0, npos) is the whole text and the denominator becomes 1. "2048/63"
    // gives the step 2^32 * 63 / 2048 = 132120576, so after 2048 bytes the phase has gone round
    // exactly 63 times and a loop of that length joins up.
    const int numerator = number(text.substr(0, slash), 1, 65535, "cycle");
    const int denominator =
        slash == std::string::npos ? 1 : number(text.substr(slash + 1), 1, 65535, "cycle");
    return cycleStep(uint32_t(numerator), uint32_t(denominator));
}

Wave parseWave(const std::string& name) {
    static const std::map<std::string, Wave> waves = {{"sine", Wave::sine},
                                                      {"triangle", Wave::triangle},
                                                      {"saw", Wave::saw},
                                                      {"square", Wave::square},
                                                      {"noise", Wave::noise}};
    auto found = waves.find(name);
    if (found == waves.end()) throw SourceError("unknown wave '" + name + "'");
    return found->second;
}

// Ties a key in the source to the int member it sets and its inclusive range. "cycle" cannot be an
// entry: it sets two uint32_t members and has a syntax of its own.
struct LayerSetting {
    const char* key;
    int Layer::*field;
    int low;
    int high;
};

// The result points into a static table and stays valid; nullptr means an unknown key. synthesize
// does not test these limits again, so a wider range here reaches its shifts and products
// unchecked.
const LayerSetting* findSetting(const std::string& key) {
    static constexpr LayerSetting settings[] = {
        {"level", &Layer::level, 0, 127},     {"glide", &Layer::glide, 0, 65534},
        {"duty", &Layer::duty, 1, 255},       {"attack", &Layer::attack, 0, 65534},
        {"hold", &Layer::hold, 0, 65534},     {"decay", &Layer::decay, 0, 65534},
        {"sustain", &Layer::sustain, 0, 255}, {"curve", &Layer::curve, 1, 2},
        {"lowpass", &Layer::lowpass, 0, 8},   {"highpass", &Layer::highpass, 0, 8},
        {"seed", &Layer::seed, 1, 0x7FFFFFFF}};
    for (const LayerSetting& setting : settings)
        if (key == setting.key) return &setting;
    return nullptr;
}

// words[0] is "layer" and words[1] the wave; key and value pairs follow in any order. A repeated
// key overwrites the earlier value, and a missing one keeps the default from Layer.
Layer parseLayer(const std::vector<std::string>& words) {
    if (words.size() < 2) throw SourceError("layer needs a wave");
    Layer layer;
    layer.wave = parseWave(words[1]);
    for (size_t i = 2; i < words.size(); i += 2) {
        const std::string& key = words[i];
        if (i + 1 >= words.size()) throw SourceError("'" + key + "' needs a value");
        const std::string& value = words[i + 1];
        if (key == "cycle") {
            // Both ends get the same step, so a layer without "to" holds its pitch even when a
            // glide is set.
            layer.stepFrom = layer.stepTo = parseCycle(value);
            // "cycle 32 to 64" uses four words: two are skipped below and two by the loop. If
            // nothing follows "to", the test fails and the next round reports that 'to' needs a
            // value.
            if (i + 3 < words.size() && words[i + 2] == "to") {
                layer.stepTo = parseCycle(words[i + 3]);
                i += 2;
            }
        } else if (const LayerSetting* setting = findSetting(key)) {
            layer.*setting->field = number(value, setting->low, setting->high, key);
        } else {
            throw SourceError("unknown layer setting '" + key + "'");
        }
    }
    return layer;
}

// 65534 is the largest even number in 16 bits. Evenness matters because finish halves loop
// positions into words, where an odd byte would be lost.
int evenBytes(const std::string& text, int low, const std::string& what) {
    const int value = number(text, low, 65534, what);
    if (value % 2 != 0) throw SourceError(what + " " + text + " is odd; samples are words");
    return value;
}

// Handles one line between "sample" and "end"; words must not be empty, which readFile ensures by
// skipping blank lines. Layers add up in the order written, while the other settings replace an
// earlier value.
void parseSampleLine(const std::vector<std::string>& words, SampleDefinition& sample) {
    const std::string& key = words[0];
    if (key == "layer") {
        sample.layers.push_back(parseLayer(words));
        return;
    }
    if (key == "loop") {
        if (words.size() != 3) throw SourceError("loop needs a start and a length in bytes");
        sample.loopStart = evenBytes(words[1], 0, "loop start");
        // The minimum of 8 keeps 0 free as the mark of a sample without a loop. Whether the loop
        // fits is tested at "end", since the length may be given after it.
        sample.loopLength = evenBytes(words[2], 8, "loop length");
        return;
    }
    if (words.size() != 2) throw SourceError("'" + key + "' needs one value");
    if (key == "volume") {
        sample.volume = number(words[1], 0, 64, key);
    } else if (key == "finetune") {
        // The mask keeps the low four bits of the two's complement value: -1 becomes 15 and -8
        // becomes 8, while 0..15 stay as they are.
        sample.finetune = number(words[1], -8, 15, key) & 15;  // -8..7 as trackers show it
    } else if (key == "length") {
        sample.length = evenBytes(words[1], 2, key);
    } else {
        throw SourceError("unknown sample setting '" + key + "'");
    }
}

// Rows from rowCount on keep their empty cells, so a short pattern is filled up to 64 rows. The
// location of a row is kept because finish can first tell whether its samples exist.
struct PatternSource {
    Pattern cells{};
    Location at;
    std::array<Location, rowsPerPattern> rows;
    int rowCount = 0;
};

// At most one of sample_ and pattern_ is set, and it names the block that takes the next line;
// with neither set, the line is a top-level statement.
class Compiler {
  public:
    void readFile(const SourceFile& file);
    ModuleImage finish();

  private:
    void topLine(const std::vector<std::string>& words, const std::string& line);
    void checkSampleDone();

    Location at_;
    std::optional<SampleDefinition> sample_;
    std::optional<int> pattern_;
    std::string title_;
    std::vector<uint8_t> orders_;
    // The first "order" line, blamed when a pattern is missing, as a missing pattern has no line
    // of its own.
    std::optional<Location> orderAt_;
    std::map<int, SampleDefinition> samples_;
    std::map<int, PatternSource> patterns_;
};

// A block must end in the file that opened it, whereas titles, orders and finished definitions
// carry over to the next file.
void Compiler::readFile(const SourceFile& file) {
    std::istringstream in(file.text);
    at_ = {file.name, 0};
    for (std::string line; std::getline(in, line);) {
        ++at_.line;
        const size_t comment = line.find(';');
        // The cut comes before any parsing, so a ';' cannot be part of a title or a sample name.
        if (comment != std::string::npos) line.resize(comment);
        const std::vector<std::string> words = tokens(line);
        if (words.empty()) continue;
        try {
            if (pattern_) {
                PatternSource& pattern = patterns_[*pattern_];
                // The row is taken from the line, not from words, so parseRow receives its spacing
                // intact. Since words is not empty, the search for a first character succeeds.
                // Clipboard headers are passed over without using up a row.
                if (words[0] == "end") {
                    pattern_.reset();
                } else if (const std::string row = line.substr(line.find_first_not_of(" \t"));
                           !isClipboardHeader(row)) {
                    // Tested before the write, because cells and rows are fixed arrays of 64.
                    if (pattern.rowCount == rowsPerPattern)
                        throw SourceError("pattern has more than 64 rows");
                    pattern.cells[pattern.rowCount] = parseRow(row, pattern.rowCount);
                    pattern.rows[pattern.rowCount++] = at_;
                }
            } else if (sample_) {
                if (words[0] == "end") {
                    checkSampleDone();
                    // A sample enters the map when complete, unlike a pattern, whose entry exists
                    // from its header on.
                    samples_[sample_->slot] = *sample_;
                    sample_.reset();
                } else {
                    parseSampleLine(words, *sample_);
                }
            } else {
                topLine(words, line);
            }
        } catch (const SourceError& error) {
            // The first error ends the whole compilation. The throw after the loop lies outside
            // this try and therefore adds its place itself.
            throw SourceError(where(at_) + error.what());
        }
    }
    if (pattern_ || sample_) throw SourceError(where(at_) + "missing 'end'");
}

void Compiler::topLine(const std::vector<std::string>& words, const std::string& line) {
    const std::string& key = words[0];
    if (key == "title") {
        // The title comes from the line so that its inner spaces survive. For a bare "title" both
        // searches below return npos: the first erase then clears everything, and npos + 1 wraps
        // to 0 in the second, leaving an empty title.
        title_ = line.substr(line.find("title") + 5);
        title_.erase(0, title_.find_first_not_of(" \t"));
        title_.erase(title_.find_last_not_of(" \t\r") + 1);
        if (title_.size() > 20) throw SourceError("title is longer than 20 characters");
    } else if (key == "order") {
        if (!orderAt_) orderAt_ = at_;
        for (size_t i = 1; i < words.size(); ++i)
            orders_.push_back(uint8_t(number(words[i], 0, maxPatterns - 1, "pattern")));
        // Counts the positions of all "order" lines so far, since several lines append to one
        // list.
        if (orders_.size() > maxPositions) throw SourceError("more than 128 song positions");
    } else if (key == "sample") {
        if (words.size() < 2) throw SourceError("sample needs a slot number");
        const int slot = number(words[1], 1, sampleSlots, "sample slot");
        if (samples_.count(slot)) throw SourceError("sample " + words[1] + " is defined twice");
        sample_ = SampleDefinition{};
        sample_->slot = slot;
        // Words are joined by single spaces, so runs of spaces in a name shrink to one before the
        // length is tested.
        for (size_t i = 2; i < words.size(); ++i) sample_->name += (i > 2 ? " " : "") + words[i];
        if (sample_->name.size() > 22)
            throw SourceError("sample name is longer than 22 characters");
    } else if (key == "pattern") {
        if (words.size() != 2) throw SourceError("pattern needs one number");
        const int patternNumber = number(words[1], 0, maxPatterns - 1, "pattern");
        if (patterns_.count(patternNumber))
            throw SourceError("pattern " + words[1] + " is defined twice");
        // Creates the entry at once, so a pattern with no rows still counts as defined and a
        // second header with its number is refused.
        patterns_[patternNumber].at = at_;
        pattern_ = patternNumber;
    } else {
        throw SourceError("unknown statement '" + key + "'");
    }
}

void Compiler::checkSampleDone() {
    const SampleDefinition& s = *sample_;
    if (s.length == 0) throw SourceError("sample " + std::to_string(s.slot) + " has no length");
    if (s.layers.empty()) throw SourceError("sample " + std::to_string(s.slot) + " has no layer");
    if (s.loopLength > 0 && s.loopStart + s.loopLength > s.length)
        throw SourceError("loop ends after the sample's " + std::to_string(s.length) + " bytes");
}

// Patterns are stored by position, so the numbers from 0 to the highest one ordered must all
// exist: "order 0 2" also needs pattern 1. A pattern above the highest is refused instead of being
// dropped silently.
ModuleImage Compiler::finish() {
    if (orders_.empty()) throw SourceError("the song has no 'order'");
    int highest = 0;
    for (uint8_t p : orders_) highest = std::max(highest, int(p));
    ModuleImage module;
    module.title = title_;
    module.orders = orders_;
    for (const auto& [number, pattern] : patterns_)
        if (number > highest)
            throw SourceError(where(pattern.at) + "pattern " + std::to_string(number) +
                              " lies above every pattern in the order list");
    for (int p = 0; p <= highest; ++p) {
        auto found = patterns_.find(p);
        if (found == patterns_.end())
            throw SourceError(where(*orderAt_) + "pattern " + std::to_string(p) +
                              " is not defined");
        const PatternSource& pattern = found->second;
        for (int r = 0; r < pattern.rowCount; ++r)
            for (int c = 0; c < channelCount; ++c) {
                // 0 means the cell names no sample; another number must have a definition, which
                // may stand later in the text or in a later file.
                const int s = pattern.cells[r][c].sample;
                if (s != 0 && !samples_.count(s))
                    throw SourceError(where(pattern.rows[r]) + "channel " + std::to_string(c + 1) +
                                      ": sample " + std::to_string(s) + " is not defined");
            }
        module.patterns.push_back(pattern.cells);
    }
    for (const auto& [slot, d] : samples_) {
        // Slot 1 is index 0. Slots without a definition keep the SampleImage they started with.
        SampleImage& image = module.samples[size_t(slot - 1)];
        image.name = d.name;
        image.volume = uint8_t(d.volume);
        image.finetune = uint8_t(d.finetune);
        image.data = synthesize(d);
        if (d.loopLength > 0) {
            // Bytes to words: a loop at 64 of length 2048 is stored as 32 and 1024.
            image.repeatStart = uint16_t(d.loopStart / 2);
            image.repeatLength = uint16_t(d.loopLength / 2);
        }
    }
    return module;
}

}  // namespace

ModuleImage compileSources(const std::vector<SourceFile>& files) {
    Compiler compiler;
    for (const SourceFile& file : files) compiler.readFile(file);
    return compiler.finish();
}

}  // namespace arblex::modc
