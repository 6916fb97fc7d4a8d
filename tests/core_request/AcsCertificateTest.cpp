// Reading the ACS Publisher ID certificate in its many shapes, and its PEM text.
#include "core/AcsCertificate.h"
#include "ChildProcess.h"
#include "core/RequestData.h"
#include "RequestTestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using request_test::CertificateDer;
using request_test::CertificatePem;
using request_test::ChildOutcome;
using request_test::Input;

// Replaces every occurrence of `from`, left to right. The search goes on after the inserted text,
// so a replacement that holds `from` is not replaced again: with "\n" to "\r\n", the next search
// starts 2 bytes after the match, past the new CR LF.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each test gets its own temporary directory and a newly made certificate for "ACS Publisher". Its
// PEM text is the base from which the tests build the other file layouts.
class AcsCertificateTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_certificate = request_test::MakeCertificate("ACS Publisher");
        // An ASSERT in SetUp ends the test before its body runs, so no test uses a null
        // certificate.
        ASSERT_NE(m_certificate, nullptr);
        m_pem = CertificatePem(m_certificate.get());
    }

    // The code, and whether the certificate read is the fixture's.
    std::pair<int, bool> Load(const char* path)
    {
        // Load gives the loader's code and whether the certificate it read equals the fixture's
        // under X509_cmp. The certificate read is freed before returning, so every call can be
        // repeated on the same fixture.
        X509* read = nullptr;
        const int code = LoadAcsCertificate(path, &read);
        const bool same = read != nullptr && X509_cmp(read, m_certificate.get()) == 0;
        FreeAcsCertificate(read);
        return {code, same};
    }

    X509Ptr m_certificate;
    std::string m_pem;
};

TEST_F(AcsCertificateTest, ReadsDerAndEveryPemLayout)
{
    const std::string body = m_pem.substr(m_pem.find('\n') + 1); // without the begin line
    // One DER file and PEM variants with CR LF, CR alone, indentation with trailing blanks and
    // tabs, blank lines, text before the block and no final line end. Each must give code 0 and
    // the fixture's certificate.
    const std::pair<const char*, std::string> files[] = {
        {"der.cer", CertificateDer(m_certificate.get())},
        {"lf.pem", m_pem},
        {"crlf.pem", ReplaceAll(m_pem, "\n", "\r\n")},
        {"cr.pem", ReplaceAll(m_pem, "\n", "\r")},
        {"indented.pem", "   " + ReplaceAll(m_pem, "\n", "  \n\t ")},
        {"blank-lines.pem", ReplaceAll(m_pem, "\n", "\n\n   \n")},
        {"leading-text.pem", "Publisher ID issued to Acme\r\n\r\n" + m_pem},
        {"no-final-line-end.pem", m_pem.substr(0, m_pem.size() - 1)},
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(name, bytes);
        EXPECT_EQ(Load(name), std::make_pair(0, true)) << name;
    }
}

