// Large IMEI lists in the wizard, timed on shown windows: the editor's Import and OK, Next
// into Step 5 and un-ticking "Enable Phone Manufacturer Caps", and Finish with and without
// "View Certificate Request File", for 10,000, 100,000 and 1,000,000 IMEIs, on the X server
// of DISPLAY (Xvfb, started by run-benchmarks.sh) and offscreen. Each measurement is one
// process of wizard_large_lists; the lists' table shows the time from the click to the last
// drawing beyond the mandated pauses, the pauses, and the process's peak memory at the end of
// the step and at its start; the Finish table the time from the click to the "Success!" box,
// over --finish-runs processes for each cell, the first of them counted with the others.
// `sort -u` of the same import file is printed as what the machine does with such a file.
// The copy table (--work copy, not by default) times Ctrl+A and Ctrl+C in the result area
// after Finish with the view ticked, each until `xclip -o` has read the whole text.
//
//   large_lists [--sizes 10000,100000,1000000] [--platforms xvfb,offscreen]
//               [--skip-after SECONDS] [--timeout SECONDS] [--work lists,finish,copy]
//               [--finish-runs N]
//
// A size is not run when the smaller one of the same work took more than --skip-after
// seconds (20 by default): growing at least linearly, it would take ten times as long.
// A process is stopped after --timeout seconds (180 by default).
#include "ProcessRun.h"
#include "TemplateFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kAcsPassPhrase = "Bench-Acs-Phrase-7";

struct Options {
    std::vector<int> sizes{10000, 100000, 1000000};
    std::vector<std::string> platforms{"xvfb", "offscreen"};
    double skipAfter = 20;
    double timeout = 180;
    std::vector<std::string> work{"lists", "finish"};
    int finishRuns = 3;
};

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    return parts;
}

bool ParseOptions(int argc, char** argv, Options& options)
try {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--sizes") {
            options.sizes.clear();
            for (const std::string& size : SplitCommas(value))
                options.sizes.push_back(std::stoi(size));
        } else if (name == "--platforms") {
            options.platforms = SplitCommas(value);
        } else if (name == "--skip-after") {
            options.skipAfter = std::stod(value);
        } else if (name == "--timeout") {
            options.timeout = std::stod(value);
        } else if (name == "--work") {
            options.work = SplitCommas(value);
            const auto known = [](const std::string& work) {
                return work == "lists" || work == "finish" || work == "copy";
            };
            if (options.work.empty() ||
                !std::all_of(options.work.begin(), options.work.end(), known))
                return false;
        } else if (name == "--finish-runs") {
            options.finishRuns = std::stoi(value);
        } else {
            return false;
        }
    }
    // Smaller sizes first: a size is left out when a smaller one took too long.
    std::sort(options.sizes.begin(), options.sizes.end());
    return argc % 2 == 1 && !options.sizes.empty() && options.finishRuns > 0;
} catch (const std::exception&) {
    return false; // a number that does not read as one
}

// `count` distinct IMEIs of 15 digits starting with `prefix`.
std::vector<std::string> Imeis(const char* prefix, int count)
{
    std::vector<std::string> imeis;
    imeis.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%013d", prefix, i * 7 + 3);
        imeis.emplace_back(text);
    }
    return imeis;
}

// The import file: new IMEIs in random order, one a line, CR LF.
bool WriteImportFile(const fs::path& path, int count)
{
    std::vector<std::string> imeis = Imeis("86", count);
    std::mt19937 random(12345);
    std::shuffle(imeis.begin(), imeis.end(), random);
    std::string text;
    text.reserve(imeis.size() * 17);
    for (const std::string& imei : imeis)
        text += imei + "\r\n";
    return bench::WriteBytes(path, text);
}

// "SSLStoreDefault.txt" holding `count` IMEIs, in the ascending order in which the editor
// leaves them.
bool WriteTemplate(const fs::path& folder, int count)
{
    std::string list;
    for (const std::string& imei : Imeis("35", count))
        list += (list.empty() ? "" : ",") + imei;
    return bench::WriteTemplate(folder, list);
}

// What one measurement printed, or why there is none.
struct Cell {
    enum class State { Absent, Measured, Failed, TimedOut, NotRun } state = State::Absent;
    double seconds = 0; // click to last drawing
    double box = 0;     // click to the "Success!" box, for Finish
    double paused = 0;
    long peakKb = 0;
    long startKb = 0;
    std::string note;
};

