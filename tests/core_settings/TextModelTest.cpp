/*
 * Tests the text helpers and the settings reader: trimming, trimmed comparison, comma search and
 * key/value splitting, then how CConfigReader turns a file into a tree of sections and entries,
 * and how CConfigObject and CConfigEntry look up, remove, walk and format what it holds. File
 * tests write their input through SettingsTest's WriteBytes, parse it with a fresh reader, and
 * compare Dump of the tree or the logged messages. ReadFault and ReadHook act on reads of a named
 * file: the first lets a given number of bytes through and then makes reads fail, the second runs
 * code while the file is being read. Read errors, unopenable files and the reader's size cap all
 * give no tree, and FoundNoFile then tells a missing file from one that exists.
 */
#include "core/ConfigReader.h"
#include "core/StringFunctions.h"
#include "platform/Files.h"
#include "SettingsSupport.h"
#include "support/ReadFault.h"
#include "support/Unprivileged.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using settings_test::CrLf;
using settings_test::Dump;
using settings_test::SettingsTest;
using ::testing::Contains;

// ---- String functions -------------------------------------------------------------------

struct TrimCase {
    const char* text;
    const char* set;
    const char* expected;
};

TEST(TrimCharsTest, DropsSetCharactersAtBothEndsOnly)
{
    // Only characters in the set go, and only from the ends. In ",[a,b]]" the inner comma stays,
    // giving "a,b". An empty set leaves the text as it was.
    const TrimCase cases[] = {
        {" [req distinguished] ", " ,[]", "req distinguished"},
        {",[a,b]]", " ,[]", "a,b"},
        {"[[ ]],", " ,[]", ""},
        {"", " ,[]", ""},
        {"x", " ,[]", "x"},
        {"\t value \r", " \t\r", "value"},
        {"  keep  ", "", "  keep  "},
    };
    for (const TrimCase& c : cases) {
        std::string text = c.text;
        TrimChars(text, c.set);
        EXPECT_EQ(text, c.expected) << "'" << c.text << "'";
    }
}

