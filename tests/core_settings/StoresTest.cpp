/*
 * Tests the template store (CSslStore) and the country store (CAppStore) against real files in a
 * fresh working directory that SettingsTest provides, checking file bytes with ReadBytes and log
 * text with LoggedMessages. For the template store they cover the path fixed at SetFileName,
 * creating and loading the built-in template, the keys EnsureDefaultKeys adds in memory only, and
 * what Save keeps. They also cover saves cut short, files that are not regular or cannot be read,
 * a removed directory, and templates too large for memory. The country tests check the table built
 * from string resources 221 to 225, its lookups and its rewriting.
 */
#include "core/AppStore.h"
#include "core/ConfigReader.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "core_request/ChildProcess.h"
#include "CountryRows.h"
#include "platform/Files.h"
#include "resources/StringTable.h"
#include "SettingsSupport.h"
#include "support/ProcessSupport.h"
#include "support/ReadFault.h"
#include "support/Unprivileged.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using settings_test::CrLf;
using settings_test::Dump;
using settings_test::SettingsTest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The built-in template line by line: 18 lines whose answers are empty, while the "[extend]"
// values hold only the "DER::" prefix.
const char* const kTemplateLines[] = {"[req]",
                                      "default_bits=1024",
                                      "distinguished_name=req_distinguished_name",
                                      "prompt=no",
                                      "req_extensions=extend",
                                      "[req_distinguished_name]",
                                      "C=",
                                      "ST=",
                                      "L=",
                                      "O=",
                                      "OU=",
                                      "CN=",
                                      "[extensions_text]",
                                      "1.2.826.0.1.1796587.1.1.1.1=",
                                      "1.2.826.0.1.1796587.1.1.1.6=",
                                      "[extend]",
                                      "1.2.826.0.1.1796587.1.1.1.1=DER::",
                                      "1.2.826.0.1.1796587.1.1.1.6=DER::"};

// The template's lines, each followed by CR LF, the last one too when `finalEnd`.
std::string TemplateOnDisk(bool finalEnd)
{
    // Text lengths total 279 bytes, and 18 CR LF pairs add 36 more.
    std::string bytes;
    for (const char* line : kTemplateLines)
        bytes += std::string(line) + "\r\n";
    // Dropping the last CR LF matches the file as CreateDefaultFile first writes it, 279 + 34 =
    // 313 bytes. Save ends every line, which makes the other form.
    if (!finalEnd)
        bytes.resize(bytes.size() - 2);
    return bytes;
}

// A template with the answers of an earlier cycle, as Step 5 saved it.
std::string SavedAnswers()
{
    // CrLf ends every line here, the last one included, as a saved file is written.
    return CrLf("[req]\ndefault_bits=1024\ndistinguished_name=req_distinguished_name\n"
                "prompt=no\nreq_extensions=extend\n[req_distinguished_name]\nC=DE\n"
                "ST=Bavaria\nL=Munich\nO=Acme\nOU=Mobile\nCN=Jane Developer\n"
                "[extensions_text]\n1.2.826.0.1.1796587.1.1.1.1=123456789012345\n"
                "1.2.826.0.1.1796587.1.1.1.6=0000000000000000000000000000000000000000000000000"
                "000000000000011\n[extend]\n1.2.826.0.1.1796587.1.1.1.1=DER::123456789012345\n"
                "1.2.826.0.1.1796587.1.1.1.6=DER::00000000000000000000000000000000000000000000"
                "00000000000000000011\n");
}

// ---- Paths ------------------------------------------------------------------------------

TEST_F(SettingsTest, StorePathIsWorkingDirectoryAndName)
{
    // If the directory cannot be read, "(unknown)" makes the expected paths fail visibly instead
    // of matching an empty name.
    const std::string dir = platform::GetCurrentDir().value_or("(unknown)");
    CSslStore store;
    EXPECT_EQ(store.GetFileName(), dir + "/SSLStoreDefault.txt");
    store.SetFileName("AppStore.txt");
    EXPECT_EQ(store.GetFileName(), dir + "/AppStore.txt");

    // The working directory is asked again by every SetFileName.
    std::filesystem::create_directory("sub");
    // After the change of directory the stored path still names the old directory; only the next
    // SetFileName picks up "sub".
    std::filesystem::current_path("sub");
    EXPECT_EQ(store.GetFileName(), dir + "/AppStore.txt");
    store.SetFileName("AppStore.txt");
    EXPECT_EQ(store.GetFileName(), dir + "/sub/AppStore.txt");
}

// ---- The template store -----------------------------------------------------------------

TEST_F(SettingsTest, WithoutTemplateFileTheDefaultIsWrittenLoadedAndSavedBack)
{
    CSslStore store;
    // Without a file, Load gives no tree and creates nothing; only CreateDefaultFile writes the
    // default.
    EXPECT_EQ(store.Load(), nullptr);
    CConfigObject* tree = store.CreateDefaultFile();
    ASSERT_NE(tree, nullptr);
    // The store keeps the tree it returned, so GetTree hands back the same pointer.
    EXPECT_EQ(store.GetTree(), tree);

    const std::string written = ReadBytes("SSLStoreDefault.txt");
    // 313 bytes: 279 bytes of text and 17 CR LF pairs, with no line end after the last line.
    EXPECT_EQ(written.size(), 313U);
    EXPECT_EQ(written, TemplateOnDisk(false));

    // Nothing was missing, so nothing was added.
    EXPECT_EQ(Dump(tree), "<>\n"
                          "<[req]>\n{default_bits}{1024}\n{distinguished_name}"
                          "{req_distinguished_name}\n{prompt}{no}\n{req_extensions}{extend}\n"
                          "<[req_distinguished_name]>\n{C}{}\n{ST}{}\n{L}{}\n{O}{}\n{OU}{}\n"
                          "{CN}{}\n"
                          "<[extensions_text]>\n{1.2.826.0.1.1796587.1.1.1.1}{}\n"
                          "{1.2.826.0.1.1796587.1.1.1.6}{}\n"
                          "<[extend]>\n{1.2.826.0.1.1796587.1.1.1.1}{DER::}\n"
                          "{1.2.826.0.1.1796587.1.1.1.6}{DER::}\n");
    EXPECT_THAT(LoggedMessages(), Contains("Creating Default SSLStoreDefault file..."));

    // Saving the untouched default adds the final CR LF, so the file grows by two bytes.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), TemplateOnDisk(true));
}

