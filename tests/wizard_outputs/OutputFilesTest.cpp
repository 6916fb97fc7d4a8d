// Every file the wizard writes, each through the code that writes it, with something else
// already standing at its place: a planted link is replaced and what it names stays as it
// was; a FIFO or a folder is refused with the writer's own failure message, at once.
#include "wizard_imei/EditorSupport.h"
#include "wizard_step5/Step5Support.h"

#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "resources/StringTable.h"
#include "support/ProcessSupport.h"
#include "support/ScopedEnv.h"
#include "wizard/pages/ConfirmDlg.h"
#include "wizard/VantrelDlg.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using step5_test::Contains;

constexpr const char* kPassPhrase = "Outputs-Phrase-1";
// Finish's failure as the user reads it.
constexpr const char* kRequestProblems =
    "Sorry, there were problems processing your Orvanta Developer Certificate Request file";
// The frame's error when the cycle's stores cannot be made.
constexpr const char* kPagesFailed =
    "The wizard could not prepare its pages: the request template \"SSLStoreDefault.txt\" or "
    "the country table \"AppStore.txt\" in the working folder could not be read or written. "
    "Check that the folder may be written, then start the wizard again.";

std::string Joined(const char* first, std::size_t blanks, const char* second)
{
    return std::string(first) + std::string(blanks, ' ') + second;
}

// One wizard cycle's files in a folder of its own: the stores, the answers of Steps 1 to 4,
// the confirmation page, and the IMEI editor's cache folder.
struct Scene {
    explicit Scene(const fs::path& folder) : dir(folder.string())
    {
        fs::create_directory(folder);
        fs::current_path(folder);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        ssl.SetFileName("SSLStoreDefault.txt"); // made before the folder was the working one
        EXPECT_NE(ssl.CreateDefaultFile(), nullptr);
        app.SetFileName("AppStore.txt");
        EXPECT_NE(app.CreateDefaultFile(), nullptr);
        record.SetCsrPath((dir + "/req.csr").c_str());
        record.SetCnfPath((dir + "/req.cnf").c_str());
        record.SetKeyFile((dir + "/dev.key").c_str());
        record.SetKeyPassword(kPassPhrase);
        ssl.FindEntry("[req_distinguished_name]", "C")->SetValue("FI");
        ssl.FindEntry("[req_distinguished_name]", "CN")->SetValue("Acme Developer");
        ssl.FindEntry("[extensions_text]", oids::kImeiList)->SetValue("123456789012345");
        host = std::make_unique<QWidget>();
        page = new CConfirmDlg(&record, &ssl, &app, nullptr);
        page->Create(host.get());
    }

    std::string Result() const { return page->GetDlgItemText(CConfirmDlg::IDC_RESULT); }
    bool Logged(const std::string& line) const { return Contains(vantrel_test::LogTexts(), line); }
    bool Finish()
    {
        page->OnEnterPage();
        return page->ValidatePage() == 1;
    }
    bool Shown(const std::string& text) const { return Contains(ui.MessageTexts(), text); }

    std::string dir;
    vantrel_test::FakeUi ui;
    CSslStore ssl;
    CAppStore app;
    CRequestData record;
    std::unique_ptr<QWidget> host;
    CConfirmDlg* page = nullptr;         // owned by host
    std::unique_ptr<CVantrelDlg> wizard; // kept until the files were looked at
};

// One output: where it goes, what sets it off, and how its writer tells a refusal.
struct Output {
    const char* name;
    std::function<std::string(Scene&)> file; // made ready for writing where needed
    const char* victim;                      // what the planted link names holds
    std::function<bool(Scene&)> write;       // true when the writer reported success
    std::function<bool(Scene&)> refused;     // the writer's own failure message was given
};

bool ExportList(Scene& scene, const std::string& path)
{
    CRequestData record;
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(imei_test::MakeImeiList(3));
    scene.ui.ChooseFile(path);
    scene.ui.AnswerNext(IDYES); // the name is taken: replace it
    imei_test::RunEditor(editor, [](CImeiEditorDlg& dlg) { dlg.OnExport(); });
    return scene.Shown("IMEI export file created. Would like like to view the file?");
}

bool ImportWithReport(Scene& scene)
{
    const std::string path = scene.dir + "/imeis.txt";
    vantrel_test::WriteBytes(path, "123456789012345\n12345\n");
    CRequestData record;
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    scene.ui.ChooseFile(path);
    scene.ui.AnswerNext(IDYES); // view the report, so that it stays
    imei_test::RunEditor(editor, [](CImeiEditorDlg& dlg) { dlg.OnImport(); });
    return scene.Shown(imei_test::ImportSummary(1, 1, 0, 0) + imei_test::kViewReportQuestion);
}

std::string InDir(const Scene& scene, const char* name)
{
    return scene.dir + "/" + name;
}

