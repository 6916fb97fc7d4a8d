// Time and memory of an IMEI import into an empty editor with no limit, and of collecting
// the list on OK: 10,000 and 100,000 distinct IMEIs, with comments, repeats and corrupt lines.
// The editor's one-second pauses are replaced by a no-op, so the times are the work alone.
#include "core/RequestData.h"
#include "platform/ui/Ui.h"
#include "wizard/base/ListBox.h"
#include "wizard/pages/ImeiEditorDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Stands in for the person: questions with Yes and No get No, any other box gets OK, the file
// dialog returns `file`, and pauses return at once, so the measured times exclude them.
class BenchUi : public platform::ui::MessageBoxService,
                public platform::ui::FileDialogService,
                public platform::ui::PauseService {
public:
    // The path the file dialog hands back; Measure sets it before each run.
    std::string file;
    int Show(QWidget*, const std::string&, const std::string&, unsigned style) override
    {
        return (style & MB_YESNO) == MB_YESNO ? IDNO : IDOK; // the report is not viewed
    }
    std::optional<std::string> Run(QWidget*, const platform::ui::FileDialogRequest&) override
    {
        return file;
    }
    void Sleep(unsigned) override {}
};

// The process's peak resident set so far, which ru_maxrss gives in kilobytes on Linux; it never
// falls, so a later reading is never below an earlier one.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `count` distinct IMEIs in random order, a comment every 1000 lines, and one repeat and one
// corrupt line per 100 IMEIs; CR LF line ends.
std::string WriteImportFile(const std::filesystem::path& folder, int count)
{
    std::vector<std::string> imeis;
    imeis.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char text[32];
        // "35" followed by i*7+3 padded to 13 digits, a 15-digit IMEI; i=0 gives 350000000000003
        // and i=2 gives 350000000000017, and since i*7+3 only grows, all are distinct.
        std::snprintf(text, sizeof text, "35%013d", i * 7 + 3);
        imeis.emplace_back(text);
    }
    // A fixed seed keeps the shuffled order the same on every run.
    std::mt19937 random(12345);
    std::shuffle(imeis.begin(), imeis.end(), random);
    const std::string path = (folder / ("imeis-" + std::to_string(count) + ".txt")).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0)
            std::fputs("# block\r\n", file);
        std::fputs((imeis[static_cast<std::size_t>(i)] + "\r\n").c_str(), file);
        // After every hundredth IMEI (i=99, 199, ...), a repeat of imeis[i/2], which was already
        // written earlier in the file (i=99 repeats imeis[49]), padded with spaces and a tab, then
        // a line that is not an IMEI.
        if (i % 100 == 99) {
            std::fputs(("  " + imeis[static_cast<std::size_t>(i / 2)] + "\t\r\n").c_str(), file);
            std::fputs("1234-5678\r\n", file);
        }
    }
    std::fclose(file);
    return path;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void Measure(BenchUi& ui, const std::filesystem::path& folder, int count)
{
    ui.file = WriteImportFile(folder, count);
    CRequestData record;
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, true);
    double importSeconds = 0;
    double collectSeconds = 0;
    int items = 0;
    long afterImport = 0;
    // A zero timer fires only once DoModal's event loop runs, so the import and the OK click
    // happen inside the modal dialog; the click ends DoModal.
    QTimer::singleShot(0, &editor, [&] {
        const auto start = std::chrono::steady_clock::now();
        editor.OnImport();
        importSeconds = Seconds(std::chrono::steady_clock::now() - start);
        afterImport = PeakKilobytes();
        items = editor.Item<CListBox>(CImeiEditorDlg::IDC_IMEI_LIST)->GetCount();
        const auto okStart = std::chrono::steady_clock::now();
        editor.Item<QPushButton>(IDOK)->click();
        collectSeconds = Seconds(std::chrono::steady_clock::now() - okStart);
    });
    editor.SetImeiList("");
    const int result = editor.DoModal();
    const std::string list = editor.GetImeiList();
    // Items are comma-separated, so the count is commas plus one: "a,b,c" gives 3; an empty list
    // gives 0.
    const std::size_t collected =
        list.empty() ? 0 : static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
    std::printf("%7d IMEIs: import %.3f s (beyond the pause), OK collection %.3f s, "
                "list %d, collected %zu (%s), peak RSS %.1f MB after import, %.1f MB now\n",
                count, importSeconds, collectSeconds, items, collected,
                result == IDOK ? "OK" : "not OK", static_cast<double>(afterImport) / 1024.0,
                static_cast<double>(PeakKilobytes()) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/vantrel-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    // The cache is put in the temporary folder, so it is removed with the folder at the end.
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    std::filesystem::current_path(folder);
    QApplication app(argc, argv);

    BenchUi ui;
    platform::ui::Services services;
    services.messageBox = &ui;
    services.fileDialog = &ui;
    services.pause = &ui;
    const platform::ui::ScopedServices scope(services);

    std::printf("peak RSS before: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);
    const int sizes[] = {10000, 100000};
    for (const int count : sizes)
        Measure(ui, folder, count);
    std::error_code ignored;
    // Leaves the folder before removing it.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
