#include "issue_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include <sys/stat.h>

#include "ans_picture.h"
#include "kit_input.h"
#include "module_check.h"
#include "picture_checks.h"
#include "program/shown_text.h"
#include "sauce.h"

namespace arblex::kit {
namespace {

using ansc::AnsPicture;
using ansc::SauceSplit;
using ansc::splitSauce;

constexpr int columns = 80;
constexpr int rowBytes = 160;
constexpr int screenRows = 25;
constexpr int articleMinRows = packArticleMinBytes / rowBytes;
constexpr int articleMaxRows = packArticleMaxBytes / rowBytes;
constexpr size_t nameLimit = 64;
const char* const issueKeys[] = {"name", "startup-line-1", "startup-line-2", "credits"};
const char* const supportedSequences =
    "it takes ESC[ with A, B, C, D (cursor moves), H or f (position), s, u, 2J, K and m with "
    "0, 1, 5, 7, 22, 27, 30-37, 39, 40-47, 49";

// The largest files taken: a text file of settings, and a picture with all
// its colour sequences (a 400-row article, every cell coloured, is under 1 MB).
constexpr size_t textFileLimit = 64 * 1024;
constexpr size_t pictureFileLimit = 4 * 1024 * 1024;
const char* const otherModuleFormats[] = {".xm",  ".s3m", ".it",  ".mtm", ".669", ".med", ".okt",
                                          ".stm", ".far", ".ult", ".wav", ".mp3", ".ogg"};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// The line and column (from 1) of a byte in a source file, as a text editor counts them.
std::pair<int, int> sourcePosition(std::span<const uint8_t> bytes, size_t offset) {
    int line = 1, column = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

std::string sauceCredit(const ansc::SauceRecord& sauce) {
    std::string credit = trim(sauce.title);
    const std::string author = trim(sauce.author), group = trim(sauce.group);
    if (!author.empty()) credit += (credit.empty() ? "by " : ", by ") + author;
    if (!group.empty()) credit += (credit.empty() ? "" : author.empty() ? ", " : " of ") + group;
    return credit;
}

class FolderReader {
  public:
    explicit FolderReader(const std::filesystem::path& folder) : folder_(folder) {}

    IssueFolder run() {
        readSettings();
        readTitles();
        std::vector<uint8_t> cells;
        for (int i = 0; i < articleCount; ++i) {
            std::vector<uint8_t> article = readPicture(articleFile(i), false);
            result_.pack.sizes[static_cast<size_t>(i)] = static_cast<uint16_t>(article.size());
            cells.insert(cells.end(), article.begin(), article.end());
        }
        for (const char* screen : {"screens/menu.ans", "screens/exit.ans"}) {
            std::vector<uint8_t> picture = readPicture(screen, true);
            picture.resize(screenRows * rowBytes);
            cells.insert(cells.end(), picture.begin(), picture.end());
        }
        result_.pack.cells = std::move(cells);
        readModule();
        return std::move(result_);
    }

  private:
    void problem(const std::string& file, int row, int column, const std::string& message) {
        result_.problems.push_back({file, row, column, message, false});
    }

    // A settings file as text: a UTF-8 byte-order mark dropped, UTF-16 refused by name.
    std::optional<std::vector<uint8_t>> readTextFile(const std::string& file) {
        auto bytes = readFile(file, textFileLimit);
        if (!bytes) return bytes;
        if (bytes->size() >= 2 && (((*bytes)[0] == 0xFF && (*bytes)[1] == 0xFE) ||
                                   ((*bytes)[0] == 0xFE && (*bytes)[1] == 0xFF))) {
            problem(file, 1, 1, "the file is UTF-16 text; save it as plain text (ASCII or UTF-8)");
            return std::nullopt;
        }
        if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB &&
            (*bytes)[2] == 0xBF) {
            bytes->erase(bytes->begin(), bytes->begin() + 3);
        }
        return bytes;
    }

    std::optional<std::vector<uint8_t>> readFile(const std::string& file, size_t limit) {
        InputReading reading = readFolderInput(folder_, file, limit);
        if (!reading.bytes) {
            problem(file, 1, 1,
                    "cannot read the file: " + reading.error +
                        (reading.missing ? "; the folder must hold it" : ""));
        }
        return std::move(reading.bytes);
    }

    void readSettings() {
        const std::string file = "issue.txt";
        auto bytes = readTextFile(file);
        if (!bytes) return;
        std::istringstream lines(std::string(bytes->begin(), bytes->end()));
        std::map<std::string, std::string> values;
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::string content = trim(line);
            if (content.empty() || content[0] == '#') continue;
            const size_t colon = content.find(':');
            if (colon == std::string::npos) {
                problem(file, number, 1, "expected \"key: value\"; the keys are " + keyList());
                continue;
            }
            const std::string key = trim(content.substr(0, colon));
            const std::string value = trim(content.substr(colon + 1));
            const size_t valueAt = line.find_first_not_of(" \t", line.find(':') + 1);
            const int valueColumn =
                static_cast<int>(valueAt == std::string::npos ? line.size() : valueAt) + 1;
            if (std::find(std::begin(issueKeys), std::end(issueKeys), key) == std::end(issueKeys)) {
                problem(file, number, 1, "unknown key '" + key + "'; the keys are " + keyList());
            } else if (values.count(key)) {
                problem(file, number, 1, "'" + key + "' is given twice; give each key once");
            } else {
                values[key] = value;
                checkValue(file, number, valueColumn, key, value);
            }
        }
        for (const char* key : issueKeys) {
            if (!values.count(key)) problem(file, 1, 1, std::string("missing key '") + key + "'");
        }
        result_.pack.name = values["name"];
        result_.pack.startup[0] = values["startup-line-1"];
        result_.pack.startup[1] = values["startup-line-2"];
        result_.pack.credits = values["credits"];
    }

