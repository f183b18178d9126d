/*
 * Reads a folder of text files, art pictures and an optional module into one pack in memory, and
 * gathers a list of problems on the way instead of stopping at the first. readIssueFolder makes a
 * FolderReader and runs it once; its steps share result_, adding to the pack and to the problem
 * list. Settings and titles come first, then the pictures, whose cells are joined into one block,
 * then the module, whose check needs the size of that block, and last the art descriptions. A step
 * that fails records its problem and the later steps still run, so a caller has to ask errors()
 * before it relies on the pack.
 */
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

#include "art/art_formats.h"
#include "command/command_line.h"
#include "kit_input.h"
#include "module_check.h"
#include "picture_checks.h"

namespace arblex::kit {
namespace {

using art::ArtNote;
using art::ArtPicture;

constexpr int columns = 80;
// A cell is two bytes, the character and then its colour attribute, so 80 columns make 160 bytes.
constexpr int rowBytes = 160;
constexpr int screenRows = 25;
// The messages in readPicture and checkRows spell these limits out as 22 and 400 rows, so a
// changed limit needs its message changed too.
constexpr int articleMinRows = packArticleMinBytes / rowBytes;
constexpr int articleMaxRows = packArticleMaxBytes / rowBytes;
constexpr size_t nameLimit = 64;
// Missing keys are reported in this order. keyList() repeats the names as text and readSettings
// copies each value into the pack by name, so a new key has to be added in all three places.
const char* const issueKeys[] = {"name", "startup-line-1", "startup-line-2", "credits"};

// The largest files taken: a text file of settings, and a picture with all
// its colour sequences (a 400-row article, every cell coloured, is under 1 MB).
constexpr size_t textFileLimit = 64 * 1024;
constexpr size_t pictureFileLimit = 4 * 1024 * 1024;
// Compared with an extension that lowered() has been through, so entries must be lower case and
// keep their dot.
const char* const otherModuleFormats[] = {".xm",  ".s3m", ".it",  ".mtm", ".669", ".med", ".okt",
                                          ".stm", ".far", ".ult", ".wav", ".mp3", ".ogg"};

std::string lowered(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a signed
    // char gives for bytes from 0x80 up.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips the carriage return as well, so files with DOS line ends read the same as others. Text
// that is blank throughout gives an empty string.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Joins whichever of the three fields are filled. Title "T", author "A" and group "G" give "T, by
// A of G"; without the author it is "T, G"; without the title "by A of G"; the group alone is just
// "G".
std::string sauceCredit(const art::SauceRecord& sauce) {
    std::string credit = trim(sauce.title);
    const std::string author = trim(sauce.author), group = trim(sauce.group);
    if (!author.empty()) credit += (credit.empty() ? "by " : ", by ") + author;
    if (!group.empty()) credit += (credit.empty() ? "" : author.empty() ? ", " : " of ") + group;
    return credit;
}

// Good for a single run(): the result is moved out at the end, which leaves the reader's own copy
// spent.
class FolderReader {
  public:
    explicit FolderReader(const std::filesystem::path& folder) : folder_(folder) {}

    IssueFolder run() {
        readSettings();
        readTitles();
        std::vector<uint8_t> cells;
        for (int i = 0; i < articleCount; ++i) {
            // Articles go into the block in index order, with their byte sizes kept apart. The
            // sizes are the only record of where one article ends and the next begins, so the two
            // must stay in step.
            std::vector<uint8_t> article = readPicture(pieceFile(articleStem(i)), false);
            result_.pack.sizes[static_cast<size_t>(i)] = static_cast<uint16_t>(article.size());
            cells.insert(cells.end(), article.begin(), article.end());
        }
        for (const char* screen : {"screens/menu", "screens/exit"}) {
            std::vector<uint8_t> picture = readPicture(pieceFile(screen), true);
            // A screen has no size entry, so it must fill exactly 25 * 160 = 4000 bytes. A shorter
            // one is filled up with zero bytes; a longer one, already reported by checkRows, loses
            // its extra rows.
            picture.resize(screenRows * rowBytes);
            cells.insert(cells.end(), picture.begin(), picture.end());
        }
        // Looks at the articles and both screens together, so the setting holds for the whole
        // issue and not for one picture. It has to come before the cells are moved away on the
        // next line.
        result_.pack.ice = art::cellsUseIce(cells);
        result_.pack.cells = std::move(cells);
        // Must follow the assignment of pack.cells: checkModule is given the size of the cells to
        // judge the module against.
        readModule();
        readArtDescriptions();
        return std::move(result_);
    }

  private:
    // Records an error, which makes errors() true; warning() is the counterpart that does not.
    // Rows and columns start at 1, and a problem with a file as a whole is put at 1, 1.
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
            // Left in place, the three bytes would stick to the first key of issue.txt and make it
            // an unknown one. Columns in later messages therefore count from after the mark.
            bytes->erase(bytes->begin(), bytes->begin() + 3);
        }
        return bytes;
    }