TEST_F(SettingsTest, AnExistingTemplateFileIsLoadedAsItIs)
{
    WriteBytes("SSLStoreDefault.txt", CrLf("[req_distinguished_name]\nC=DE\nST=Bavaria\nO=Acme\n"
                                           "CN=Jane\n[extensions_text]\n"
                                           "1.2.826.0.1.1796587.1.1.1.1=123\n"
                                           "1.2.826.0.1.1796587.1.1.1.6=0101\n"));
    CSslStore store;
    ASSERT_NE(store.Load(), nullptr);
    // The section is found both with and without its brackets.
    ASSERT_NE(store.FindEntry("req_distinguished_name", "CN"), nullptr);
    EXPECT_EQ(store.FindEntry("[req_distinguished_name]", "CN")->GetValue(), "Jane");
    EXPECT_EQ(store.FindEntry("[extensions_text]", "1.2.826.0.1.1796587.1.1.1.6")->GetValue(),
              "0101");
    // The load adds only C, ST, O and CN to this section, so "L" stays absent, and "[extend]" is
    // never added.
    EXPECT_EQ(store.FindEntry("[extensions_text]", "L"), nullptr);
    EXPECT_EQ(store.FindEntry("[extend]", "C"), nullptr);
    EXPECT_EQ(store.FindSection("[extend]"), nullptr);
}

// One loaded file and the Dump of the tree it must give.
struct EnsureCase {
    const char* name;
    const char* file; // with LF line ends; written with CR LF
    const char* tree;
};

class EnsureDefaultKeysTest : public SettingsTest,
                              public ::testing::WithParamInterface<EnsureCase> {};

TEST_P(EnsureDefaultKeysTest, AddsWhatIsMissingInMemoryOnly)
{
    // The same bytes are written and checked afterwards, so any rewrite of the file by Load would
    // show.
    const std::string onDisk = CrLf(GetParam().file);
    WriteBytes("SSLStoreDefault.txt", onDisk);
    CSslStore store;
    CConfigObject* tree = store.Load();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Dump(tree), GetParam().tree);
    // The keys added by the load stay in memory; the file on disk is not changed.
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), onDisk);
}

// EmptyFile: both ensured sections appear with empty values. Missing...: existing keys keep their
// order, ST and O are appended after them, and the absent "[extensions_text]" goes after all
// sections. Trimmed: blanks and commas at either end are ignored when matching, so nothing is
// added, yet Dump shows the names as written, and a line without "=" becomes an entry with an
// empty value. OtherCase: the match is case-sensitive, so a lower-case section is added.
const EnsureCase kEnsureCases[] = {
    {"EmptyFile", "",
     "<>\n<[req_distinguished_name]>\n{C}{}\n{ST}{}\n{O}{}\n{CN}{}\n"
     "<[extensions_text]>\n{1.2.826.0.1.1796587.1.1.1.1}{}\n{1.2.826.0.1.1796587.1.1.1.6}{}\n"},
    {"MissingStAndExtensionsSection",
     "[req]\nprompt=no\n[req_distinguished_name]\nC=DE\nCN=Jane\nL=Town\n[extend]\nk=DER::\n",
     "<>\n<[req]>\n{prompt}{no}\n"
     "<[req_distinguished_name]>\n{C}{DE}\n{CN}{Jane}\n{L}{Town}\n{ST}{}\n{O}{}\n"
     "<[extend]>\n{k}{DER::}\n"
     "<[extensions_text]>\n{1.2.826.0.1.1796587.1.1.1.1}{}\n{1.2.826.0.1.1796587.1.1.1.6}{}\n"},
    {"KeysAndSectionsFoundByTrimmedName",
     "[extensions_text] \n 1.2.826.0.1.1796587.1.1.1.6=1\n1.2.826.0.1.1796587.1.1.1.1 =2\n"
     "req_distinguished_name\n[req_distinguished_name]\nC =DE\n,ST, =x\nO=\nCN=\n",
     "<>\n<[extensions_text] >\n{ 1.2.826.0.1.1796587.1.1.1.6}{1}\n"
     "{1.2.826.0.1.1796587.1.1.1.1 }{2}\n{req_distinguished_name}{}\n"
     "<[req_distinguished_name]>\n{C }{DE}\n{,ST, }{x}\n{O}{}\n{CN}{}\n"},
    {"OtherCaseIsAnotherSection", "[REQ_DISTINGUISHED_NAME]\nC=DE\n",
     "<>\n<[REQ_DISTINGUISHED_NAME]>\n{C}{DE}\n"
     "<[req_distinguished_name]>\n{C}{}\n{ST}{}\n{O}{}\n{CN}{}\n"
     "<[extensions_text]>\n{1.2.826.0.1.1796587.1.1.1.1}{}\n{1.2.826.0.1.1796587.1.1.1.6}{}\n"},
};