TEST_F(AcsCertificateTest, CodesForWhatIsNotACertificate)
{
    // Eight characters ten places into the first base64 line are replaced with characters outside
    // the base64 alphabet.
    std::string damaged = m_pem;
    const std::size_t secondLine = damaged.find('\n') + 1;
    damaged.replace(secondLine + 10, 8, "!!**!!**");
    std::string truncated = m_pem;
    // Despite its name, `third` is the start of the fourth line, that is, the third base64 line.
    // The erase removes that line with its LF, so the base64 text is still well formed but the DER
    // it decodes to is cut short.
    const std::size_t third = truncated.find('\n', truncated.find('\n', secondLine) + 1) + 1;
    truncated.erase(third, truncated.find('\n', third) + 1 - third); // drops one base64 line
    WriteBytes("damaged.pem", damaged);
    WriteBytes("truncated.pem", truncated);
    WriteBytes("text.txt", "just some text\r\nwith two lines\r\n");
    WriteBytes("empty.cer", "");
    std::filesystem::create_directory("folder.cer");
    ASSERT_EQ(::mkfifo("fifo.cer", 0600), 0);

    // Damaged, cut or non-certificate text gives 3, an empty file 2, and a missing file, a
    // directory or a FIFO 1.
    const std::pair<const char*, int> files[] = {
        {"damaged.pem", 3}, {"truncated.pem", 3}, {"text.txt", 3}, {"empty.cer", 2},
        {"missing.cer", 1}, {"folder.cer", 1},    {"fifo.cer", 1},
    };
    for (const auto& [name, expected] : files) {
        // The out parameter starts as the address of the fixture's member, so the test can see
        // whether the loader wrote it. Code 3 must set it to null, while codes 1 and 2 must leave
        // it alone. It is never freed or read as a certificate.
        X509* read = reinterpret_cast<X509*>(&m_certificate); // a marker, never freed
        const int code = LoadAcsCertificate(name, &read);
        EXPECT_EQ(code, expected) << name;
        // Only code 3 writes the out parameter, and then only as null.
        if (expected == 3)
            EXPECT_EQ(read, nullptr) << name;
        else
            EXPECT_EQ(read, reinterpret_cast<X509*>(&m_certificate)) << "left as it was: " << name;
    }
}

TEST_F(AcsCertificateTest, EncryptedPemBlockIsRefusedWithoutAPrompt)
{
    // Encryption headers make the library ask for a password; without the reader's own
    // answer it would prompt on the terminal and wait there. The reader drops blank lines,
    // but the library also takes a line of a control character for the blank line that
    // ends the headers.
    std::string encrypted = m_pem;
    // The two encryption headers and the line holding just 0x01 go right after the BEGIN line,
    // before the base64 body.
    encrypted.insert(encrypted.find('\n') + 1,
                     "Proc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,0123456789ABCDEF\n\x01\n");
    WriteBytes("encrypted.pem", encrypted);
    // The child's input is a terminal. A password prompt would show up in `outcome.terminal`, or
    // it would keep the child from finishing.
    const ChildOutcome outcome = request_test::RunInChild(Input::Terminal, [] {
        X509* read = nullptr;
        const int code = LoadAcsCertificate("encrypted.pem", &read);
        FreeAcsCertificate(read);
        return code;
    });
    EXPECT_TRUE(outcome.finished) << "waited for a password";
    // The child returns the loader's code, so the exit code is that code.
    EXPECT_EQ(outcome.exitCode, ACS_CERT_UNREADABLE);
    EXPECT_EQ(outcome.terminal, "");
}

TEST_F(AcsCertificateTest, PemTextHasLfLineEndsAndItsExactLength)
{
    WriteBytes("acs.der", CertificateDer(m_certificate.get()));
    WriteBytes("acs.pem", ReplaceAll(m_pem, "\n", "\r\n"));
    for (const char* name : {"acs.der", "acs.pem"}) {
        std::vector<char> text;
        // Both the DER file and the CR LF PEM file must give the fixture's PEM with LF line ends.
        // The returned length equals the vector's size, with no zero byte added.
        const int length = GetAcsCertificateText(name, text, "PEM");
        EXPECT_EQ(length, static_cast<int>(m_pem.size())) << name;
        EXPECT_EQ(std::string(text.begin(), text.end()), m_pem) << name;
        EXPECT_EQ(text.size(), m_pem.size()) << "no terminating zero";
    }
    // An rfind at position 0 tests that the string starts with the BEGIN line.
    EXPECT_EQ(m_pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0U);
    EXPECT_EQ(m_pem.find('\r'), std::string::npos);
}