TEST(TrimWhiteTest, DropsTheSixWhiteSpaceCharactersAtBothEndsOnly)
{
    // The no-break space is two UTF-8 bytes and NUL is not white space either, so those rows come
    // back unchanged. The NUL row is built with an explicit length of 8 so its zero bytes are not
    // cut off.
    const std::pair<std::string, std::string> rows[] = {
        {" \t\n\r\v\fvalue \t\n\r\v\f", "value"},
        {"  inner  blanks\tstay  ", "inner  blanks\tstay"},
        {"\xC2\xA0no-break space\xC2\xA0", "\xC2\xA0no-break space\xC2\xA0"},
        {" \r\n\t ", ""},
        {"", ""},
        {std::string("\0 zero \0", 8), std::string("\0 zero \0", 8)},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(TrimWhite(text), expected) << "'" << text << "'";
}

TEST(TrimWhiteTest, TheViewIsThePartOfTheTextThatTrimWhiteKeeps)
{
    const std::string rows[] = {" \t\n\r\v\fvalue \t\n\r\v\f",
                                "  inner  blanks\tstay  ",
                                " \r\n\t ",
                                "",
                                std::string("\0 zero \0", 8),
                                "x"};
    for (const std::string& text : rows) {
        const std::string_view view = TrimWhiteView(text);
        EXPECT_EQ(std::string(view), TrimWhite(text)) << "'" << text << "'";
        if (!view.empty()) { // a view into the text, not a copy
            // The view must lie inside text's own buffer, both bounds included. This is how a view
            // that shares storage is told apart from a copied string.
            EXPECT_TRUE(view.data() >= text.data() &&
                        view.data() + view.size() <= text.data() + text.size());
        }
    }
}

TEST(TrimTrailingCharsTest, KeepsTheStart)
{
    std::string text = " \tname \t";
    TrimTrailingChars(text, kWhiteSpace);
    EXPECT_EQ(text, " \tname");
    // A null set is accepted and removes nothing.
    TrimTrailingChars(text, nullptr);
    EXPECT_EQ(text, " \tname");
}

TEST(FormatTextTest, PrintsAsPrintfWhateverTheLength)
{
    EXPECT_EQ(FormatText("Added [%d] of %s", 3, "imeis.txt"), "Added [3] of imeis.txt");
    EXPECT_EQ(FormatText("%s", ""), "");
    // The 5000-byte argument makes the result far longer than any small fixed buffer, and the
    // output must still come back whole.
    const std::string path(5000, 'p');
    EXPECT_EQ(FormatText("Log file     : %s\n", path.c_str()), "Log file     : " + path + "\n");
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(CompareTrimmedTest, IgnoresBlanksCommasAndBracketsAtTheEnds)
{
    // Equal after trimming blanks, commas and brackets at both ends gives 0, anything else gives
    // 1. Case and inner blanks count, so "a b" differs from "a  b", and a prefix such as "C"
    // against "CN" also gives 1.
    const CompareCase cases[] = {
        {"[req]", "req", 0}, {" [req] ", "[req]", 0}, {",req,", "[req]", 0}, {"[req]", "[req] ", 0},
        {"", "[ ]", 0},      {"req", "Req", 1},       {"a b", "a  b", 1},    {"[req]x", "[req]", 1},
        {"req", "re q", 1},  {"C", "CN", 1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareTrimmed(c.a, c.b), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
        // Each pair is checked both ways, so the result never depends on argument order and is
        // never negative.
        EXPECT_EQ(CompareTrimmed(c.b, c.a), c.expected) << "'" << c.b << "' vs '" << c.a << "'";
    }
}

TEST(CompareTrimmedTest, LeavesItsArgumentsAlone)
{
    std::string a = " [req] ";
    std::string b = "[req]";
    EXPECT_EQ(CompareTrimmed(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(a, " [req] ");
    EXPECT_EQ(b, "[req]");
}

TEST(CompareTrimmedTest, LongNamesDifferingLateAreDifferent)
{
    // The two names share 2000 characters and differ only in the last one, so the comparison must
    // reach the end of long names.
    const std::string a = std::string(2000, 'k') + "a";
    const std::string b = std::string(2000, 'k') + "b";
    EXPECT_EQ(CompareTrimmed(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(CompareTrimmed(a.c_str(), a.c_str()), 0);
}

TEST(FindNextCommaTest, FiveCharacterText)
{
    const std::string text = "ab,cd";
    // In "ab,cd" the comma is at 2, and a start of 2 finds it again because the start is
    // inclusive. From 3 on there is no comma, which gives 5, the text length. Only a start at the
    // length gives -1.
    EXPECT_EQ(FindNextComma(text, 0), 2);
    EXPECT_EQ(FindNextComma(text, 2), 2);
    EXPECT_EQ(FindNextComma(text, 3), 5);
    EXPECT_EQ(FindNextComma(text, 5), -1);
}

TEST(FindNextCommaTest, EmptyTextAndStartPastTheEnd)
{
    // An empty text or a start past the end gives -1, and a comma at index 0 is found.
    EXPECT_EQ(FindNextComma("", 0), -1);
    EXPECT_EQ(FindNextComma("a,b", 7), -1);
    EXPECT_EQ(FindNextComma(",", 0), 0);
}

TEST(SplitKeyValueTest, SplitsAtTheFirstEquals)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Only the first '=' splits. A line without '=' is all key with an empty value, and the blanks
    // around key and value are kept.
    const Case cases[] = {
        {"a=b=c", "a", "b=c"}, {"C=", "C", ""}, {"=v", "", "v"},
        {"ST", "ST", ""},      {"", "", ""},    {" k = v ", " k ", " v "},
    };
    for (const Case& c : cases) {
        const auto [key, value] = SplitKeyValue(c.line);
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// ---- Reading the format -----------------------------------------------------------------

struct FormatCase {
    const char* name;
    const char* file; // as on disk
    const char* tree; // Dump of the tree read from it
};

// Runs once per FormatCase, and the case's name becomes the test name through the lambda given to
// the instantiation.
class ReaderFormatTest : public SettingsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ReaderFormatTest, ReadsTheTree)
{
    WriteBytes("in.txt", GetParam().file);
    CConfigReader reader;
    auto root = reader.ParseFile("in.txt");
    ASSERT_NE(root, nullptr);
    // In Dump, each section is "<name>" with the root first as "<>", and each entry is
    // "{key}{value}".
    EXPECT_EQ(Dump(root.get()), GetParam().tree);
}

// Lines shorter than two characters and lines starting with '#' are dropped, so "A", " " and "["
// vanish while "C=" and "ST" stay. A CR is removed only before an LF, and a lone CR stays in the
// value.
const FormatCase kFormatCases[] = {
    {"EmptyFileGivesEmptyRoot", "", "<>\n"},
    {"OnlyCommentsGiveEmptyRoot", "# one\r\n#\r\n\r\nx\r\n", "<>\n"},
    {"CommentAndShortLinesAreIgnored", "[req]\r\n# C=hidden\r\n\r\nA\r\n \r\n[\r\nC=\r\n",
     "<>\n<[req]>\n{C}{}\n"},
    {"TwoCharacterLineWithoutEqualsIsAllKey", "[s]\r\nST\r\n", "<>\n<[s]>\n{ST}{}\n"},
    {"SplitsAtTheFirstEquals", "[s]\r\na=b=c\r\n=v\r\nk=\r\n",
     "<>\n<[s]>\n{a}{b=c}\n{}{v}\n{k}{}\n"},
    {"HashAfterBlanksOrInValueIsNoComment", "[s]\r\n  #k=v\r\nk=v # not a comment\r\n;x=1\r\n",
     "<>\n<[s]>\n{  #k}{v}\n{k}{v # not a comment}\n{;x}{1}\n"},
    {"NothingIsTrimmed", "[s]\r\n key = value \r\n", "<>\n<[s]>\n{ key }{ value }\n"},
    {"HeaderKeepsTrailingBlankAndTextAfterBracket", "[req] \r\na=1\r\n[req]x\r\nb=2\r\n",
     "<>\n<[req] >\n{a}{1}\n<[req]x>\n{b}{2}\n"},
    {"LinesBeforeFirstHeaderBelongToRoot", "top=1\r\nnext=2\r\n[s]\r\nin=3\r\n",
     "<>\n{top}{1}\n{next}{2}\n<[s]>\n{in}{3}\n"},
    {"DuplicateHeadersMakeTwoSections",
     "[country]\r\nA=1\r\n[other]\r\nB=2\r\n[country]\r\nC=3\r\n",
     "<>\n<[country]>\n{A}{1}\n<[other]>\n{B}{2}\n<[country]>\n{C}{3}\n"},
    {"LastLineWithoutLineEndIsReadWhole", "[s]\r\nCN=abc", "<>\n<[s]>\n{CN}{abc}\n"},
    {"LfOnlyLines", "top=1\n[s]\nC=DE\nST\n", "<>\n{top}{1}\n<[s]>\n{C}{DE}\n{ST}{}\n"},
    {"CrLfLines", "top=1\r\n[s]\r\nC=DE\r\nST\r\n", "<>\n{top}{1}\n<[s]>\n{C}{DE}\n{ST}{}\n"},
    {"LoneCrStaysInTheLine", "[s]\r\nk=a\rb\r\n", "<>\n<[s]>\n{k}{a\rb}\n"},
    {"HeaderWithoutEntries", "[a]\r\n[b]\r\n", "<>\n<[a]>\n<[b]>\n"},
};

INSTANTIATE_TEST_SUITE_P(Format, ReaderFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SettingsTest, ReaderReadsVeryLongLinesWhole)
{
    const std::string value(20000, 'v');
    // A 20000-character value and a 3000-character section name must both come back whole, so no
    // line is cut at a fixed length.
    WriteBytes("in.txt", "[s]\r\nkey=" + value + "\r\n[" + std::string(3000, 'n') + "]\r\n");
    CConfigReader reader;
    auto root = reader.ParseFile("in.txt");
    ASSERT_NE(root, nullptr);
    // "s" finds the section named "[s]" because names are compared with their brackets trimmed.
    CConfigObject* section = root->FindSection("s");
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->FindEntry("key"), nullptr);
    EXPECT_EQ(section->FindEntry("key")->GetValue(), value);
    EXPECT_NE(root->FindSection(std::string(3000, 'n').c_str()), nullptr);
}

TEST_F(SettingsTest, ReaderLogsTheAttemptAndAMissingFile)
{
    CConfigReader reader;
    EXPECT_EQ(reader.ParseFile("missing.txt"), nullptr);
    WriteBytes("there.txt", "[s]\r\n");
    EXPECT_NE(reader.ParseFile("there.txt"), nullptr);
    // A missing file logs the attempt and the failure. A file that opens logs only the attempt.
    EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Attempt to open File..[missing.txt]",
                                                          "File  missing.txt Cannot be opened",
                                                          "Attempt to open File..[there.txt]"}));
}

// A file that fails part-way is no file: the part read before the error would be a tree cut
// short (the answers of the sections after it lost on the next save).
TEST_F(SettingsTest, ReadErrorGivesNoTree)
{
    // CrLf turns each LF into CR LF. "[req]\r\n" is then 7 bytes, so a readable count of 7 ends
    // right after a line end, and 9 ends inside "default_bits".
    const std::string file = CrLf("[req]\ndefault_bits=1024\n[req_distinguished_name]\nC=DE\n"
                                  "CN=Jane\n[extend]\nx=DER::\n");
    struct Case {
        const char* name;
        std::size_t readable;
    };
    const Case cases[] = {
        {"at the first byte", 0},
        {"inside a line", 9},
        {"right after a line end", 7},
        {"before the last byte", file.size() - 1},
    };
    WriteBytes("in.txt", file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying AppLog.txt before each round keeps LoggedMessages to this parse's lines.
        WriteBytes("AppLog.txt", "");
        const vantrel_test::ReadFault fault("in.txt", c.readable);
        CConfigReader reader;
        EXPECT_EQ(reader.ParseFile("in.txt"), nullptr);
        EXPECT_GT(fault.Failures(), 0);
        // A read error is not a missing file, so FoundNoFile stays false and the file is not
        // treated as absent.
        EXPECT_FALSE(reader.FoundNoFile());
        EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Attempt to open File..[in.txt]",
                                                              "File  in.txt Cannot be opened"}));
    }
    // The same fault behind the file's last byte touches nothing: the file reads whole.
    const vantrel_test::ReadFault fault("in.txt", file.size());
    CConfigReader reader;
    const auto root = reader.ParseFile("in.txt");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(fault.Failures(), 0);
    EXPECT_EQ(Dump(root.get()), "<>\n<[req]>\n{default_bits}{1024}\n<[req_distinguished_name]>\n"
                                "{C}{DE}\n{CN}{Jane}\n<[extend]>\n{x}{DER::}\n");
}