// The case's own name becomes the test name, so a failure names its file.
INSTANTIATE_TEST_SUITE_P(Ensure, EnsureDefaultKeysTest, ::testing::ValuesIn(kEnsureCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(EnsureDefaultKeysTest, NoTreeStaysNoTree)
{
    // Both helpers accept a null tree: the first returns null and the second does nothing.
    EXPECT_EQ(CFileStore::EnsureDefaultKeys(nullptr), nullptr);
    CFileStore::EnsureKey(nullptr, "C"); // must not crash
}

TEST_F(SettingsTest, SaveKeepsRootLinesAndTheKnownSectionsOnly)
{
    // Root lines, a comment, a blank line, unknown sections, near-miss names such as "[REQ]" and
    // "[req]x", a trimmed "[extend ]", and "[country]" twice, all in one file.
    WriteBytes("SSLStoreDefault.txt",
               CrLf("# written by hand\ntop=1\n\n[req]\nprompt=no\n[mine]\nhand=made\n"
                    "[req_distinguished_name]\nC=DE\nST=\nO=\nCN=\n[REQ]\nx=1\n"
                    "[req _distinguished_name]\ny=2\n[req]x\nz=3\n#c\n[extensions_text]\n"
                    "1.2.826.0.1.1796587.1.1.1.1=1\n1.2.826.0.1.1796587.1.1.1.6=6\n"
                    "[country]\nA=1\n[extend ]\nk=DER::1\n[country]\nB=2\n"));
    CSslStore store;
    ASSERT_NE(store.Load(), nullptr);
    // Added in code: written where it stands.
    store.FindSection("[req]")->AddEntry(std::make_unique<CConfigEntry>("added", "yes"));
    EXPECT_TRUE(store.Save());
    // Kept: the root entry, "[req]", the two ensured sections, "[extend ]" matched after trimming,
    // and both "[country]" sections in order. Dropped: comments, the blank line, "[mine]",
    // "[REQ]", "[req _distinguished_name]" and "[req]x" with its lines.
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"),
              CrLf("top=1\n[req]\nprompt=no\nadded=yes\n[req_distinguished_name]\nC=DE\nST=\nO=\n"
                   "CN=\n[extensions_text]\n1.2.826.0.1.1796587.1.1.1.1=1\n"
                   "1.2.826.0.1.1796587.1.1.1.6=6\n[country]\nA=1\n[extend ]\nk=DER::1\n"
                   "[country]\nB=2\n"));
    // Each root line is logged as it is written, with this double blank before "[".
    EXPECT_THAT(LoggedMessages(), Contains("Writing line  [ top=1"));
}

TEST_F(SettingsTest, SaveAsWritesTheEnsuredSectionsToAnotherPath)
{
    WriteBytes("SSLStoreDefault.txt", CrLf("[req]\nprompt=no\n"));
    CSslStore store;
    ASSERT_NE(store.Load(), nullptr);
    // The ensured sections added at load time are written to the copy, while the loaded file stays
    // as it was.
    EXPECT_TRUE(store.SaveAs("copy.txt"));
    EXPECT_EQ(ReadBytes("copy.txt"),
              CrLf("[req]\nprompt=no\n[req_distinguished_name]\nC=\nST=\nO=\nCN=\n"
                   "[extensions_text]\n1.2.826.0.1.1796587.1.1.1.1=\n"
                   "1.2.826.0.1.1796587.1.1.1.6=\n"));
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), CrLf("[req]\nprompt=no\n"));
    // No root lines, so no "Writing line" message.
    EXPECT_THAT(LoggedMessages(), Not(Contains(::testing::StartsWith("Writing line"))));
}

TEST_F(SettingsTest, SaveWithoutTreeLeavesTheFileAsItWas)
{
    const std::string handMade = "# mine\r\n[req]\r\nprompt=no\r\n";
    WriteBytes("SSLStoreDefault.txt", handMade);
    CSslStore store;
    // Without a loaded tree both saves fail, and neither file is touched or created.
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.SaveAs("other.txt"));
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), handMade);
    EXPECT_FALSE(std::filesystem::exists("other.txt"));
    EXPECT_EQ(store.FindSection("[req]"), nullptr);
    EXPECT_EQ(store.FindEntry("[req]", "prompt"), nullptr);
    // ElementsAre requires exactly these two messages, one for each save call, and nothing else
    // logged.
    EXPECT_THAT(LoggedMessages(),
                ElementsAre("File Store not initialized!!", "File Store not initialized!!"));
}

TEST_F(SettingsTest, SaveAsReportsFilesThatCannotBeWritten)
{
    CSslStore store;
    ASSERT_NE(store.CreateDefaultFile(), nullptr);
    // A missing folder is not created; the save fails and logs the path.
    EXPECT_FALSE(store.SaveAs("no/such/folder/out.txt"));
    EXPECT_THAT(LoggedMessages(),
                Contains("File  no/such/folder/out.txt Cannot be opened for saveAs Option"));
    // A device is no settings file: refused before anything is written.
    EXPECT_FALSE(store.SaveAs("/dev/full"));
    EXPECT_THAT(LoggedMessages(), Contains("File  /dev/full Cannot be opened for saveAs Option"));
}