TEST_F(AcsCertificateTest, PemTextRefusesOtherFormatsAndUnreadableFiles)
{
    WriteBytes("acs.der", CertificateDer(m_certificate.get()));
    WriteBytes("empty.cer", "");
    std::vector<char> text = {'x'};
    // Only the exact "PEM" is taken: the lowercase form, a trailing blank, the empty string, DER
    // and null all give -1.
    for (const char* format : {"DER", "pem", "PEM ", ""})
        EXPECT_EQ(GetAcsCertificateText("acs.der", text, format), -1) << format;
    EXPECT_EQ(GetAcsCertificateText("acs.der", text, nullptr), -1);
    EXPECT_EQ(GetAcsCertificateText("missing.cer", text, "PEM"), -1);
    EXPECT_EQ(GetAcsCertificateText("empty.cer", text, "PEM"), -1);
    // The vector still holds only 'x' after seven failing calls, so no failure clears or fills it.
    EXPECT_EQ(text, std::vector<char>{'x'}) << "left untouched on failure";
}

// A certificate is a few kilobytes: a file above 1 MiB is refused like a file that does not
// open, before it is read, and a read that fails is no certificate (not an empty file).
TEST_F(AcsCertificateTest, FilesAboveTheCapOrWithAReadErrorAreUnreadable)
{
    // Leading text is passed over, so the certificate can be padded to any size.
    std::string padding;
    // Padding grows by 64-byte lines (63 '#' plus LF) while one more line still fits. The last
    // line then fills the rest, so padding plus PEM is exactly kMaxSmallFileSize bytes.
    while (padding.size() + 64 + m_pem.size() < kMaxSmallFileSize)
        padding += std::string(63, '#') + "\n";
    padding += std::string(kMaxSmallFileSize - padding.size() - m_pem.size() - 1, '#') + "\n";
    WriteBytes("at-cap.pem", padding + m_pem);
    // One LF more than the file at the cap, so it is one byte above the cap.
    WriteBytes("above-cap.pem", "\n" + padding + m_pem);
    ASSERT_EQ(std::filesystem::file_size("at-cap.pem"), kMaxSmallFileSize);
    EXPECT_EQ(Load("at-cap.pem"), std::make_pair(0, true));
    std::vector<char> text;
    EXPECT_GT(GetAcsCertificateText("at-cap.pem", text, "PEM"), 0);

    // Reading /proc/self/mem at its start fails, so it stands for a file that opens but cannot be
    // read. It must get the same codes as the file above the cap.
    for (const char* path : {"above-cap.pem", "/proc/self/mem"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Load(path).first, ACS_CERT_CANNOT_OPEN);
        EXPECT_EQ(ReadAcsCertificateSubject(path).status, ACS_CERT_CANNOT_OPEN);
        text = {'x'};
        EXPECT_EQ(GetAcsCertificateText(path, text, "PEM"), -1);
        EXPECT_EQ(text, std::vector<char>{'x'});
    }
}

// A 1 GiB file (sparse, so it takes no disk) is refused without being read: the readers
// run in a child whose address space has room for the program and a few megabytes more.
TEST_F(AcsCertificateTest, HugeFileIsRefusedWithLittleMemory)
{
    constexpr off_t kGiB = off_t{1} << 30;
    for (const char* name : {"huge.cer", "huge.pem"}) {
        // ftruncate on an empty file makes a sparse 1 GiB file of zero bytes.
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kGiB), 0);
        ::close(fd);
    }
    // The PEM is written first, then truncate extends the file to 1 GiB with zero bytes after it.
    WriteBytes("huge.pem", m_pem); // the start of the file is a real certificate
    ASSERT_EQ(::truncate("huge.pem", kGiB), 0);

    const ChildOutcome outcome = request_test::RunInChild(Input::DevNull, [] {
        // 64 MiB of address space. Exit code 10 says the limit could not be set, which no mix of
        // the failure bits 1, 2 and 4 can give.
        if (!request_test::LimitAddressSpace(rlim_t{64} << 20))
            return 10;
        // Bit 1 is the loader, bit 2 the subject reader and bit 4 the PEM text. Exit code 0 means
        // all three refused both files.
        int failures = 0;
        for (const char* path : {"huge.cer", "huge.pem"}) {
            X509* read = nullptr;
            if (LoadAcsCertificate(path, &read) != ACS_CERT_CANNOT_OPEN || read != nullptr)
                failures |= 1;
            if (ReadAcsCertificateSubject(path).status != ACS_CERT_CANNOT_OPEN)
                failures |= 2;
            std::vector<char> text;
            if (GetAcsCertificateText(path, text, "PEM") != -1)
                failures |= 4;
        }
        return failures;
    });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
}