TEST_F(SettingsTest, ReadLineGivesNoLineCutByAReadError)
{
    WriteBytes("in.txt", "first\r\nsecond line\r\n");
    // "first\r\n" is 7 bytes, so the first line reads whole and the fault strikes three bytes into
    // the second line.
    const vantrel_test::ReadFault fault("in.txt", 10);
    FILE* file = platform::OpenTextFile("in.txt", "r");
    ASSERT_NE(file, nullptr);
    CConfigReader reader;
    std::string line;
    EXPECT_TRUE(reader.ReadLine(file, line));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(reader.ReadLine(file, line));
    // The failing ReadLine returns false with an empty line rather than the partial "sec", and the
    // stream's error flag stays set.
    EXPECT_EQ(line, "");
    EXPECT_NE(std::ferror(file), 0);
    std::fclose(file);
}

// The read fault reaches a read into a buffer of known size, which _FORTIFY_SOURCE turns into
// its checked variant (a count the compiler cannot see makes it one): code that reads so is
// not out of the fault's reach.
TEST_F(SettingsTest, ReadFaultFailsACheckedReadToo)
{
    WriteBytes("in.txt", "0123456789");
    const vantrel_test::ReadFault fault("in.txt", 4);
    FILE* file = std::fopen("in.txt", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    volatile std::size_t count = sizeof buffer;
    // 4 of the 8 requested bytes arrive, then the next read gives 0 and counts as exactly one
    // failure.
    EXPECT_EQ(std::fread(buffer, 1, count, file), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(std::fread(buffer, 1, count, file), 0u);
    EXPECT_NE(std::ferror(file), 0);
    EXPECT_EQ(fault.Failures(), 1);
    std::fclose(file);
}

// Only "no such file" tells the stores that there is nothing to keep.
TEST_F(SettingsTest, ReaderTellsAMissingFileFromOneItCannotOpen)
{
    std::filesystem::create_directory("folder");
    // The link points at gone.txt, which never exists.
    std::filesystem::create_symlink("gone.txt", "dangling.txt");
    WriteBytes("there.txt", "[s]\r\n");
    struct Case {
        const char* path;
        bool tree;
        bool noFile;
    };
    // A missing file, a dangling link and a missing file inside an existing folder all count as no
    // file. The folder exists but gives no tree. The one reader is reused, so each ParseFile must
    // reset FoundNoFile: the "folder" row follows a true and expects false.
    const Case cases[] = {
        {"missing.txt", false, true},        {"dangling.txt", false, true},
        {"folder/missing.txt", false, true}, {"folder", false, false},
        {"there.txt", true, false},
    };
    CConfigReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reader.ParseFile(c.path) != nullptr, c.tree);
        EXPECT_EQ(reader.FoundNoFile(), c.noFile);
    }
}