    // Reports a failure itself, so a caller that gets no bytes only has to return or put something
    // in their place, without a second message.
    std::optional<std::vector<uint8_t>> readFile(const std::string& file, size_t limit) {
        InputReading reading = readFolderInput(folder_, file, limit);
        if (!reading.bytes) {
            problem(file, 1, 1,
                    "cannot read the file: " + reading.error +
                        (reading.missing ? "; the folder must hold it" : ""));
        }
        return std::move(reading.bytes);
    }

    // alt.txt is optional: one line a screen, cleaned of control bytes and
    // cut to a line's worth; lines past the last screen are pointed out.
    void readArtDescriptions() {
        constexpr size_t lineLimit = 200;
        constexpr int screens = articleCount + 2;
        struct stat link {};
        // lstat looks at the name and not at what a link points to. An absent file is passed over
        // in silence, but a link whose target is gone goes on to readTextFile, which tries to read
        // it.
        if (::lstat((folder_ / artDescriptionFile).c_str(), &link) != 0) return;
        auto bytes = readTextFile(artDescriptionFile);
        if (!bytes) return;
        std::istringstream lines(std::string(bytes->begin(), bytes->end()));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            // One warning covers all the surplus lines, since reading stops here.
            if (number > screens) {
                result_.problems.push_back({artDescriptionFile, number, 1,
                                            "more lines than the 15 screens (13 articles, the "
                                            "menu and the closing screen); the rest is unused",
                                            true});
                break;
            }
            std::string clean;
            for (char c : trim(line))
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
            if (clean.size() > lineLimit) clean.resize(lineLimit);
            // A blank line is stored as an empty string and not skipped; otherwise each later
            // description would move up to the wrong screen.
            result_.artDescriptions.push_back(clean);
        }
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
            // Tested on the trimmed text, so an indented # also starts a comment here, unlike in
            // titles.txt.
            if (content.empty() || content[0] == '#') continue;
            // Only the first colon separates, so a value may hold colons of its own.
            const size_t colon = content.find(':');
            if (colon == std::string::npos) {
                problem(file, number, 1, "expected \"key: value\"; the keys are " + keyList());
                continue;
            }
            const std::string key = trim(content.substr(0, colon));
            const std::string value = trim(content.substr(colon + 1));
            // Finds the value in the untrimmed line so that the column matches what an editor
            // shows. In "name:  Ab" the colon is at index 4 and the value at index 7, which gives
            // column 8. With nothing after the colon, the column is one past the line's end.
            const size_t valueAt = line.find_first_not_of(" \t", line.find(':') + 1);
            const int valueColumn =
                static_cast<int>(valueAt == std::string::npos ? line.size() : valueAt) + 1;
            if (std::find(std::begin(issueKeys), std::end(issueKeys), key) == std::end(issueKeys)) {
                problem(file, number, 1, "unknown key '" + key + "'; the keys are " + keyList());
            } else if (values.count(key)) {
                problem(file, number, 1, "'" + key + "' is given twice; give each key once");
            } else {
                // The first value given for a key is the one kept. It is stored even if checkValue
                // then finds fault with it, so the key is not reported as missing as well.
                values[key] = value;
                checkValue(file, number, valueColumn, key, value);
            }
        }
        for (const char* key : issueKeys) {
            if (!values.count(key)) problem(file, 1, 1, std::string("missing key '") + key + "'");
        }
        // operator[] gives an empty string for a missing key, so the pack's field is simply empty
        // beside the error recorded above.
        result_.pack.name = values["name"];
        result_.pack.startup[0] = values["startup-line-1"];
        result_.pack.startup[1] = values["startup-line-2"];
        result_.pack.credits = values["credits"];
    }

    static std::string keyList() { return "name, startup-line-1, startup-line-2 and credits"; }

    // Checks the length and the characters independently, so one value can bring both complaints.
    // `column` is where the value starts in its line.
    void checkValue(const std::string& file, int line, int column, const std::string& key,
                    const std::string& value) {
        const bool startupLine = key.rfind("startup-line-", 0) == 0;
        const size_t limit = startupLine     ? packLineLimit
                             : key == "name" ? nameLimit
                                             : packTextLimit;
        if (key == "name" && value.empty()) problem(file, line, column, "the name is empty");
        if (value.size() > limit) {
            // Points at the first character too many. A name that starts in column 7 and exceeds
            // its 64 characters is reported at column 71.
            problem(file, line, column + static_cast<int>(limit),
                    "'" + key + "' is " + std::to_string(value.size()) + " characters; at most " +
                        std::to_string(limit) + " are allowed");
        }
        for (size_t i = 0; i < value.size(); ++i) {
            const auto byte = static_cast<uint8_t>(value[i]);
            // A letter outside ASCII is refused here although the file may be UTF-8: each byte of
            // its encoding is above 0x7E. The cast to uint8_t keeps those bytes from comparing as
            // negative numbers.
            if (byte < 0x20 || byte > 0x7E || (startupLine && byte == '$')) {
                problem(file, line, column + static_cast<int>(i),
                        std::string("'") + key + "' holds a character it cannot show; " +
                            (startupLine ? "a start-up line takes printable ASCII except '$'"
                                         : "printable ASCII only"));
                // One report is enough; a single UTF-8 letter would otherwise bring two to four.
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
            // Only the line end is removed, not other blanks: leading spaces belong to the title
            // and shift its text in the menu.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A # is a comment only in the first column, so a title can start with one after a
            // space. Blank lines are not counted, which means a title cannot be left empty to hold
            // a place.
            if (trim(line).empty() || line[0] == '#') continue;
            // Titles past the last article are still counted and checked, but not stored, as the
            // array has no slot for them. The count is judged after the loop.
            if (count < articleCount) {
                auto& title = result_.pack.titles[static_cast<size_t>(count)];
                // The field has a fixed width and no terminator, so the rest of it must be spaces.
                // "Intro" becomes its five letters and 26 spaces in a field of 31; a longer title
                // is cut and reported below.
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
            // An empty file leaves `number` at 0, which is not a valid row, hence the lower bound
            // of 1.
            problem(file, std::max(number, 1), 1,
                    "found " + std::to_string(count) +
                        " titles; there must be exactly 13, one a line, in menu order");
        }
    }

    // The one file of `stem` (e.g. "articles/00") in a format of the table; the
    // template's name when there is none, so that the problem names it.
    std::string pieceFile(const std::string& stem) {
        std::vector<std::string> found;
        for (const art::ArtFormat& format : art::artFormats()) {
            std::string upper(format.extension);  // as DOS named them
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Extensions are tried all lower case and all upper case, such as "articles/00.ans"
            // and "articles/00.ANS"; a mix such as ".Ans" is not found.
            for (const std::string& extension : {std::string(format.extension), upper}) {
                // With an error_code, exists() does not throw; a name that cannot be looked up
                // counts as absent.
                std::error_code failed;
                if (std::filesystem::exists(folder_ / (stem + extension), failed)) {
                    found.push_back(stem + extension);
                }
            }
        }
        // The first match in the order of the format table is still returned, so the picture gets
        // its other checks in the same run. With three or more matches the message names only the
        // first two.
        if (found.size() > 1) {
            problem(found[1], 1, 1,
                    "two pieces for one place (" + found[0] + " and " + found[1] + "); keep one");
        }
        return found.empty() ? stem + ".ans" : found[0];
    }

    // A decoder's note of kind error becomes an error here, and notes of the other kinds become
    // warnings.
    void noteProblems(const std::string& file, const ArtPicture& picture) {
        for (const ArtNote& note : picture.notes) {
            result_.problems.push_back(
                {file, note.line, note.column, note.message, note.kind != ArtNote::Kind::error});
        }
    }

    void warning(const std::string& file, int row, int column, const std::string& message) {
        result_.problems.push_back({file, row, column, message, true});
    }

    // The picture's cells, whole rows; the problems are recorded.
    std::vector<uint8_t> readPicture(const std::string& file, bool screen) {
        auto bytes = readFile(file, pictureFileLimit);
        // Blank rows stand in for a file that could not be read, so the block keeps an entry for
        // it and the rest of the folder can still be checked.
        if (!bytes) return std::vector<uint8_t>(screenRows * rowBytes, 0);
        // The pointer is used without a check, so `file` must have an extension that the format
        // table knows, as the names from pieceFile do.
        const art::ArtFormat* format = art::artFormatOf(file);
        ArtPicture picture = format->read(*bytes);
        noteProblems(file, picture);
        result_.sauceCredits.push_back(picture.sauce ? sauceCredit(*picture.sauce) : "");
        int rows = picture.rows;
        // For character data the SAUCE record holds a line count, which can tell of blank rows at
        // the bottom that the decoder did not see. Only a larger count matters: 30 decoded rows
        // and a record of 40 give 40, and 30 rows and a record of 25 stay 30. The limit keeps a
        // wild count from asking for endless padding.
        if (picture.sauce && picture.sauce->dataType == art::sauceCharacterData) {
            rows = std::max(
                rows, std::min(static_cast<int>(picture.sauce->tInfo2), art::pictureRowLimit));
        }
        std::vector<uint8_t> cells = std::move(picture.cells);
        if (!screen && rows < articleMinRows) {
            // The message needs a row of at least 1 even for a picture with no rows at all.
            warning(file, std::max(rows, 1), 1,
                    "the article has " + std::to_string(rows) +
                        " rows; it is padded with blank rows to 22, the viewer's window");
            rows = articleMinRows;
        }
        // Adds spaces in light grey on black from the end of the decoded cells to the end of the
        // last row. A 20-row article has 3200 bytes and grows to 22 * 160 = 3520, which takes 160
        // more cells.
        for (size_t i = cells.size(); i < static_cast<size_t>(rows) * rowBytes; i += 2) {
            cells.push_back(32);
            cells.push_back(7);
        }
        checkRows(file, screen, rows);
        if (file.rfind("screens/menu.", 0) == 0) {
            // The rectangle is top, bottom, left, right, counted from 0 with both ends included,
            // while the message counts from 1: row 14 here is row 15 there. A moved box needs both
            // changed.
            requireBlank(cells, {14, 19, 18, 60}, file,
                         "the menu's box (rows 15-20, columns 19-61), where the menu writes,",
                         result_.problems);
        } else if (file.rfind("screens/exit.", 0) == 0) {
            requireBlank(cells, {19, 24, 0, 79}, file,
                         "rows 20-25 of the closing screen, where the shell's prompt returns,",
                         result_.problems);
        }
        warnLowContrast(cells, file, result_.problems);
        // Keeps the size within the 16 bits that run() stores it in. 400 rows are 64,000 bytes,
        // but 410 would be 65,600 and wrap round to 64. Screens are cut in run() instead.
        if (!screen && rows > articleMaxRows) cells.resize(articleMaxRows * rowBytes);
        return cells;
    }

    // Only too many rows is an error; a short article has been padded by now, and a short screen
    // is filled up by run(). The row reported is the first one too many, 26 for a screen and 401
    // for an article.
    void checkRows(const std::string& file, bool screen, int rows) {
        if (screen && rows > screenRows) {
            problem(file, screenRows + 1, 1,
                    "the screen has " + std::to_string(rows) + " rows; a screen has 25");
        } else if (!screen && rows > articleMaxRows) {
            problem(file, articleMaxRows + 1, 1,
                    "the article has " + std::to_string(rows) +
                        " rows; an article has at most 400 (one 64,000-byte storage block)");
        }
    }

    // music.mod, or the only .mod file; none at all is a silent issue.
    std::string findModule() {
        struct stat link {};
        // This name wins however many other modules lie beside it. As with alt.txt, lstat counts a
        // broken link as present, so readModule tries to read it instead of taking the issue for a
        // silent one.
        if (::lstat((folder_ / moduleFile).c_str(), &link) == 0) return moduleFile;
        std::vector<std::string> mods, others;
        std::error_code failed;
        // The error_code forms end the loop instead of throwing when the folder cannot be listed;
        // what was found until then decides.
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
        // A directory is listed in no particular order, so sorting keeps the messages the same
        // from run to run.
        std::sort(mods.begin(), mods.end());
        std::sort(others.begin(), others.end());
        if (mods.size() == 1) return mods[0];
        if (mods.size() > 1) {
            std::string list;
            for (const std::string& name : mods)
                list += (list.empty() ? "" : ", ") + shownArgument(name);
            problem(moduleFile, 1, 1,
                    "there is no music.mod and " + std::to_string(mods.size()) + " .mod files (" +
                        list + "): name the issue's music music.mod");
        } else if (!others.empty()) {
            problem(shownArgument(others[0]), 1, 1,
                    "the music must be a 4-channel ProTracker MOD (M.K.) named music.mod; "
                    "save this one as such, or remove it for a silent issue");
        }
        // An empty name stands both for a silent issue and for a choice that failed; only the
        // recorded problem tells them apart.
        return {};
    }

    void readModule() {
        const std::string name = findModule();
        if (name.empty()) return;  // a silent issue
        auto bytes = readFile(name, moduleFileLimit());
        if (!bytes) return;
        const ModuleVerdict verdict =
            checkModule(*bytes, static_cast<uint32_t>(result_.pack.cells.size()));
        // Kept even when the module is refused below, so that a caller can still show how much
        // memory it needs and how much there is.
        result_.moduleNeeds = verdict.needs;
        result_.moduleLeaves = verdict.leaves;
        if (!verdict.error.empty()) {
            problem(name, 1, 1, verdict.error);
            return;
        }
        for (const std::string& warning : verdict.warnings) {
            result_.problems.push_back({name, 1, 1, warning, true});
        }
        // Set only for an accepted module, together with its bytes, so a name here means that the
        // pack has music.
        result_.moduleName = name;
        result_.pack.module = std::move(*bytes);
    }

    std::filesystem::path folder_;
    IssueFolder result_;
};

}  // namespace

// Warnings alone leave this false, and so does an empty list.
bool IssueFolder::errors() const {
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem& p) { return !p.warning; });
}

std::string articleStem(int index) {
    char name[32];
    // Two digits with a leading zero, so index 7 gives "articles/07" and 12 gives "articles/12".
    std::snprintf(name, sizeof name, "articles/%02d", index);
    return name;
}

std::string articleFile(int index) {
    return articleStem(index) + ".ans";
}

// Returns a result whatever went wrong, with the pack filled as far as the reading got.
IssueFolder readIssueFolder(const std::filesystem::path& folder) {
    return FolderReader(folder).run();
}

std::string describeProblem(const std::filesystem::path& folder, const Problem& problem) {
    return (folder / problem.file).string() + ":" + std::to_string(problem.row) + ":" +
           std::to_string(problem.column) + ": " + (problem.warning ? "warning: " : "") +
           problem.message;
}

}  // namespace arblex::kit