// A table row: a step that the child prints, and its label.
struct Row {
    const char* step;
    const char* label;
};

// One process of wizard_large_lists: its scenario, the list Step 4 starts with (none or
// N IMEIs), and the rows it prints.
struct Scenario {
    const char* name;
    bool fullList;
    std::vector<Row> rows;
};

const Scenario kScenarios[] = {
    {"import", false, {{"import", "Import into an empty list"}, {"ok", "  then OK (N IMEIs)"}}},
    {"import", true, {{"import", "Import into a list of N"}, {"ok", "  then OK (2N IMEIs)"}}},
    {"step5", true, {{"step5", "Next from Step 4 into Step 5"}}},
    {"uncheck", true, {{"uncheck", "Un-ticking manufacturer caps"}}},
};

// Finish on Step 5 after Next from Step 4 with N IMEIs; the child checks what the result area
// shows.
const std::vector<Scenario> kFinishScenarios = {
    {"finish-view", true, {{"finish", "Finish, view ticked"}}},
    {"finish", true, {{"finish", "Finish, view not ticked"}}},
};

// Ctrl+A and then Ctrl+C in the result area, each read whole by xclip, after Finish with the
// view ticked (the printed request) and on entering Step 5 (the summary); the child checks
// that the bytes read are the text shown.
const std::vector<Scenario> kCopyScenarios = {
    {"finish-copy",
     true,
     {{"selectall", "Ctrl+A, read as PRIMARY"}, {"copy", "Ctrl+C, read as CLIPBOARD"}}},
    {"step5-copy",
     true,
     {{"selectall", "Summary: Ctrl+A, as PRIMARY"}, {"copy", "Summary: Ctrl+C, as CLIPBOARD"}}},
};

constexpr const char* kFinishTitle =
    "\nFinish on Step 5 on shown windows, %d processes a cell (the first one cold, counted with "
    "the others):\nseconds from the click on Finish to the end of the first drawing of the "
    "\"Success!\" box, first run, median\nand slowest; the median to the last drawing after "
    "the box was closed; peak memory (MB)\n";
constexpr const char* kCopyTitle =
    "\nSelect all and copy in the result area (the printed request after Finish with the view "
    "ticked, the summary\nof Step 5), %d processes a cell (the first one cold, counted with the "
    "others): seconds from the key\nto the end of `xclip -o` (a process of its own, started when "
    "the key's handler returned) that read the\nwhole text, first run, median and slowest; the "
    "median to the last drawing; peak memory (MB)\n";

struct Context {
    Options options;
    fs::path root;
    std::string child;
    fs::path acsCert;
    fs::path acsKey;
};

std::string Detail(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(name + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 1;
    return line.substr(start, line.find(' ', start) - start);
}

// What the step's line must say when its work was done, e.g. the list's size.
std::string Expected(const std::string& step, bool fullList, int size)
{
    if (step == "import" || step == "ok")
        return "items=" + std::to_string(fullList ? 2 * size : size);
    if (step == "step5")
        return "step=5";
    if (step == "finish")
        return "step=6";
    if (step == "selectall" || step == "copy")
        return "same=1";
    return "ticked=0";
}

// Finish's time to the box, and whether the result area shows the request when asked to.
void CheckFinish(const std::string& line, const Scenario& scenario, Cell& cell)
{
    cell.box = std::atof(Detail(line, "box").c_str());
    const std::string wanted = std::string(scenario.name) == "finish-view" ? "1" : "0";
    if (Detail(line, "request") != wanted && cell.state == Cell::State::Measured) {
        cell.state = Cell::State::Failed;
        cell.note = "the result area " + std::string(wanted == "1" ? "does not show" : "shows") +
                    " the request";
    }
}

// The child's lines: one cell for each step it printed, keyed by step name, and "" for
// the process itself when it failed or was stopped.
std::map<std::string, Cell> ParseOutput(const bench::ProcessResult& result,
                                        const Scenario& scenario, int size)
{
    std::map<std::string, Cell> cells;
    Cell& process = cells[""];
    long startKb = 0;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "ready") {
            words >> startKb;
        } else if (kind == "step") {
            std::string name;
            Cell cell;
            double returned = 0;
            words >> name >> cell.seconds >> cell.paused >> returned >> cell.peakKb;
            cell.startKb = startKb;
            cell.state = Cell::State::Measured;
            const std::string expected = Expected(name, scenario.fullList, size);
            const std::string key = expected.substr(0, expected.find('='));
            if (key + "=" + Detail(line, key) != expected) {
                cell.state = Cell::State::Failed;
                cell.note = "wrong result: " + key + "=" + Detail(line, key);
            }
            if (name == "finish")
                CheckFinish(line, scenario, cell);
            if (name == "selectall" || name == "copy")
                cell.box = std::atof(Detail(line, "read").c_str());
            cells[name] = cell;
        } else if (kind == "error") {
            process.note = line.substr(6);
        }
    }
    if (result.timedOut) {
        process.state = Cell::State::TimedOut;
        process.seconds = result.seconds;
    } else if (result.exitCode != 0) {
        process.state = Cell::State::Failed;
        if (process.note.empty())
            process.note = "exit code " + std::to_string(result.exitCode);
    }
    return cells;
}