TEST_F(SettingsTest, ReaderCannotReadAReadOnlyFile)
{
    // Permission bits only bind an unprivileged process, so the test needs the macro to run as
    // one.
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("ro.txt", "[s]\r\nk=v\r\n");
    // The file is still readable at mode 0444, yet ParseFile gives no tree. Mode 0 below gives the
    // same result.
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    CConfigReader reader;
    EXPECT_EQ(reader.ParseFile("ro.txt"), nullptr);
    EXPECT_THAT(LoggedMessages(), Contains("File  ro.txt Cannot be opened"));
    // It is there, though: nothing may be written in its place.
    EXPECT_FALSE(reader.FoundNoFile());
    ASSERT_EQ(chmod("ro.txt", 0), 0);
    EXPECT_EQ(reader.ParseFile("ro.txt"), nullptr);
    EXPECT_FALSE(reader.FoundNoFile());
}

// ---- The reader's cap --------------------------------------------------------------------

// A file above the cap is refused from its size, before a byte of it is read: any read would
// fail and be counted. The size is the bytes on disk, so CR LF counts as two.
TEST_F(SettingsTest, ReaderRefusesAFileAboveItsCapUnread)
{
    const std::string lf = "[s]\nC=DE\nCN=Jane\n";
    const std::string crLf = CrLf(lf);
    struct Case {
        const char* name;
        std::string file;
        std::size_t cap;
        bool loads;
    };
    // The cap is inclusive: a file exactly at the cap loads, and one byte more is refused. The
    // last CR LF file would fit the cap without its CRs, but the size on disk is what counts.
    const Case cases[] = {
        {"LF lines at the cap", lf, lf.size(), true},
        {"LF lines a byte above it", lf, lf.size() - 1, false},
        {"CR LF lines at the cap", crLf, crLf.size(), true},
        {"CR LF lines a byte above it, their text below", crLf, crLf.size() - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("in.txt", c.file);
        WriteBytes("AppLog.txt", "");
        // Refused files get a fault at byte 0, so any read would register as a failure. Failures
        // staying 0 proves the refusal came before reading. Loading files get the fault past their
        // last byte.
        const vantrel_test::ReadFault fault("in.txt", c.loads ? c.file.size() : 0);
        CConfigReader reader(c.cap);
        const auto root = reader.ParseFile("in.txt");
        EXPECT_EQ(fault.Failures(), 0);
        EXPECT_FALSE(reader.FoundNoFile());
        if (c.loads) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(Dump(root.get()), "<>\n<[s]>\n{C}{DE}\n{CN}{Jane}\n");
        } else {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(LoggedMessages(),
                      (std::vector<std::string>{"Attempt to open File..[in.txt]",
                                                "File  in.txt Cannot be opened"}));
        }
    }
}