    static std::string keyList() { return "name, startup-line-1, startup-line-2 and credits"; }

    void checkValue(const std::string& file, int line, int column, const std::string& key,
                    const std::string& value) {
        const bool startupLine = key.rfind("startup-line-", 0) == 0;
        const size_t limit = startupLine     ? packLineLimit
                             : key == "name" ? nameLimit
                                             : packTextLimit;
        if (key == "name" && value.empty()) problem(file, line, column, "the name is empty");
        if (value.size() > limit) {
            problem(file, line, column + static_cast<int>(limit),
                    "'" + key + "' is " + std::to_string(value.size()) + " characters; at most " +
                        std::to_string(limit) + " are allowed");
        }
        for (size_t i = 0; i < value.size(); ++i) {
            const auto byte = static_cast<uint8_t>(value[i]);
            if (byte < 0x20 || byte > 0x7E || (startupLine && byte == '$')) {
                problem(file, line, column + static_cast<int>(i),
                        std::string("'") + key + "' holds a character it cannot show; " +
                            (startupLine ? "a start-up line takes printable ASCII except '$'"
                                         : "printable ASCII only"));
                break;
            }
        }
    }

    void readTitles() {
        const std::string file = "titles.txt";
        auto bytes = readTextFile(file);
        if (!bytes) return;
        std::istringstream lines(std::string(bytes->begin(), bytes->end()));
        std::string line;
        int count = 0, number = 0;
        while (std::getline(lines, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (trim(line).empty() || line[0] == '#') continue;
            if (count < articleCount) {
                auto& title = result_.pack.titles[static_cast<size_t>(count)];
                title.fill(' ');
                std::memcpy(title.data(), line.data(), std::min<size_t>(line.size(), titleLength));
            }
            ++count;
            if (line.size() > titleLength) {
                problem(file, number, titleLength + 1,
                        "the title is " + std::to_string(line.size()) +
                            " characters; a title has at most 31");
            }
            for (size_t i = 0; i < line.size(); ++i) {
                const auto byte = static_cast<uint8_t>(line[i]);
                if (byte < 0x20 || byte > 0x7E) {
                    problem(file, number, static_cast<int>(i) + 1,
                            "a title is printable ASCII only");
                    break;
                }
            }
        }
        if (count != articleCount) {
            problem(file, std::max(number, 1), 1,
                    "found " + std::to_string(count) +
                        " titles; there must be exactly 13, one a line, in menu order");
        }
    }

    // The picture's cells, whole rows; the problems are recorded.
    std::vector<uint8_t> readPicture(const std::string& file, bool screen) {
        auto bytes = readFile(file, pictureFileLimit);
        if (!bytes) return std::vector<uint8_t>(screenRows * rowBytes, 0);
        const std::span<const uint8_t> source(*bytes);
        SauceSplit split = splitSauce(source);
        AnsPicture picture = ansc::parseAnsPicture(split.picture);
        if (picture.error) {
            auto [line, column] = sourcePosition(source, picture.error->offset);
            problem(
                file, line, column,
                picture.error->message + " " + picture.error->sequence + "; " + supportedSequences);
        }
        result_.sauceCredits.push_back(split.sauce ? sauceCredit(*split.sauce) : "");
        int rows = picture.rows;
        if (split.sauce && split.sauce->dataType == 1) {
            const int width = split.sauce->tInfo1;
            if (width > columns) {
                problem(file, 1, columns + 1,
                        "the SAUCE record gives a width of " + std::to_string(width) +
                            " columns; a row has at most 80");
            }
            rows = std::max(rows, static_cast<int>(split.sauce->tInfo2));
        }
        std::vector<uint8_t> cells = std::move(picture.cells);
        for (size_t i = cells.size(); i < static_cast<size_t>(rows) * rowBytes; i += 2) {
            cells.push_back(32);
            cells.push_back(7);
        }
        checkRows(file, screen, rows);
        checkBlink(file, cells);
        if (file == "screens/menu.ans") {
            requireBlank(cells, {14, 19, 18, 60}, file,
                         "the menu's box (rows 15-20, columns 19-61), where the menu writes,",
                         result_.problems);
        } else if (file == "screens/exit.ans") {
            requireBlank(cells, {19, 24, 0, 79}, file,
                         "rows 20-25 of the closing screen, where the shell's prompt returns,",
                         result_.problems);
        }
        warnLowContrast(cells, file, result_.problems);
        if (!screen && (rows < articleMinRows || rows > articleMaxRows)) {
            cells.resize(
                static_cast<size_t>(std::clamp(rows, articleMinRows, articleMaxRows)) * rowBytes,
                0);
        }
        return cells;
    }

    void checkRows(const std::string& file, bool screen, int rows) {
        if (screen && rows > screenRows) {
            problem(file, screenRows + 1, 1,
                    "the screen has " + std::to_string(rows) + " rows; a screen has 25");
        } else if (!screen && (rows < articleMinRows || rows > articleMaxRows)) {
            problem(file, std::max(rows, 1), 1,
                    "the article has " + std::to_string(rows) +
                        " rows; an article has 25 to 194 rows (the viewer's range)");
        }
    }

    void checkBlink(const std::string& file, const std::vector<uint8_t>& cells) {
        for (size_t at = 1; at < cells.size(); at += 2) {
            if (cells[at] & 0x80) {
                const int cell = static_cast<int>(at / 2);
                problem(file, cell / columns + 1, cell % columns + 1,
                        "attribute bit 7 (blink, ESC[5m) is set; this reader has no blinking "
                        "text, use colours 0-15 on backgrounds 0-7");
                return;  // the first one; blink usually runs on for a while
            }
        }
    }

    // music.mod, or the only .mod file; none at all is a silent issue.
    std::string findModule() {
        struct stat link {};
        if (::lstat((folder_ / moduleFile).c_str(), &link) == 0) return moduleFile;
        std::vector<std::string> mods, others;
        std::error_code failed;
        for (std::filesystem::directory_iterator it(folder_, failed), end; !failed && it != end;
             it.increment(failed)) {
            const std::string name = it->path().filename().string();
            const std::string extension = lowered(it->path().extension().string());
            if (extension == ".mod") mods.push_back(name);
            if (std::find(std::begin(otherModuleFormats), std::end(otherModuleFormats),
                          extension) != std::end(otherModuleFormats)) {
                others.push_back(name);
            }
        }
        std::sort(mods.begin(), mods.end());
        std::sort(others.begin(), others.end());
        if (mods.size() == 1) return mods[0];
        if (mods.size() > 1) {
            std::string list;
            for (const std::string& name : mods)
                list += (list.empty() ? "" : ", ") + shownText(name);
            problem(moduleFile, 1, 1,
                    "there is no music.mod and " + std::to_string(mods.size()) + " .mod files (" +
                        list + "): name the issue's music music.mod");
        } else if (!others.empty()) {
            problem(shownText(others[0]), 1, 1,
                    "the music must be a 4-channel ProTracker MOD (M.K.) named music.mod; "
                    "save this one as such, or remove it for a silent issue");
        }
        return {};
    }

    void readModule() {
        const std::string name = findModule();
        if (name.empty()) return;  // a silent issue
        auto bytes = readFile(name, moduleFileLimit());
        if (!bytes) return;
        const ModuleVerdict verdict =
            checkModule(*bytes, static_cast<uint32_t>(result_.pack.cells.size()));
        result_.moduleNeeds = verdict.needs;
        result_.moduleLeaves = verdict.leaves;
        if (!verdict.error.empty()) {
            problem(name, 1, 1, verdict.error);
            return;
        }
        for (const std::string& warning : verdict.warnings) {
            result_.problems.push_back({name, 1, 1, warning, true});
        }
        result_.moduleName = name;
        result_.pack.module = std::move(*bytes);
    }

    std::filesystem::path folder_;
    IssueFolder result_;
};

}  // namespace

bool IssueFolder::errors() const {
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem& p) { return !p.warning; });
}

std::string articleFile(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "articles/%02d.ans", index);
    return name;
}

IssueFolder readIssueFolder(const std::filesystem::path& folder) {
    return FolderReader(folder).run();
}

std::string describeProblem(const std::filesystem::path& folder, const Problem& problem) {
    return (folder / problem.file).string() + ":" + std::to_string(problem.row) + ":" +
           std::to_string(problem.column) + ": " + (problem.warning ? "warning: " : "") +
           problem.message;
}

}  // namespace arblex::kit