// A full disk (or a kill) during the save: the previous template stays byte for byte, and
// the next start loads it as before.
TEST_F(SettingsTest, SaveCutShortKeepsThePreviousTemplate)
{
    CSslStore store;
    ASSERT_NE(store.CreateDefaultFile(), nullptr);
    store.FindEntry("[req_distinguished_name]", "L")->SetValue("Munich");
    ASSERT_TRUE(store.Save());
    const std::string before = ReadBytes("SSLStoreDefault.txt");

    // 2000 more bytes overrun the limit of the previous size plus 100 bytes, so the save must stop
    // part-way.
    store.FindEntry("[extensions_text]", "1.2.826.0.1.1796587.1.1.1.1")
        ->SetValue(std::string(2000, '3'));
    // The lambda's 1 or 0 reports whether Save claimed success under the file size limit.
    const int saved = vantrel_test::RunWithFileSizeLimit(before.size() + 100,
                                                         [&store] { return store.Save() ? 1 : 0; });
    EXPECT_EQ(saved, 0) << "the cut save is reported";
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), before);
    // Exactly two entries, the template and "AppLog.txt", show that the cut save leaves no extra
    // file in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file stays beside the template and the log";

    // A fresh store stands for the next start, and it loads the earlier, whole template.
    CSslStore nextStart;
    ASSERT_NE(nextStart.Load(), nullptr);
    EXPECT_EQ(nextStart.FindEntry("[req_distinguished_name]", "L")->GetValue(), "Munich");
    EXPECT_NE(nextStart.FindSection("[req]"), nullptr);
    EXPECT_NE(nextStart.FindSection("[extend]"), nullptr);
}

// The default template is kept only when written whole; a part of it is no template.
TEST_F(SettingsTest, DefaultTemplateCutShortIsNoTemplate)
{
    // 100 bytes is less than the 313-byte default, so the write cannot finish. The store must then
    // give neither a tree nor a file.
    const int created = vantrel_test::RunWithFileSizeLimit(100, [] {
        CSslStore store;
        return store.CreateDefaultFile() == nullptr && store.GetTree() == nullptr ? 0 : 1;
    });
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(std::filesystem::exists("SSLStoreDefault.txt"));
}

// What stands at the template's place must neither hang the start (a FIFO) nor end it (a
// link to an endless device): it reads as no tree, though it is not "no file", so the start
// writes nothing there. Asked directly, CreateDefaultFile replaces no FIFO or folder; a link
// it replaces, and whatever it names stays.
TEST_F(SettingsTest, TemplateThatIsNoRegularFile)
{
    struct Case {
        const char* name;
        std::function<void()> plant;
        // Whether CreateDefaultFile puts a regular file where the planted one stands.
        bool replaced;
    };
    const Case cases[] = {
        {"FIFO", [] { ASSERT_EQ(mkfifo("SSLStoreDefault.txt", 0600), 0); }, false},
        {"folder", [] { std::filesystem::create_directory("SSLStoreDefault.txt"); }, false},
        {"link to /dev/zero",
         [] { std::filesystem::create_symlink("/dev/zero", "SSLStoreDefault.txt"); }, true},
        {"link to a FIFO",
         [] {
             ASSERT_EQ(mkfifo("pipe", 0600), 0);
             std::filesystem::create_symlink("pipe", "SSLStoreDefault.txt");
         },
         true},
    };
    const vantrel_test::Deadline deadline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears what the previous case planted, the folder included, and "pipe" is
        // cleared as well.
        std::filesystem::remove_all("SSLStoreDefault.txt");
        std::filesystem::remove_all("pipe");
        c.plant();
        CSslStore store;
        EXPECT_EQ(store.Load(), nullptr);
        EXPECT_THAT(LoggedMessages(),
                    Contains("File  " + store.GetFileName() + " Cannot be opened"));
        // The place is taken, so FoundNoFile stays false and LoadOrCreateDefault writes nothing
        // there.
        EXPECT_FALSE(store.FoundNoFile());
        EXPECT_EQ(store.LoadOrCreateDefault(), nullptr);
        // Still a link only in the link cases, which shows LoadOrCreateDefault left the place
        // alone.
        EXPECT_EQ(std::filesystem::is_symlink("SSLStoreDefault.txt"), c.replaced);
        EXPECT_EQ(store.CreateDefaultFile() != nullptr, c.replaced);
        // After CreateDefaultFile no link remains: either the link was replaced by a regular file,
        // or no link was there to begin with.
        EXPECT_EQ(std::filesystem::is_symlink("SSLStoreDefault.txt"), false);
        if (c.replaced) {
            EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), TemplateOnDisk(false));
        }
    }
    // Replacing the link to "pipe" removed only the link; the FIFO it named survives.
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));

    CAppStore countries;
    countries.SetFileName("AppStore.txt");
    // The country store also refuses to write over a FIFO.
    ASSERT_EQ(mkfifo("AppStore.txt", 0600), 0);
    EXPECT_EQ(countries.CreateDefaultFile(), nullptr);
    EXPECT_TRUE(std::filesystem::is_fifo("AppStore.txt"));
}

// The start of a cycle writes the built-in template only where no file is at all.
TEST_F(SettingsTest, StartMakesTheDefaultOnlyWhereThereIsNoFile)
{
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"no file", [] {}},
        {"a link that leads nowhere",
         [] { std::filesystem::create_symlink("gone", "SSLStoreDefault.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("SSLStoreDefault.txt");
        c.plant();
        CSslStore store;
        ASSERT_NE(store.LoadOrCreateDefault(), nullptr);
        EXPECT_NE(store.FindSection("[req]"), nullptr);
        EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), TemplateOnDisk(false));
        EXPECT_FALSE(std::filesystem::is_symlink("SSLStoreDefault.txt"));
    }

    // An existing template is loaded as it is, and the start does not rewrite it.
    WriteBytes("SSLStoreDefault.txt", SavedAnswers());
    CSslStore store;
    ASSERT_NE(store.LoadOrCreateDefault(), nullptr);
    EXPECT_EQ(store.FindEntry("[req_distinguished_name]", "CN")->GetValue(), "Jane Developer");
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), SavedAnswers());
}