// A file that grows after its size was taken is held to the cap by the read itself: it loads
// while it stays within the cap and is refused once it gives one character more.
TEST_F(SettingsTest, ReaderRefusesAFileThatGrowsPastItsCapWhileRead)
{
    const std::string start = "[s]\nC=DE\n";
    const std::string added = "CN=Jane\n";
    const std::size_t grown = start.size() + added.size();
    // start is 9 bytes and added is 8, so grown is 17. A cap of 17 loads the grown file. A cap of
    // 16 passes the 9-byte size check but must still be refused.
    for (const std::size_t cap : {grown, grown - 1}) {
        SCOPED_TRACE(cap);
        WriteBytes("in.txt", start);
        WriteBytes("AppLog.txt", "");
        // The hook appends the extra line during a read of in.txt, after the reader has taken its
        // size.
        const vantrel_test::ReadHook grow(
            "in.txt", [&] { std::ofstream("in.txt", std::ios::binary | std::ios::app) << added; });
        CConfigReader reader(cap);
        const auto root = reader.ParseFile("in.txt");
        EXPECT_TRUE(grow.Ran());
        if (cap == grown) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(Dump(root.get()), "<>\n<[s]>\n{C}{DE}\n{CN}{Jane}\n");
        } else {
            EXPECT_EQ(root, nullptr);
            EXPECT_THAT(LoggedMessages(), Contains("File  in.txt Cannot be opened"));
        }
    }
}