// ---- Subject and expiry ------------------------------------------------------------------

struct Attribute {
    // OBJ_txt2obj with no_name 0 takes either form.
    const char* type; // a short name or a dotted OID
    // With an ASN.1 string type, the bytes are stored as given, without conversion.
    int stringType;   // MBSTRING_UTF8, or an ASN.1 string type for the bytes as they are
    std::string bytes;
};

// A self-signed certificate with the subject, valid from `notBefore` to `notAfter` seconds
// from now, as DER.
std::string CertificateWith(const std::vector<Attribute>& subject, long notBefore = -3600,
                            long notAfter = 86400)
{
    // A new P-256 key is made for each certificate, and the same key signs it, so it is
    // self-signed.
    const EvpPkeyPtr key(EVP_EC_gen("P-256"));
    const X509Ptr certificate(X509_new());
    X509* x = certificate.get();
    // Version value 2 means an X.509 v3 certificate.
    X509_set_version(x, 2);
    // X509_gmtime_adj sets each time as the current time plus the given seconds, so negative
    // values lie in the past.
    X509_gmtime_adj(X509_getm_notBefore(x), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(x), notAfter);
    X509_NAME* name = X509_get_subject_name(x);
    for (const Attribute& attribute : subject) {
        const Asn1ObjectPtr type(OBJ_txt2obj(attribute.type, 0));
        // Position -1 appends the entry, and set 0 puts it in an RDN of its own, which keeps the
        // given order.
        EXPECT_EQ(X509_NAME_add_entry_by_OBJ(
                      name, type.get(), attribute.stringType,
                      reinterpret_cast<const unsigned char*>(attribute.bytes.data()),
                      static_cast<int>(attribute.bytes.size()), -1, 0),
                  1)
            << attribute.type;
    }
    // The issuer is the subject, which fits the self-signature.
    X509_set_issuer_name(x, name);
    X509_set_pubkey(x, key.get());
    EXPECT_GT(X509_sign(x, key.get(), EVP_sha256()), 0);
    return CertificateDer(x);
}

using Entries = std::vector<std::tuple<std::string, std::string, bool>>;

// Turns the entries into tuples so EXPECT_EQ can compare them with a literal list and print both
// on a mismatch.
Entries EntriesOf(const AcsCertificateSubject& read)
{
    Entries entries;
    for (const SubjectEntry& entry : read.entries)
        entries.emplace_back(entry.type, entry.value, entry.readable);
    return entries;
}

class AcsSubjectTest : public vantrel_test::TempDirTest {};

TEST_F(AcsSubjectTest, EntriesComeOneByOneInTheCertificatesOrder)
{
    // Values that look like name syntax (a line end, "CN=", a comma) must come back as they are,
    // each in its own entry. The BMPString's two-byte characters come back as UTF-8.
    WriteBytes("acs.cer", CertificateWith({{"ST", MBSTRING_UTF8, "Bavaria"},
                                           {"C", MBSTRING_UTF8, "DE"},
                                           {"CN", MBSTRING_UTF8, "acme\nCN=evil"},
                                           {"O", MBSTRING_UTF8, "Acme, CN=x"},
                                           {"L", MBSTRING_UTF8, "M\xC3\xBCnchen"},
                                           {"OU", V_ASN1_BMPSTRING, std::string("\0M\0\xFC", 4)},
                                           {"serialNumber", MBSTRING_UTF8, "123"}}));
    const AcsCertificateSubject read = ReadAcsCertificateSubject("acs.cer");
    EXPECT_EQ(read.status, ACS_CERT_READ);
    EXPECT_EQ(EntriesOf(read), (Entries{{"ST", "Bavaria", true},
                                        {"C", "DE", true},
                                        {"CN", "acme\nCN=evil", true},
                                        {"O", "Acme, CN=x", true},
                                        {"L", "M\xC3\xBCnchen", true},
                                        {"OU", "M\xC3\xBC", true},
                                        {"serialNumber", "123", true}}));
    EXPECT_FALSE(read.expired);
}