// Saved answers that fail part-way are neither loaded cut short (the next save would lose
// what followed the error) nor replaced by the built-in template.
TEST_F(SettingsTest, SavedAnswersWithAReadErrorStayAsTheyAre)
{
    const std::string saved = SavedAnswers();
    // The reads fail at the start, at byte 123, and just before the final CR LF.
    for (const std::size_t readable : {std::size_t{0}, std::size_t{123}, saved.size() - 2}) {
        SCOPED_TRACE(readable);
        WriteBytes("SSLStoreDefault.txt", saved);
        CSslStore store;
        {
            const vantrel_test::ReadFault fault("SSLStoreDefault.txt", readable);
            EXPECT_EQ(store.LoadOrCreateDefault(), nullptr);
            EXPECT_GT(fault.Failures(), 0);
        }
        EXPECT_FALSE(store.FoundNoFile());
        EXPECT_EQ(store.GetTree(), nullptr);
        // With no tree, Save fails, so a partly read template can never be written back over the
        // whole one.
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), saved);
        EXPECT_THAT(LoggedMessages(), Not(Contains("Creating Default SSLStoreDefault file...")));
    }
}

// Saved answers the user may not read are there all the same: they stay, untouched.
TEST_F(SettingsTest, SavedAnswersTheUserMayNotReadStayAsTheyAre)
{
    // Root could read the file whatever its mode, so the test runs as an ordinary user.
    VANTREL_RUN_UNPRIVILEGED();
    const std::string saved = SavedAnswers();
    // 0200 allows writing only, and 0 allows nothing; in both cases the file exists but cannot be
    // read.
    for (const mode_t mode : {mode_t{0200}, mode_t{0}}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove("SSLStoreDefault.txt");
        WriteBytes("SSLStoreDefault.txt", saved);
        ASSERT_EQ(chmod("SSLStoreDefault.txt", mode), 0);
        CSslStore store;
        EXPECT_EQ(store.LoadOrCreateDefault(), nullptr);
        EXPECT_FALSE(store.FoundNoFile());
        EXPECT_EQ(store.GetTree(), nullptr);
        // Read permission is restored only so that the test itself can compare the bytes.
        ASSERT_EQ(chmod("SSLStoreDefault.txt", 0600), 0);
        EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), saved);
    }
    EXPECT_THAT(LoggedMessages(), Not(Contains("Creating Default SSLStoreDefault file...")));
}

// A template the user made read-only cannot be read (the reader opens it for update) nor
// rewritten: the store ends without a tree and the file stays as it was.
TEST_F(SettingsTest, ReadOnlyTemplateIsNeitherReadNorReplaced)
{
    VANTREL_RUN_UNPRIVILEGED();
    const std::string handMade = CrLf("[req_distinguished_name]\nCN=Jane\n");
    WriteBytes("SSLStoreDefault.txt", handMade);
    ASSERT_EQ(chmod("SSLStoreDefault.txt", 0444), 0);
    CSslStore store;
    EXPECT_EQ(store.Load(), nullptr);
    // CreateDefaultFile cannot rewrite the file either, so the store still has no tree.
    EXPECT_EQ(store.CreateDefaultFile(), nullptr);
    EXPECT_EQ(store.GetTree(), nullptr);
    EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), handMade);
}

// A working directory that went away has no path: the stores find and write nothing, and
// nothing lands outside it ("/" included).
TEST_F(SettingsTest, StoresInARemovedWorkingDirectory)
{
    // The root directory's state is noted first, so a stray file written there by a store would
    // show as a change.
    const bool rootHadTemplate = std::filesystem::exists("/SSLStoreDefault.txt");
    const bool rootHadTable = std::filesystem::exists("/AppStore.txt");
    std::filesystem::create_directory("work");
    std::filesystem::current_path("work");
    // Removing the current directory leaves the process in a directory that has no path.
    std::filesystem::remove(Dir() / "work");

    CSslStore store;
    // Without a working directory the stored path is empty, and every store operation below fails
    // without writing.
    EXPECT_EQ(store.GetFileName(), "");
    EXPECT_EQ(store.Load(), nullptr);
    EXPECT_EQ(store.CreateDefaultFile(), nullptr);
    EXPECT_FALSE(store.Save());
    CAppStore countries;
    countries.SetFileName("AppStore.txt");
    EXPECT_EQ(countries.GetFileName(), "");
    EXPECT_EQ(countries.CreateDefaultFile(), nullptr);

    // Only the log may exist in the test folder; the removed "work" folder must not come back.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename(), "AppLog.txt") << "made before the folder went";
    EXPECT_EQ(std::filesystem::exists("/SSLStoreDefault.txt"), rootHadTemplate);
    EXPECT_EQ(std::filesystem::exists("/AppStore.txt"), rootHadTable);
}

TEST_F(SettingsTest, LoadReplacesTheTreeWithTheFilesContent)
{
    CSslStore store;
    ASSERT_NE(store.CreateDefaultFile(), nullptr);
    // The in-memory edit is discarded by the next Load, which takes the file's content instead.
    store.FindEntry("[req_distinguished_name]", "CN")->SetValue("edited in memory");
    WriteBytes("SSLStoreDefault.txt", CrLf("[req_distinguished_name]\nCN=from disk\n"));
    ASSERT_NE(store.Load(), nullptr);
    EXPECT_EQ(store.FindEntry("[req_distinguished_name]", "CN")->GetValue(), "from disk");
    // The old tree's "[req]" is gone, since the file on disk lacks it.
    EXPECT_EQ(store.FindSection("[req]"), nullptr);

    std::filesystem::remove("SSLStoreDefault.txt");
    // A Load that finds no file also drops the tree held before.
    EXPECT_EQ(store.Load(), nullptr);
    EXPECT_EQ(store.GetTree(), nullptr);
}