// ---- Sections and entries ---------------------------------------------------------------

// "[s]" with the entries C=DE, ST=, O=Acme.
std::unique_ptr<CConfigObject> SubjectSection()
{
    auto section = std::make_unique<CConfigObject>();
    section->SetName("[s]");
    // The one-string constructor splits "C=DE" at the '='. The two-string one takes key and value
    // apart, and "ST" gets an empty value.
    section->AddEntry(std::make_unique<CConfigEntry>("C=DE"));
    section->AddEntry(std::make_unique<CConfigEntry>("ST", ""));
    section->AddEntry(std::make_unique<CConfigEntry>("O", "Acme"));
    return section;
}

TEST(ConfigObjectTest, FindsEntriesAndSectionsByTrimmedName)
{
    CConfigObject root;
    root.AddSection(SubjectSection());
    auto second = std::make_unique<CConfigObject>();
    second->SetName("[s]");
    second->AddEntry(std::make_unique<CConfigEntry>("C=FR"));
    root.AddSection(std::move(second));

    // " s " finds "[s]", and of two sections with that name the first wins. Key lookup trims
    // brackets but is case sensitive, so "c" misses. Null names find nothing.
    CConfigObject* section = root.FindSection(" s ");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->FindEntry("C")->GetValue(), "DE"); // the first of two "[s]"
    EXPECT_NE(section->FindEntry("[ST]"), nullptr);
    EXPECT_EQ(section->FindEntry("c"), nullptr);
    EXPECT_EQ(section->FindEntry(nullptr), nullptr);
    EXPECT_EQ(root.FindSection("S"), nullptr);
    EXPECT_EQ(root.FindSection(nullptr), nullptr);
    // Adding a null section or a null entry is refused with 0.
    EXPECT_EQ(root.AddSection(nullptr), 0);
    EXPECT_EQ(section->AddEntry(nullptr), 0);
}

TEST(ConfigObjectTest, RemoveEntryDeletesTheFirstMatchOnly)
{
    auto section = SubjectSection();
    section->AddEntry(std::make_unique<CConfigEntry>("ST", "second"));

    // Removal takes only the first "ST", the one with the empty value, and returns 1. The later
    // "ST" with "second" remains.
    EXPECT_EQ(section->RemoveEntry(" ST"), 1);
    ASSERT_NE(section->FindEntry("ST"), nullptr);
    EXPECT_EQ(section->FindEntry("ST")->GetValue(), "second");
    EXPECT_EQ(section->RemoveEntry("ST"), 1);
    EXPECT_EQ(section->FindEntry("ST"), nullptr);
    EXPECT_EQ(section->FormatText(), "[s]\nC=DE\nO=Acme\n");

    // No match and a null name both return 0 and leave the entries as they were.
    EXPECT_EQ(section->RemoveEntry("L"), 0);
    EXPECT_EQ(section->RemoveEntry(nullptr), 0);
    EXPECT_EQ(section->FormatText(), "[s]\nC=DE\nO=Acme\n");
    EXPECT_EQ(section->GetEntryCount(), 2U);
}