std::map<std::string, Cell> RunChild(const Context& context, const Scenario& scenario, int size,
                                     const std::string& platform)
{
    const fs::path sizeFolder = context.root / std::to_string(size);
    const fs::path folder = bench::FreshFolder(context.root, "run");
    fs::copy_file(sizeFolder / (scenario.fullList ? "full" : "empty") / "SSLStoreDefault.txt",
                  folder / "SSLStoreDefault.txt");
    bench::ProcessSpec command;
    command.argv = {context.child,           scenario.name,  context.acsCert.string(),
                    context.acsKey.string(), kAcsPassPhrase, (sizeFolder / "import.txt").string()};
    command.folder = folder.string();
    command.setEnv = {"XDG_RUNTIME_DIR=" + (context.root / "runtime").string(),
                      "XDG_CACHE_HOME=" + (folder / "cache").string()};
    if (platform == "offscreen")
        command.setEnv.emplace_back("QT_QPA_PLATFORM=offscreen");
    else
        command.unsetEnv = {"QT_QPA_PLATFORM"};
    command.stderrPath = (folder / "stderr.txt").string();
    command.captureOutput = true;
    command.timeoutSeconds = context.options.timeout;
    std::map<std::string, Cell> cells = ParseOutput(bench::RunProcess(command), scenario, size);
    Cell& process = cells[""];
    if (process.state == Cell::State::Failed && process.note.rfind("exit code", 0) == 0) {
        const std::string errors = bench::ReadBytes(folder / "stderr.txt");
        process.note += ": " + errors.substr(errors.size() > 300 ? errors.size() - 300 : 0);
    }
    return cells;
}

using Key = std::tuple<std::size_t, std::size_t, int, std::string>; // scenario, row, size, platform

// Each scenario for each platform, smaller sizes first; a size is left out once a smaller
// one took too long.
std::map<Key, Cell> MeasureAll(const Context& context)
{
    std::map<Key, Cell> cells;
    for (std::size_t index = 0; index < std::size(kScenarios); ++index) {
        const Scenario& scenario = kScenarios[index];
        for (const std::string& platform : context.options.platforms) {
            std::string tooLong;
            for (const int size : context.options.sizes) {
                std::map<std::string, Cell> printed;
                if (tooLong.empty()) {
                    std::fprintf(stderr, "  %s, %d IMEIs, %s...\n", scenario.rows[0].label, size,
                                 platform.c_str());
                    printed = RunChild(context, scenario, size, platform);
                }
                for (std::size_t row = 0; row < scenario.rows.size(); ++row) {
                    Cell cell;
                    if (!tooLong.empty()) {
                        cell.state = Cell::State::NotRun;
                        cell.note = tooLong;
                    } else if (printed.count(scenario.rows[row].step) != 0) {
                        cell = printed[scenario.rows[row].step];
                    } else {
                        cell = printed[""];
                        if (cell.state == Cell::State::Absent) {
                            cell.state = Cell::State::Failed;
                            cell.note = "no result printed";
                        }
                    }
                    cells[{index, row, size, platform}] = cell;
                }
                for (std::size_t row = 0; row < scenario.rows.size() && tooLong.empty(); ++row) {
                    const Cell& cell = cells[{index, row, size, platform}];
                    if (cell.state == Cell::State::TimedOut)
                        tooLong = std::to_string(size) + " IMEIs were stopped after " +
                                  std::to_string(static_cast<int>(cell.seconds)) + " s";
                    else if (cell.state == Cell::State::Measured &&
                             cell.seconds - cell.paused > context.options.skipAfter)
                        tooLong = std::to_string(size) + " IMEIs took more than " +
                                  std::to_string(static_cast<int>(context.options.skipAfter)) +
                                  " s";
                }
            }
        }
    }
    return cells;
}