TEST_F(SettingsTest, TemplateStoreInADirectoryNobodyMayWrite)
{
    // Not even root may create files in "/proc", so the failure does not depend on privileges.
    ASSERT_EQ(chdir("/proc"), 0); // not even root may create files here
    CSslStore store;
    EXPECT_EQ(store.Load(), nullptr);
    EXPECT_EQ(store.CreateDefaultFile(), nullptr);
    EXPECT_EQ(store.GetTree(), nullptr);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.FindSection("[req]"), nullptr);
    EXPECT_FALSE(std::filesystem::exists("/proc/SSLStoreDefault.txt"));
}

// ---- Templates of every size ------------------------------------------------------------

constexpr off_t kGiB = off_t{1} << 30;

class LargeTemplateTest : public SettingsTest {
protected:
    // The saved answers followed by zeros up to `size` bytes: a sparse file, which takes no
    // disk.
    static void WriteSparseTemplate(off_t size)
    {
        // The saved answers come first, so a partial read would still find valid lines.
        ASSERT_TRUE(vantrel_test::WriteBytes("SSLStoreDefault.txt", SavedAnswers()));
        // Extending with truncate adds zeros without writing them.
        ASSERT_EQ(truncate("SSLStoreDefault.txt", size), 0);
    }

    // The start of a cycle in a child whose address space has `room` bytes to spare over the
    // program: the store gives no tree and does not take the template for a missing one, and
    // with `unread` not a byte of it is read (any read would fail and be counted). Then the
    // template is still as WriteSparseTemplate made it, and the reader logged its failure.
    void ExpectStartFailsInLittleMemory(off_t size, rlim_t room, bool unread)
    {
        const request_test::ChildOutcome outcome =
            request_test::RunInChild(request_test::Input::DevNull, [=] {
                // 10 marks that the limit could not be set, which is told apart from the failure
                // bits below.
                if (!request_test::LimitAddressSpace(room))
                    return 10;
                const vantrel_test::ReadFault fault("SSLStoreDefault.txt",
                                                    unread ? 0 : static_cast<std::size_t>(size));
                CSslStore store;
                int failures = 0;
                // Each failed expectation sets its own bit, so the exit code tells which one
                // failed: 1 means a tree, 2 means taken for missing, 4 means a read happened.
                if (store.LoadOrCreateDefault() != nullptr || store.GetTree() != nullptr)
                    failures |= 1;
                if (store.FoundNoFile())
                    failures |= 2;
                if (fault.Failures() != 0)
                    failures |= 4;
                return failures;
            });
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0);
        // The size and both ends of the file are checked, so neither a rewrite nor a cut shows up
        // unnoticed.
        EXPECT_EQ(std::filesystem::file_size("SSLStoreDefault.txt"),
                  static_cast<std::uintmax_t>(size));
        EXPECT_EQ(vantrel_test::ReadBytesAt("SSLStoreDefault.txt", 0, SavedAnswers().size()),
                  SavedAnswers());
        EXPECT_EQ(vantrel_test::ReadBytesAt("SSLStoreDefault.txt", size - 4096, 4096),
                  std::string(4096, '\0'));
        // The log names the full path under the test directory, not the bare name.
        const std::string path = (Dir() / "SSLStoreDefault.txt").string();
        EXPECT_THAT(LoggedMessages(), Contains("File  " + path + " Cannot be opened"));
        EXPECT_THAT(LoggedMessages(), Not(Contains("Creating Default SSLStoreDefault file...")));
    }
};

// A template far above the cap (1 GiB) is refused at start before a byte of it is read, with
// room for a few megabytes more than the program; it stays as it is, and the built-in
// template is not written over it.
TEST_F(LargeTemplateTest, HugeTemplateAtStartIsRefusedUnreadWithLittleMemory)
{
    ASSERT_NO_FATAL_FAILURE(WriteSparseTemplate(kGiB));
    // 64 << 20 is 67,108,864 bytes, far less than the 1 GiB file, so reading it into memory could
    // not work.
    ExpectStartFailsInLittleMemory(kGiB, rlim_t{64} << 20, true);
}

// Memory that runs out while a template below the cap is read is the same failure as a read
// error: no tree, the template untouched, no abort. The same file loads with memory enough.
TEST_F(LargeTemplateTest, MemoryRunningOutWhileATemplateIsReadIsNoTree)
{
#if defined(__SANITIZE_ADDRESS__)
    // The test relies on std::bad_alloc being thrown, which AddressSanitizer does not do.
    GTEST_SKIP() << "AddressSanitizer ends the process where memory runs out; it throws no "
                    "std::bad_alloc";
#endif
    // 48 << 20 is 50,331,648 bytes. The zeros hold no line end, so they form one long line.
    constexpr off_t kSize = off_t{48} << 20; // one line of zeros after the answers
    // Below the reader's cap, so this time the failure comes from memory and not from refusing the
    // size.
    static_assert(static_cast<std::size_t>(kSize) < CConfigReader::kMaxFileBytes);
    ASSERT_NO_FATAL_FAILURE(WriteSparseTemplate(kSize));
    // 16 MiB of room is far less than the 48 MiB line, so memory runs out during the read.
    ExpectStartFailsInLittleMemory(kSize, rlim_t{16} << 20, false);

    // Without the limit the same file loads whole and gives the saved answers.
    CSslStore store;
    ASSERT_NE(store.LoadOrCreateDefault(), nullptr);
    EXPECT_EQ(store.FindEntry("[req_distinguished_name]", "CN")->GetValue(), "Jane Developer");
}