TEST_F(AcsSubjectTest, EntryOfATypeWithoutShortNameIsUnreadable)
{
    // An OID with no short name gives an entry with an empty type, an empty value and readable
    // false. The entries after it are still read.
    WriteBytes("acs.cer", CertificateWith({{"C", MBSTRING_UTF8, "DE"},
                                           {"1.2.3.4", MBSTRING_UTF8, "unknown type"},
                                           {"CN", MBSTRING_UTF8, "after"}}));
    const AcsCertificateSubject read = ReadAcsCertificateSubject("acs.cer");
    EXPECT_EQ(read.status, ACS_CERT_READ);
    EXPECT_EQ(EntriesOf(read),
              (Entries{{"C", "DE", true}, {"", "", false}, {"CN", "after", true}}));
}

TEST_F(AcsSubjectTest, ExpiredWhenTheEndOfValidityHasPassed)
{
    // The "not yet valid" case is not expired, so only the end of validity counts.
    const struct {
        const char* what;
        long notBefore;
        long notAfter;
        bool expired;
    } cases[] = {
        {"valid", -3600, 86400, false},
        {"ended an hour ago", -7200, -3600, true},
        {"not yet valid", 86400, 2 * 86400, false},
    };
    for (const auto& c : cases) {
        WriteBytes("acs.pem",
                   CertificateWith({{"CN", MBSTRING_UTF8, "acme"}}, c.notBefore, c.notAfter));
        const AcsCertificateSubject read = ReadAcsCertificateSubject("acs.pem");
        EXPECT_EQ(read.status, ACS_CERT_READ) << c.what;
        EXPECT_EQ(read.expired, c.expired) << c.what;
        EXPECT_EQ(read.entries.size(), 1U) << c.what;
    }
}

TEST_F(AcsSubjectTest, FilesThatAreNotReadGiveTheirCodeAndNoEntries)
{
    WriteBytes("empty.cer", "");
    WriteBytes("damaged.cer",
               "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    // The library decodes no name whose value does not convert to UTF-8.
    WriteBytes("not-utf8.cer", CertificateWith({{"O", V_ASN1_UTF8STRING, "\xFF\xFE"}}));
    const std::pair<const char*, int> files[] = {
        {"missing.cer", ACS_CERT_CANNOT_OPEN},
        {"empty.cer", ACS_CERT_EMPTY},
        {"damaged.cer", ACS_CERT_UNREADABLE},
        {"not-utf8.cer", ACS_CERT_UNREADABLE},
    };
    for (const auto& [name, code] : files) {
        const AcsCertificateSubject read = ReadAcsCertificateSubject(name);
        EXPECT_EQ(read.status, code) << name;
        EXPECT_TRUE(read.entries.empty()) << name;
        EXPECT_FALSE(read.expired) << name;
    }
    // A null path gives the same code as a missing file.
    EXPECT_EQ(ReadAcsCertificateSubject(nullptr).status, ACS_CERT_CANNOT_OPEN);
}

TEST(JoinTrimmedLinesTest, Examples)
{
    // Each line is trimmed, blank lines in between are dropped, CR alone also ends a line, and the
    // lines are joined with the given separator. Per these rows, a final line of only blanks
    // leaves a separator after the last text, but a final line end does not.
    const std::pair<std::string, std::string> rows[] = {
        {"A\n   \nB", "A\r\nB"},
        {"A\nB\n   ", "A\r\nB\r\n"},
        {"  lonely text\t ", "lonely text"},
        {"\r\n\r\n  A  \r\r\n\n\tB\t\r\n", "A\r\nB"},
        {"A\rB\rC", "A\r\nB\r\nC"},
        {"", ""},
        {"\r\n\r\n", ""},
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(JoinTrimmedLines(input, "\r\n"), expected) << input;
}

} // namespace