TEST(ConfigObjectTest, FormatTextWritesNameLineOnlyWhenNamed)
{
    auto section = SubjectSection();
    EXPECT_EQ(section->FormatText(), "[s]\nC=DE\nST=\nO=Acme\n");
    // GetTextLength counts the entry lines only, not the name line: 5 + 4 + 7 = 16 for "C=DE\n",
    // "ST=\n" and "O=Acme\n".
    EXPECT_EQ(section->GetTextLength(), std::string("C=DE\nST=\nO=Acme\n").size());

    CConfigObject root;
    // An unnamed object without entries formats to an empty string.
    EXPECT_EQ(root.FormatText(), "");
    root.AddEntry(std::make_unique<CConfigEntry>("top", "1"));
    root.AddSection(SubjectSection());
    EXPECT_EQ(root.FormatText(), "top=1\n"); // no child sections, no name line
}

TEST(ConfigObjectTest, WalksInOrderAndLookupsMoveTheCursor)
{
    auto section = SubjectSection();
    std::string keys;
    for (CConfigEntry* entry = section->GetFirstEntry(); entry != nullptr;
         entry = section->GetNextEntry())
        keys += entry->GetKey() + ";";
    EXPECT_EQ(keys, "C;ST;O;");
    // Once a walk has passed the last entry, GetNextEntry keeps giving null.
    EXPECT_EQ(section->GetNextEntry(), nullptr);

    // A walk goes on behind the entry that a lookup found.
    section->FindEntry("C");
    // FindEntry leaves the cursor on the entry it found, so the walk goes on with the entry after
    // it.
    ASSERT_NE(section->GetNextEntry(), nullptr);
    section->FindEntry("C");
    // After finding "C" again, the next entry is "ST".
    EXPECT_EQ(section->GetNextEntry()->GetKey(), "ST");

    // The section walk and its lookup keep a cursor of their own.
    CConfigObject root;
    for (const char* name : {"[a]", "[b]", "[c]"}) {
        auto child = std::make_unique<CConfigObject>();
        child->SetName(name);
        root.AddSection(std::move(child));
    }
    // Finding "[b]" moves the section cursor, so the next section is "[c]" and the one after that
    // is null. GetFirstSection goes back to "[a]".
    ASSERT_NE(root.FindSection("b"), nullptr);
    EXPECT_EQ(root.GetNextSection()->GetName(), "[c]");
    EXPECT_EQ(root.GetNextSection(), nullptr);
    EXPECT_EQ(root.GetFirstSection()->GetName(), "[a]");
    // Root has no entries, and its entry cursor is not moved by the section walk.
    EXPECT_EQ(root.GetNextEntry(), nullptr);

    CConfigObject empty;
    EXPECT_EQ(empty.GetFirstEntry(), nullptr);
    EXPECT_EQ(empty.GetFirstSection(), nullptr);
}

TEST(ConfigEntryTest, EntryTextsAreEditableInPlace)
{
    // Built from one string, the key is " CN " and the value " Jane ", blanks kept. GetKey and
    // GetValue hand out the stored strings, so TrimChars edits the entry itself.
    CConfigEntry entry(" CN = Jane ");
    EXPECT_EQ(entry.FormatLine(), " CN = Jane \n");
    EXPECT_EQ(entry.GetTextLength(), entry.FormatLine().size());
    TrimChars(entry.GetKey(), " ");
    TrimChars(entry.GetValue(), " ");
    EXPECT_EQ(entry.FormatLine(), "CN=Jane\n");
    // An empty value still keeps the '=' in the formatted line.
    entry.SetValue("");
    EXPECT_EQ(entry.FormatLine(), "CN=\n");
}

} // namespace