// Millions of IMEIs are a real template. Entering Step 5 again after the .cnf was written saves
// the list twice ("[extend]" holds it with "DER::"): two million IMEIs weigh 64 MB, and load.
TEST_F(LargeTemplateTest, TemplateWithMillionsOfImeisLoads)
{
    // Each IMEI has 15 digits (350000000000000 up to 350000001999999), so the list is 2,000,000 ×
    // 15 + 1,999,999 commas = 31,999,999 bytes.
    std::string imeis;
    for (long long i = 0; i < 2000000; ++i)
        imeis += (i == 0 ? "" : ",") + std::to_string(350000000000000LL + i);
    {
        CSslStore store;
        ASSERT_NE(store.CreateDefaultFile(), nullptr);
        store.FindEntry(sections::kExtensions, oids::kImeiList)->SetValue(imeis);
        store.FindEntry(sections::kExtend, oids::kImeiList)->SetValue("DER::" + imeis);
        ASSERT_TRUE(store.Save());
    }
    // The list is stored twice, once with "DER::": 2 × 31,999,999 + 5 is 63,999,998 bytes, and the
    // rest of the template takes it past 64,000,000.
    EXPECT_GT(std::filesystem::file_size("SSLStoreDefault.txt"), 64000000U);
    CSslStore store;
    ASSERT_NE(store.LoadOrCreateDefault(), nullptr);
    EXPECT_EQ(store.FindEntry(sections::kExtensions, oids::kImeiList)->GetValue(), imeis);
    EXPECT_EQ(store.FindEntry(sections::kExtend, oids::kImeiList)->GetValue(), "DER::" + imeis);
}

// ---- The country store ------------------------------------------------------------------

class CountryStoreTest : public SettingsTest {
protected:
    // The name is set after the base SetUp, so the path is taken in the test's own directory and
    // not in the one the fixture was built in.
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_store.SetFileName("AppStore.txt");
    }

    CAppStore m_store;
};

TEST_F(CountryStoreTest, WritesTheTableAs240CrLfLines)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    const std::string bytes = ReadBytes("AppStore.txt");
    std::string table;
    // Resources 221 to 225 together hold the table with LF line ends; the file holds the same text
    // with CR LF.
    for (int id = 221; id <= 225; ++id)
        table += resources::LoadString(id);
    EXPECT_EQ(bytes, CrLf(table));

    // Every line is ended by CR LF and holds no other CR or LF.
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos) << "unended last line";
        lines.push_back(bytes.substr(begin, end - begin));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
        begin = end + 2;
    }
    // 240 lines: the "[country]" header and 239 rows.
    ASSERT_EQ(lines.size(), 240U);
    EXPECT_EQ(lines.front(), "[country]");
    EXPECT_EQ(lines.back(), "ZIMBABWE=ZW");
    // Each of the 240 lines gains one CR over the resource text.
    EXPECT_EQ(bytes.size(), table.size() + 240);
    // The message names the full path in brackets.
    EXPECT_THAT(LoggedMessages(),
                Contains("Creating default AppStore file..[" + m_store.GetFileName() + "]"));
}

TEST_F(CountryStoreTest, WritesTheCountryRowsInOrder)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    std::vector<std::string> rows;
    std::istringstream file(ReadBytes("AppStore.txt"));
    for (std::string line; std::getline(file, line);)
        rows.push_back(line.substr(0, line.find('\r')));
    // One row per country plus the header.
    ASSERT_EQ(rows.size(), settings_test::kCountryRows.size() + 1);
    EXPECT_EQ(rows.front(), "[country]");
    for (std::size_t i = 0; i < settings_test::kCountryRows.size(); ++i)
        EXPECT_EQ(rows[i + 1], settings_test::kCountryRows[i]) << "row " << i + 1;
}

TEST_F(CountryStoreTest, LooksCountriesUpByName)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    struct Case {
        const char* name;
        const char* code; // nullptr: not in the table
    };
    // Names with dashes, parentheses and dots must match whole keys. "CONGO" alone is not a key,
    // and "france" fails because the lookup is case-sensitive.
    const Case cases[] = {
        {"FRANCE", "FR"},
        {"CONGO - Democratic Republic of (was Zaire)", "CD"},
        {"CONGO - People's Republic of", "CG"},
        {"FRANCE - METROPOLITAN", "FX"},
        {"FRENCH POLYNESIA", "PF"},
        {"MACEDONIA - THE FORMER YUGOSLAV REPUBLIC OF", "MK"},
        {"MICRONESIA - FEDERATED STATES OF", "FM"},
        {"MOLDOVA - REPUBLIC OF", "MD"},
        {"PALESTINIAN TERRITORY - Occupied", "PS"},
        {"TANZANIA - UNITED REPUBLIC OF", "TZ"},
        {"CROATIA - Hrvatska", "HR"},
        {"AFGHANISTAN", "AF"},
        {"ZIMBABWE", "ZW"},
        {"ST. PIERRE AND MIQUELON", "PM"},
        {"SUDAN", "SD"},
        {"CONGO", nullptr},
        {"ATLANTIS", nullptr},
        {"france", nullptr},
    };
    for (const Case& c : cases) {
        const CConfigEntry* entry = m_store.FindEntry("[country]", c.name);
        if (c.code == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.name;
        } else {
            ASSERT_NE(entry, nullptr) << c.name;
            EXPECT_EQ(entry->GetValue(), c.code) << c.name;
        }
    }
}