std::string FormatCell(const Cell& cell)
{
    char text[64];
    switch (cell.state) {
    case Cell::State::Measured:
        std::snprintf(text, sizeof text, "%8.3f s %6.3f s %5ld %5ld", cell.seconds - cell.paused,
                      cell.paused, cell.peakKb / 1024, cell.startKb / 1024);
        return text;
    case Cell::State::TimedOut:
        std::snprintf(text, sizeof text, "  stopped after %.0f s", cell.seconds);
        return text;
    case Cell::State::Failed:
        return "  FAILED (see the notes)";
    case Cell::State::NotRun:
        return "  not run (see the notes)";
    case Cell::State::Absent:
        break;
    }
    return "  -";
}

Cell SortReference(const Context& context, int size)
{
    bench::ProcessSpec command;
    command.argv = {bench::FindProgram("sort"), "-u",
                    (context.root / std::to_string(size) / "import.txt").string(), "-o",
                    "/dev/null"};
    command.setEnv = {"LC_ALL=C"};
    const bench::ProcessResult result = bench::RunProcess(command);
    Cell cell;
    cell.state = result.exitCode == 0 ? Cell::State::Measured : Cell::State::Failed;
    cell.seconds = result.seconds;
    cell.peakKb = bench::PeakKb(command);
    return cell;
}

void PrintTable(const Context& context, const std::map<Key, Cell>& cells)
{
    const std::vector<std::string>& platforms = context.options.platforms;
    std::printf("\nLarge IMEI lists on shown windows, one process each: time from the click to "
                "the last drawing beyond the\nmandated pauses; the pauses within it; peak memory "
                "(MB) at the end of the step and at its start\n");
    std::printf("%-30s %9s", "work", "IMEIs (N)");
    for (const std::string& platform : platforms)
        std::printf(" | %-31s", platform == "xvfb" ? "Xvfb + openbox" : platform.c_str());
    std::printf("\n%-30s %9s", "", "");
    for (std::size_t i = 0; i < platforms.size(); ++i)
        std::printf(" | %10s %8s %5s %5s", "time", "pause", "peak", "start");
    std::printf("\n");
    std::vector<std::string> notes;
    for (std::size_t index = 0; index < std::size(kScenarios); ++index) {
        const Scenario& scenario = kScenarios[index];
        for (std::size_t row = 0; row < scenario.rows.size(); ++row) {
            for (const int size : context.options.sizes) {
                std::printf("%-30s %9d", scenario.rows[row].label, size);
                for (const std::string& platform : platforms) {
                    const auto found = cells.find({index, row, size, platform});
                    const Cell cell = found != cells.end() ? found->second : Cell{};
                    std::printf(" | %-31s", FormatCell(cell).c_str());
                    if (!cell.note.empty())
                        notes.push_back(std::string(scenario.rows[row].label) + ", " +
                                        std::to_string(size) + " IMEIs, " + platform + ": " +
                                        (cell.state == Cell::State::NotRun ? "not run, " : "") +
                                        cell.note);
                }
                std::printf("\n");
            }
        }
    }
    for (const int size : context.options.sizes) {
        const Cell cell = SortReference(context, size);
        std::printf("%-30s %9d | %8.3f s %8s %5ld   (one process, no window)\n",
                    "sort -u of the import file", size, cell.seconds, "", cell.peakKb / 1024);
    }
    for (const std::string& note : notes)
        std::printf("note: %s\n", note.c_str());
}

// The runs of one cell: every process measured, the first (cold) one among them.
struct RunsCell {
    std::vector<Cell> runs;
    std::string note; // why the cell is incomplete
};

using RunsKey = std::tuple<std::size_t, std::size_t, int, std::string>; // scenario, row, size,
                                                                        // platform