const Output kOutputs[] = {
    {"template", [](Scene& s) { return InDir(s, "SSLStoreDefault.txt"); }, "precious",
     [](Scene& s) { return s.ssl.Save(); },
     [](Scene& s) {
         return s.Logged("File  " + s.ssl.GetFileName() + " Cannot be opened for saveAs Option");
     }},
    {"country table", [](Scene& s) { return InDir(s, "AppStore.txt"); }, "precious",
     [](Scene& s) {
         s.wizard = std::make_unique<CVantrelDlg>();
         s.wizard->CreateFrame();
         return s.wizard->ArePagesCreated();
     },
     [](Scene& s) { return s.Shown(kPagesFailed); }},
    {"request", [](Scene& s) { return InDir(s, "req.csr"); }, "precious",
     [](Scene& s) { return s.Finish(); },
     [](Scene& s) {
         return s.Result() == kRequestProblems &&
                s.Logged(Joined("unable to write X509 request or bad output", 45,
                                "format specified for outfile"));
     }},
    // A link to a file with bytes would be taken for an existing key and only read.
    {"new key", [](Scene& s) { return InDir(s, "dev.key"); }, "",
     [](Scene& s) { return s.Finish(); },
     [](Scene& s) {
         return s.Result() == kRequestProblems &&
                s.Logged(
                    Joined("Error opening a file to write the content", 53, "of new private key"));
     }},
    {"configuration", [](Scene& s) { return InDir(s, "req.cnf"); }, "precious",
     [](Scene& s) {
         s.page->OnEnterPage();
         return s.Logged("configuration file is created successfully");
     },
     [](Scene& s) {
         return s.Result().rfind("There were problems creating", 0) == 0 &&
                s.Logged("Can not access .cnf file");
     }},
    {"request contents", [](Scene& s) { return InDir(s, "CsrContents.txt"); }, "precious",
     [](Scene& s) { return s.Finish(); },
     [](Scene& s) {
         return s.Result() == kRequestProblems &&
                s.Logged(Joined("Error opening a file to write", 36,
                                "the content of certificate request!"));
     }},
    {"IMEI export", [](Scene& s) { return InDir(s, "export.txt"); }, "precious",
     [](Scene& s) { return ExportList(s, InDir(s, "export.txt")); },
     [](Scene& s) { return s.Shown("Error Opening/Writing IMEIs to export files."); }},
    {"import report",
     [](Scene&) {
         std::string report = CImeiEditorDlg::GetReportPath();
         fs::create_directories(fs::path(report).parent_path());
         return report;
     },
     "precious", [](Scene& s) { return ImportWithReport(s); },
     [](Scene& s) {
         return s.Shown(imei_test::ImportSummary(1, 1, 0, 0) + imei_test::kNoReportNote);
     }},
};

enum class Planted { Link, Fifo, Folder };

const char* NameOf(Planted planted)
{
    return planted == Planted::Link ? "link" : planted == Planted::Fifo ? "FIFO" : "folder";
}

class OutputFilesTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        vantrel_test::PrepareLog();
        // The scenes point the cache elsewhere; it is put back after each test.
        m_cache.emplace("XDG_CACHE_HOME", std::getenv("XDG_CACHE_HOME"));
    }

    void TearDown() override
    {
        m_cache.reset();
        TempDirTest::TearDown();
    }

private:
    std::optional<vantrel_test::ScopedEnv> m_cache;
};

TEST_F(OutputFilesTest, WhatStandsAtAnOutputsPlace)
{
    const vantrel_test::Deadline deadline; // a writer that opened a FIFO would wait here
    int number = 0;
    for (const Output& output : kOutputs) {
        for (const Planted planted : {Planted::Link, Planted::Fifo, Planted::Folder}) {
            SCOPED_TRACE(std::string(output.name) + " / " + NameOf(planted));
            Scene scene(Dir() / ("case" + std::to_string(++number)));
            const fs::path target = output.file(scene);
            const fs::path victim = Dir() / ("victim" + std::to_string(number));
            vantrel_test::WriteBytes(victim, output.victim);
            fs::remove_all(target);
            if (planted == Planted::Link)
                fs::create_symlink(victim, target);
            else if (planted == Planted::Fifo)
                ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
            else
                fs::create_directory(target);

            const bool written = output.write(scene);
            EXPECT_EQ(vantrel_test::ReadBytes(victim), output.victim);
            if (planted == Planted::Link) {
                EXPECT_TRUE(written);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
                EXPECT_GT(fs::file_size(target), 0u);
            } else {
                EXPECT_FALSE(written);
                EXPECT_TRUE(output.refused(scene));
                EXPECT_EQ(fs::is_fifo(target), planted == Planted::Fifo);
                EXPECT_EQ(fs::is_directory(target), planted == Planted::Folder);
            }
            fs::current_path(Dir());
        }
    }
}

} // namespace