TEST_F(CountryStoreTest, EveryRowHasATwoLetterCodeAndAName)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    CConfigObject* countries = m_store.FindSection("[country]");
    ASSERT_NE(countries, nullptr);
    // 239 rows, the 240 lines without the header.
    EXPECT_EQ(countries->GetEntryCount(), 239U);
    const std::regex code("[A-Z]{2}");
    std::set<std::string> names;
    for (CConfigEntry* row = countries->GetFirstEntry(); row != nullptr;
         row = countries->GetNextEntry()) {
        EXPECT_TRUE(std::regex_match(row->GetValue(), code))
            << row->GetKey() << "=" << row->GetValue();
        // insert fails on a name seen before, which catches duplicate countries.
        EXPECT_TRUE(names.insert(row->GetKey()).second) << "twice: " << row->GetKey();
        EXPECT_EQ(row->GetKey().find('='), std::string::npos);
    }
}

TEST(CountryTableTest, TextsEndAtTheirRows)
{
    // Each resource ends on a whole row with its LF, so joining them splits no row.
    const char* const lastRows[] = {"ANTIGUA AND BARBUDA=AG\n", "FRANCE=FR\n", "MEXICO=MX\n",
                                    "ST. PIERRE AND MIQUELON=PM\n", "ZIMBABWE=ZW\n"};
    for (int i = 0; i < 5; ++i) {
        const std::string& text = resources::LoadString(221 + i);
        const std::string last = lastRows[i];
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last) << "string " << 221 + i;
    }
    // rfind at position 0 checks that the text begins with this: the header sits at the start of
    // 221 only, and 223 starts on a row.
    EXPECT_EQ(resources::LoadString(221).rfind("[country]\nAFGHANISTAN=AF\n", 0), 0U);
    EXPECT_EQ(resources::LoadString(223).rfind("FRANCE - METROPOLITAN=FX\n", 0), 0U);
}

TEST_F(CountryStoreTest, TreeAlsoHoldsTheEnsuredSections)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    std::vector<std::string> names;
    for (CConfigObject* section = m_store.GetTree()->GetFirstSection(); section != nullptr;
         section = m_store.GetTree()->GetNextSection())
        names.push_back(section->GetName());
    // The ensured sections come after "[country]", as CreateDefaultFile loads the table through
    // the same key check.
    EXPECT_THAT(names, ElementsAre("[country]", "[req_distinguished_name]", "[extensions_text]"));
    EXPECT_EQ(m_store.FindEntry("[req_distinguished_name]", "ST")->GetValue(), "");
    EXPECT_EQ(m_store.FindEntry("[extensions_text]", "1.2.826.0.1.1796587.1.1.1.6")->GetValue(),
              "");
}

TEST_F(CountryStoreTest, SaveWritesAndLogsNothing)
{
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    const std::string fileBefore = ReadBytes("AppStore.txt");
    const std::string logBefore = ReadBytes("AppLog.txt");
    // Called through a CFileStore reference, Save on the country store returns true while leaving
    // both the file and the log byte for byte the same.
    CFileStore& asBase = m_store;
    EXPECT_TRUE(asBase.Save());
    EXPECT_EQ(ReadBytes("AppStore.txt"), fileBefore);
    EXPECT_EQ(ReadBytes("AppLog.txt"), logBefore);
}

TEST_F(CountryStoreTest, EveryCycleRewritesTheTable)
{
    // A planted table with an unknown country is replaced: CreateDefaultFile writes the built-in
    // table whatever stood there.
    WriteBytes("AppStore.txt", "[country]\r\nATLANTIS=AT\r\n");
    ASSERT_NE(m_store.CreateDefaultFile(), nullptr);
    EXPECT_EQ(m_store.FindEntry("[country]", "ATLANTIS"), nullptr);
    EXPECT_NE(m_store.FindEntry("[country]", "FRANCE"), nullptr);
}

// The table written whole but not read back whole is no table.
TEST_F(CountryStoreTest, ReadErrorOfTheWrittenTableGivesNoTree)
{
    // Reads of the file fail after 1000 bytes, which is less than the whole table.
    const vantrel_test::ReadFault fault("AppStore.txt", 1000);
    // Written whole but read back only in part, the table yields no tree.
    EXPECT_EQ(m_store.CreateDefaultFile(), nullptr);
    EXPECT_GT(fault.Failures(), 0);
    EXPECT_EQ(m_store.GetTree(), nullptr);
    EXPECT_EQ(m_store.FindEntry("[country]", "AFGHANISTAN"), nullptr);
}

TEST_F(CountryStoreTest, UnwritableFileKeepsTheHeldTree)
{
    CConfigObject* tree = m_store.CreateDefaultFile();
    ASSERT_NE(tree, nullptr);
    // A folder in the file's place cannot be opened for writing, not even by root.
    std::filesystem::remove("AppStore.txt");
    // A folder cannot be opened for writing, not even by root, so CreateDefaultFile fails on every
    // account.
    std::filesystem::create_directory("AppStore.txt");
    EXPECT_EQ(m_store.CreateDefaultFile(), nullptr);
    // The failed rewrite leaves the tree from the first call in place, and lookups still work.
    EXPECT_EQ(m_store.GetTree(), tree);
    EXPECT_NE(m_store.FindEntry("[country]", "FRANCE"), nullptr);
}

} // namespace