// One process of a scenario: the cell of each of its rows, or the reason there is none.
std::vector<Cell> RunRows(const Context& context, const Scenario& scenario, int size,
                          const std::string& platform)
{
    std::map<std::string, Cell> printed = RunChild(context, scenario, size, platform);
    std::vector<Cell> rows;
    for (const Row& row : scenario.rows) {
        Cell cell = printed.count(row.step) != 0 ? printed[row.step] : printed[""];
        if (cell.state == Cell::State::Absent) {
            cell.state = Cell::State::Failed;
            cell.note = "no result printed";
        }
        rows.push_back(cell);
    }
    return rows;
}

// Why a run failed, for the note of its cell.
std::string FailedRun(int run, const Cell& result)
{
    return "run " + std::to_string(run + 1) + " " +
           (result.state == Cell::State::TimedOut
                ? "stopped after " + std::to_string(static_cast<int>(result.seconds)) + " s"
                : "failed: " + result.note);
}

// Each scenario for each platform, --finish-runs processes a cell, smaller sizes first; a
// cell stops at its first failed run, and a size is left out once a run of a smaller one
// took more than --skip-after seconds to its end ("box": the box, or the read selection).
std::map<RunsKey, RunsCell> MeasureRuns(const Context& context,
                                        const std::vector<Scenario>& scenarios)
{
    std::map<RunsKey, RunsCell> cells;
    for (std::size_t index = 0; index < scenarios.size(); ++index) {
        const Scenario& scenario = scenarios[index];
        const std::size_t rowCount = scenario.rows.size();
        for (const std::string& platform : context.options.platforms) {
            // Why the sizes from here on are left out.
            std::string tooLong =
                platform == "offscreen" && std::string(scenario.rows[0].step) == "selectall"
                    ? "no other client can read a selection offscreen"
                    : "";
            for (const int size : context.options.sizes) {
                const auto cell = [&](std::size_t row) -> RunsCell& {
                    return cells[{index, row, size, platform}];
                };
                if (!tooLong.empty()) {
                    for (std::size_t row = 0; row < rowCount; ++row)
                        cell(row).note = "not run, " + tooLong;
                    continue;
                }
                std::fprintf(stderr, "  %s, %d IMEIs, %s, %d runs...\n", scenario.rows[0].label,
                             size, platform.c_str(), context.options.finishRuns);
                bool failed = false;
                for (int run = 0; run < context.options.finishRuns && !failed; ++run) {
                    const std::vector<Cell> results = RunRows(context, scenario, size, platform);
                    for (std::size_t row = 0; row < rowCount; ++row) {
                        const Cell& result = results[row];
                        if (result.state != Cell::State::Measured) {
                            cell(row).note = FailedRun(run, result);
                            tooLong = std::to_string(size) + " IMEIs did not finish";
                            failed = true;
                            continue;
                        }
                        cell(row).runs.push_back(result);
                        if (result.box > context.options.skipAfter)
                            tooLong = std::to_string(size) + " IMEIs took more than " +
                                      std::to_string(static_cast<int>(context.options.skipAfter)) +
                                      " s";
                    }
                }
            }
        }
    }
    return cells;
}

std::string FormatRunsCell(const RunsCell& cell)
{
    if (cell.runs.empty())
        return cell.note.rfind("not run", 0) == 0 ? "  not run (see the notes)"
                                                  : "  FAILED (see the notes)";
    std::vector<double> box;
    std::vector<double> drawn;
    long peakKb = 0;
    for (const Cell& run : cell.runs) {
        box.push_back(run.box);
        drawn.push_back(run.seconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    char text[96];
    std::snprintf(text, sizeof text, "%7.3f %7.3f %7.3f %7.3f %5ld%s", box.front(),
                  bench::Median(box), *std::max_element(box.begin(), box.end()),
                  bench::Median(drawn), peakKb / 1024, cell.note.empty() ? "" : " !");
    return text;
}

void PrintRunsTable(const Context& context, const std::vector<Scenario>& scenarios,
                    const std::map<RunsKey, RunsCell>& cells, const char* title)
{
    const std::vector<std::string>& platforms = context.options.platforms;
    std::printf(title, context.options.finishRuns);
    std::printf("%-30s %9s", "work", "IMEIs (N)");
    for (const std::string& platform : platforms)
        std::printf(" | %-39s", platform == "xvfb" ? "Xvfb + openbox" : platform.c_str());
    std::printf("\n%-30s %9s", "", "");
    for (std::size_t i = 0; i < platforms.size(); ++i)
        std::printf(" | %7s %7s %7s %7s %5s", "first", "median", "max", "drawn", "peak");
    std::printf("\n");
    std::vector<std::string> notes;
    for (std::size_t index = 0; index < scenarios.size(); ++index) {
        for (std::size_t row = 0; row < scenarios[index].rows.size(); ++row) {
            const char* label = scenarios[index].rows[row].label;
            for (const int size : context.options.sizes) {
                std::printf("%-30s %9d", label, size);
                for (const std::string& platform : platforms) {
                    const auto found = cells.find({index, row, size, platform});
                    const RunsCell cell = found != cells.end() ? found->second : RunsCell{};
                    std::printf(" | %-39s", FormatRunsCell(cell).c_str());
                    if (!cell.note.empty())
                        notes.push_back(std::string(label) + ", " + std::to_string(size) +
                                        " IMEIs, " + platform + ": " + cell.note);
                }
                std::printf("\n");
            }
        }
    }
    for (const std::string& note : notes)
        std::printf("note: %s\n", note.c_str());
}

bool MakeAcsIdentity(Context& context)
{
    context.acsCert = context.root / "acs.cer";
    context.acsKey = context.root / "acs.key";
    bench::ProcessSpec command;
    command.argv = {bench::FindProgram("openssl"),
                    "req",
                    "-x509",
                    "-newkey",
                    "rsa:1024",
                    "-days",
                    "365",
                    "-subj",
                    "/C=FI/ST=Uusimaa/L=Espoo/O=Acme Publishing/OU=Devices/CN=Acme Publisher",
                    "-passout",
                    std::string("pass:") + kAcsPassPhrase,
                    "-keyout",
                    context.acsKey.string(),
                    "-out",
                    context.acsCert.string()};
    return !command.argv[0].empty() && bench::RunProcess(command).exitCode == 0;
}

} // namespace

int main(int argc, char** argv)
{
    Context context;
    if (!ParseOptions(argc, argv, context.options)) {
        std::fputs("usage: large_lists [--sizes N,N,...] [--platforms xvfb,offscreen] "
                   "[--skip-after SECONDS] [--timeout SECONDS] [--work lists,finish,copy] "
                   "[--finish-runs N]\n",
                   stderr);
        return 2;
    }
    const bool wantsX =
        std::find(context.options.platforms.begin(), context.options.platforms.end(), "xvfb") !=
        context.options.platforms.end();
    if (wantsX && std::getenv("DISPLAY") == nullptr) {
        std::fputs("xvfb asked for, but DISPLAY is not set: run under "
                   "tests/desktop/with-x-server.sh --wm (run-benchmarks.sh does)\n",
                   stderr);
        return 2;
    }
    const bench::TempFolder root("vantrel-lists");
    context.root = root.Path();
    context.child = (bench::OwnFolder() / "wizard_large_lists").string();
    if (!fs::exists(context.child)) {
        std::fputs("wizard_large_lists is missing beside large_lists\n", stderr);
        return 1;
    }
    fs::create_directories(root.Path() / "runtime");
    fs::permissions(root.Path() / "runtime", fs::perms::owner_all);
    if (!MakeAcsIdentity(context)) {
        std::fputs("the ACS Publisher ID could not be made with openssl\n", stderr);
        return 1;
    }
    for (const int size : context.options.sizes) {
        const fs::path folder = root.Path() / std::to_string(size);
        if (!WriteTemplate(folder / "empty", 0) || !WriteTemplate(folder / "full", size) ||
            !WriteImportFile(folder / "import.txt", size)) {
            std::fputs("the templates or the import file could not be written\n", stderr);
            return 1;
        }
    }
    const auto wants = [&context](const char* work) {
        return std::find(context.options.work.begin(), context.options.work.end(), work) !=
               context.options.work.end();
    };
    std::fputs("measuring (one process each):\n", stderr);
    if (wants("lists"))
        PrintTable(context, MeasureAll(context));
    if (wants("finish"))
        PrintRunsTable(context, kFinishScenarios, MeasureRuns(context, kFinishScenarios),
                       kFinishTitle);
    if (wants("copy"))
        PrintRunsTable(context, kCopyScenarios, MeasureRuns(context, kCopyScenarios), kCopyTitle);
    return 0;
}
