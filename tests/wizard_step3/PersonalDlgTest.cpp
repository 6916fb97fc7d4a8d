// The personal details page: loading and saving the subject section, the checks, Clear All
// and its enable rule, and the ACS mode with certificates made here with the crypto library.
#include "wizard_step1/PageTestSupport.h"

#include "core/ConfigObject.h"
#include "core/OpenSslHandles.h"
#include "resources/StringTable.h"
#include "wizard/base/ComboBox.h"
#include "wizard/pages/PersonalDlg.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace {

using vantrel_test::LogTexts;
using vantrel_test::PageTest;

// Dialog item IDs of the page's controls, as passed to SetDlgItemText, GetDlgItemText,
// IsWindowEnabled and HasFocus; the label and picture IDs used further down are written out where
// they are checked.
enum : int {
    kCompany = 1015,
    kDivision = 1016,
    kCommonName = 1017,
    kState = 1029,
    kCity = 1030,
    kCountry = 1033,
    kClearAll = 1099,
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// The messages of a certificate that cannot be used, as the user reads them.
constexpr const char* kBadSubject = "Error when parsing ACS Pub ID Distinguished Name.";
constexpr const char* kExpired = "ACS Publisher ID has expired.";
// The trailing blank is part of the text the page is expected to show, so the message is kept here
// exactly as it appears.
constexpr const char* kParseFailedBefore =
    "Cannot continue due to previous ACS Pub ID parse failure. ";

// One subject attribute for WriteCertificate: an OpenSSL NID and the UTF-8 bytes stored under it.
struct Attribute {
    int nid;
    std::string value;
};

// A self-signed certificate with the given subject, valid from `notBefore` to `notAfter`
// seconds from now, written as PEM or DER.
void WriteCertificate(const std::string& path, const std::vector<Attribute>& subject,
                      long notBefore = -3600, long notAfter = 86400, bool pem = true)
{
    // The key is generated once, on the first call, and every certificate in the run is signed
    // with it. Because the helper returns void, the ASSERT macros can end it early and still mark
    // the calling test as failed.
    static EVP_PKEY* const key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    // The handle keeps the certificate for the whole function; the raw pointer x is only borrowed
    // from it for the OpenSSL calls.
    const X509Ptr certificate(X509_new());
    X509* x = certificate.get();
    // X.509 versions count from zero, so 2 requests a version 3 certificate.
    ASSERT_EQ(X509_set_version(x, 2), 1);
    // Every certificate gets the same serial number; no test here looks at it.
    ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
    // X509_gmtime_adj sets the time to now plus the offset in seconds. With the defaults of -3600
    // and 86400, the certificate is valid from an hour ago until a day from now. With -7200 and
    // -3600, it already expired an hour ago.
    X509_gmtime_adj(X509_getm_notBefore(x), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(x), notAfter);
    X509_NAME* name = X509_get_subject_name(x);
    // Attributes go into the name in vector order. A location of -1 appends each one at the end,
    // and a set value of 0 gives each attribute its own RDN. MBSTRING_UTF8 tells the library the
    // bytes are UTF-8.
    for (const Attribute& attribute : subject) {
        ASSERT_EQ(X509_NAME_add_entry_by_NID(
                      name, attribute.nid, MBSTRING_UTF8,
                      reinterpret_cast<const unsigned char*>(attribute.value.data()),
                      static_cast<int>(attribute.value.size()), -1, 0),
                  1);
    }
    // Making the issuer equal to the subject makes the certificate self-signed. This comes after
    // the loop, because the name is read only once the subject is complete.
    ASSERT_EQ(X509_set_issuer_name(x, name), 1);
    ASSERT_EQ(X509_set_pubkey(x, key), 1);
    // The public key is set before signing because the signature covers it. X509_sign returns the
    // signature length, so any positive value means success.
    ASSERT_GT(X509_sign(x, key, EVP_sha256()), 0);
    // Binary mode keeps DER bytes exactly as written.
    const BioPtr file(BIO_new_file(path.c_str(), "wb"));
    ASSERT_NE(file, nullptr);
    // Both writers return 1 on success, so one assertion covers the PEM and DER paths.
    ASSERT_EQ(pem ? PEM_write_bio_X509(file.get(), x) : i2d_X509_bio(file.get(), x), 1);
}

// Six attributes in the order Country, State, City, Company, Division, Common Name, matching the
// six fields of the page.
const std::vector<Attribute> kFullSubject = {
    {NID_countryName, "DE"},
    {NID_stateOrProvinceName, "Bavaria"},
    {NID_localityName, "Munich"},
    {NID_organizationName, "Acme GmbH"},
    {NID_organizationalUnitName, "Phones"},
    {NID_commonName, "acme.example"},
};

// Each test gets a shown page bound to the [req_distinguished_name] section of the configuration
// in m_ssl. m_record, m_ui and m_ssl come from PageTest.
class PersonalDlgTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_section = m_ssl->FindSection("[req_distinguished_name]");
        ASSERT_NE(m_section, nullptr);
        // Every test starts in own-details mode; EnterWithCertificate is the only place that turns
        // ACS mode on.
        m_record.SetAcsPubId(false);
        m_page = CreatePage<CPersonalDlg>(m_section);
        ShowFrame(m_page);
    }

    void Set(int id, const std::string& text) { m_page->SetDlgItemText(id, text); }
    std::string Text(int id) const { return m_page->GetDlgItemText(id); }
    CComboBox* Countries() const { return m_page->Item<CComboBox>(kCountry); }

    // Entries are removed one at a time by the key of the current first entry until none remain.
    // The new ones are then added in the given order, so the order Section() reports is known.
    void SetSection(const Entries& entries)
    {
        while (m_section->GetEntryCount() > 0)
            m_section->RemoveEntry(m_section->GetFirstEntry()->GetKey().c_str());
        for (const auto& [key, value] : entries)
            m_section->AddEntry(std::make_unique<CConfigEntry>(key, value));
    }

    // The entries are walked with the section's first/next cursor, keeping their stored order.
    // Tests compare whole vectors, so both order and values are checked.
    Entries Section() const
    {
        Entries entries;
        for (CConfigEntry* entry = m_section->GetFirstEntry(); entry != nullptr;
             entry = m_section->GetNextEntry())
            entries.emplace_back(entry->GetKey(), entry->GetValue());
        return entries;
    }

    // A country chosen by the user, as the list reports it.
    void ChooseCountry(const std::string& name)
    {
        // The match is exact on the displayed name, such as "GERMANY". The assertion fails, naming
        // the country, when the list does not hold it, for example after a failed certificate has
        // emptied the list.
        const int index = Countries()->findText(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_GE(index, 0) << name;
        Countries()->setCurrentIndex(index);
        // Qt emits activated only for user interaction, not for setCurrentIndex. Emitting it here
        // makes the page react as if the user had picked the entry.
        emit Countries()->activated(index);
    }

    // Fills only the three required fields, with values that pass every check. City, Division and
    // Common Name keep whatever they held.
    void FillValid()
    {
        ChooseCountry("GERMANY");
        Set(kState, "Bavaria");
        Set(kCompany, "Acme");
    }

    // The mode and the file path must be in the record before OnEnterPage, because the page reads
    // them when it is entered.
    void EnterWithCertificate(const std::string& path)
    {
        m_record.SetAcsPubId(true);
        m_record.SetAcsCertFile(path.c_str());
        m_page->OnEnterPage();
    }

    CConfigObject* m_section = nullptr;
    CPersonalDlg* m_page = nullptr;
};

TEST_F(PersonalDlgTest, LoadsTheSectionAndSavesItBack)
{
    const Entries stored = {{"C", "DE"},        {"ST", "Bavaria"}, {"L", "Munich"},
                            {"O", "Acme GmbH"}, {"OU", "Phones"},  {"CN", "acme.example"}};
    SetSection(stored);
    EXPECT_EQ(m_page->OnEnterPage(), 0);
    EXPECT_EQ(Text(kCountry), "GERMANY");
    EXPECT_EQ(Text(kState), "Bavaria");
    EXPECT_EQ(Text(kCity), "Munich");
    EXPECT_EQ(Text(kCompany), "Acme GmbH");
    EXPECT_EQ(Text(kDivision), "Phones");
    EXPECT_EQ(Text(kCommonName), "acme.example");
    // More than 200 entries shows that the full country list was loaded, not just the stored one.
    EXPECT_GT(Countries()->GetCount(), 200);
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(Section(), stored);
    // A full round trip shows no message box at all.
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(PersonalDlgTest, SelectedCountryIsStoredAsTheCodeOfItsFirstEntry)
{
    m_page->OnEnterPage();
    FillValid();
    ChooseCountry("FRANCE"); // FRANCE=FR comes before a second FRANCE entry in the table
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_ssl->FindEntry("[req_distinguished_name]", "C")->GetValue(), "FR");
}

TEST_F(PersonalDlgTest, UnknownCodeSelectsNothingAndNextAsksForACountry)
{
    // The codes are matched case-sensitively: lowercase "de" finds nothing, just like the unknown
    // "XX". With no country selected, Next stops at the first check.
    for (const char* code : {"de", "XX"}) {
        SCOPED_TRACE(code);
        SetSection({{"C", code}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", ""}});
        m_page->OnEnterPage();
        EXPECT_EQ(Countries()->GetCurSel(), -1);
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage("Select a country from combo box"));
        EXPECT_TRUE(m_page->HasFocus(kCountry));
        m_ui.Clear();
    }
}

// The section starts without L and OU. After the first save it holds only C, ST, O and CN. City
// and Division typed on a later visit are appended after those keys, City first.
TEST_F(PersonalDlgTest, OptionalKeysAreRemovedWhenEmptyAndAppendedWhenTypedLater)
{
    m_page->OnEnterPage();
    FillValid();
    Set(kCommonName, "acme.example");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(Section(),
              (Entries{{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", "acme.example"}}));
    m_page->OnEnterPage();
    Set(kCity, "Munich");
    Set(kDivision, "Phones");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(Section(), (Entries{{"C", "DE"},
                                  {"ST", "Bavaria"},
                                  {"O", "Acme"},
                                  {"CN", "acme.example"},
                                  {"L", "Munich"},
                                  {"OU", "Phones"}}));
}

// Next copies the Company into an empty Common Name, both in the field and in the stored CN; for
// example, O=Acme gives CN=Acme.
TEST_F(PersonalDlgTest, EmptyCommonNameTakesTheCompany)
{
    SetSection({{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}});
    m_page->OnEnterPage();
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(Text(kCommonName), "Acme");
    EXPECT_EQ(Section(), (Entries{{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", "Acme"}}));
}

// When the section has S but no ST, the State is read from S and written back to S. No ST key is
// created.
TEST_F(PersonalDlgTest, StateIsKeptUnderSWhenTheSectionHasNoST)
{
    SetSection({{"C", "DE"}, {"S", "Bavaria"}, {"O", "Acme"}, {"CN", "x"}});
    m_page->OnEnterPage();
    EXPECT_EQ(Text(kState), "Bavaria");
    Set(kState, "Saxony");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(Section(), (Entries{{"C", "DE"}, {"S", "Saxony"}, {"O", "Acme"}, {"CN", "x"}}));

    SetSection({{"C", "DE"}, {"O", "Acme"}, {"CN", "x"}}); // neither: no State value is written
    // SaveToStore is called directly here. The State field still holds "Saxony", yet with neither
    // key present nothing is written for it.
    m_page->SaveToStore();
    EXPECT_EQ(Section(), (Entries{{"C", "DE"}, {"O", "Acme"}, {"CN", "x"}}));
}

// Checks run Country, then State, then Company. The focus moves to the first failing field.
// Blanks-only values count as empty, while surrounding blanks on a real value are accepted.
TEST_F(PersonalDlgTest, ChecksInOrderWithTheirFocus)
{
    m_page->OnEnterPage();
    struct Case {
        const char* country;
        const char* state;
        const char* company;
        const char* message; // nullptr: valid
        int focus;
    };
    const Case cases[] = {
        {nullptr, "Bavaria", "Acme", "Select a country from combo box", kCountry},
        {nullptr, "", "", "Select a country from combo box", kCountry}, // all three missing
        {"GERMANY", "", "Acme", "Enter State", kState},
        {"GERMANY", " \t ", "Acme", "Enter State", kState},
        {"GERMANY", "", "", "Enter State", kState},          // the State before the Company
        {"GERMANY", "", "\xC3\x96y", "Enter State", kState}, // before the text check
        {"GERMANY", "Bavaria", "  ", "Enter Organization", kCompany},
        {"GERMANY", "Bavaria\t", "", "Enter Organization", kCompany},
        // A certificate that could not be read stops the page before any field is checked;
        // the focus stays.
        {nullptr, "", "Not available", kParseFailedBefore, kCity},
        {"GERMANY", " Bavaria ", "Acme", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + "|" + c.company);
        if (c.country != nullptr)
            ChooseCountry(c.country);
        else
            Countries()->SetCurSel(-1);
        Set(kState, c.state);
        Set(kCompany, c.company);
        // The City is never the field a failing check moves to, so seeing focus still here proves
        // the page left it alone.
        m_page->SetFocus(kCity);
        // Messages are cleared per case so that ExpectOneMessage sees only this case's box.
        m_ui.Clear();
        if (c.message == nullptr) {
            EXPECT_EQ(m_page->ValidatePage(), 1);
            EXPECT_TRUE(m_ui.Messages().empty());
            continue;
        }
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(c.message, "Error", MB_OK));
        EXPECT_TRUE(m_page->HasFocus(c.focus));
    }
    // The field keeps its blanks, and so does the stored value.
    m_page->OnLeavePage();
    // The last case left " Bavaria " in the field, and it is stored with its blanks kept.
    EXPECT_EQ(m_ssl->FindEntry("[req_distinguished_name]", "ST")->GetValue(), " Bavaria ");
}

// Each of the five text fields in turn gets one value that is not printable ASCII: multibyte
// UTF-8, a tab, or the DEL byte 0x7F. The message names the field's label, the focus moves there,
// and the section stays as it was.
TEST_F(PersonalDlgTest, NextRefusesASubjectTextThatIsNotPrintableAscii)
{
    m_page->OnEnterPage();
    const struct {
        int field;
        const char* name;
        std::string text;
    } cases[] = {
        {kCity, "City", "M\xC3\xBCnchen"},
        {kState, "State", "Bavaria\t"},
        {kCompany, "Company", "\xC3\x96y"},
        {kDivision, "Division", "a\x7F"},
        {kCommonName, "Common Name", "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillValid();
        m_page->SetDlgItemText(c.field, c.text);
        m_page->SetFocus(kCountry);
        m_ui.Clear();
        const Entries before = Section();
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(std::string("Error when checking the ") + c.name +
                                                     " field: only printable ASCII characters "
                                                     "can be used.",
                                                 "Error", MB_OK));
        EXPECT_TRUE(m_page->HasFocus(c.field));
        EXPECT_EQ(Section(), before);
        // Emptying the bad field again leaves exactly one offending field for the next case.
        m_page->SetDlgItemText(c.field, "");
    }
    // The first such field from the top is named.
    FillValid();
    Set(kCommonName, "\xC3\xA9");
    Set(kCity, "\xC3\xA9");
    m_ui.Clear();
    EXPECT_EQ(m_page->ValidatePage(), 0);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].text.find("City"), std::string::npos);
    EXPECT_TRUE(m_page->HasFocus(kCity));
}

// The Company text "Not available" is the placeholder the page shows after a certificate failure.
// Typed in own-details mode, it still makes Next report the parse failure without moving the
// focus. SaveToStore then returns 0 and changes nothing.
TEST_F(PersonalDlgTest, CompanyNotAvailableStopsNextAndBackSavesNothing)
{
    m_page->OnEnterPage();
    FillValid();
    Set(kCompany, "Not available");
    m_page->SetFocus(kCity);
    const Entries before = Section();
    EXPECT_EQ(m_page->ValidatePage(), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(kParseFailedBefore, "Error"));
    EXPECT_TRUE(m_page->HasFocus(kCity));
    EXPECT_EQ(m_page->SaveToStore(), 0);
    EXPECT_EQ(Section(), before);
}

// Saving for Back skips validation: an empty State is stored as an empty value, and no message
// appears.
TEST_F(PersonalDlgTest, BackStoresTheFieldsUnchecked)
{
    SetSection({{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", "x"}});
    m_page->OnEnterPage();
    Set(kState, "");
    m_page->SaveToStore();
    EXPECT_EQ(m_ssl->FindEntry("[req_distinguished_name]", "ST")->GetValue(), "");
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(PersonalDlgTest, ClearAllAsksFirstAndEmptiesTextsAndValues)
{
    const Entries stored = {{"C", "DE"},   {"ST", "Bavaria"}, {"L", "Munich"},
                            {"O", "Acme"}, {"OU", "Phones"},  {"CN", "acme.example"}};
    SetSection(stored);
    m_page->OnEnterPage();
    const int countries = Countries()->GetCount();
    ASSERT_TRUE(m_page->IsWindowEnabled(kClearAll));

    // MB_DEFBUTTON2 makes No the default answer. Answering No leaves both the fields and the
    // section as they were.
    m_ui.AnswerNext(IDNO);
    m_page->Item<QPushButton>(kClearAll)->click();
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessage("Are you sure you want to clear all details?", "",
                                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(Section(), stored);
    EXPECT_EQ(Text(kCity), "Munich");
    EXPECT_EQ(Text(kCountry), "GERMANY");

    m_ui.AnswerNext(IDYES);
    m_page->Item<QPushButton>(kClearAll)->click();
    // Answering Yes empties the five text fields and sets all six keys to empty values, keeping
    // the keys. It also removes the country selection while keeping the list, and disables the
    // button since nothing is left to clear.
    for (int id : {kState, kCity, kCompany, kDivision, kCommonName})
        EXPECT_EQ(Text(id), "") << id;
    EXPECT_EQ(Section(),
              (Entries{{"C", ""}, {"ST", ""}, {"L", ""}, {"O", ""}, {"OU", ""}, {"CN", ""}}));
    EXPECT_EQ(Countries()->GetCurSel(), -1);
    EXPECT_EQ(Countries()->GetCount(), countries);
    EXPECT_FALSE(m_page->IsWindowEnabled(kClearAll));
}

// The button state is checked right after each single change, so the rule is applied on every
// edit. Any non-empty field or a chosen country enables it. Only a State of exactly "N/A" does not
// count; "N/B" does.
TEST_F(PersonalDlgTest, ClearAllIsEnabledByAnyDetailButAStateOfNA)
{
    SetSection({{"C", ""}, {"ST", ""}, {"O", ""}, {"CN", ""}});
    m_page->OnEnterPage();
    EXPECT_FALSE(m_page->IsWindowEnabled(kClearAll));
    Set(kState, "N/A");
    EXPECT_FALSE(m_page->IsWindowEnabled(kClearAll));
    Set(kState, "N/B");
    EXPECT_TRUE(m_page->IsWindowEnabled(kClearAll));
    Set(kState, "");
    EXPECT_FALSE(m_page->IsWindowEnabled(kClearAll));
    for (int id : {kCity, kCompany, kDivision, kCommonName}) {
        Set(id, "x");
        EXPECT_TRUE(m_page->IsWindowEnabled(kClearAll)) << id;
        Set(id, "");
        EXPECT_FALSE(m_page->IsWindowEnabled(kClearAll)) << id;
    }
    ChooseCountry("CANADA");
    EXPECT_TRUE(m_page->IsWindowEnabled(kClearAll));
}

TEST_F(PersonalDlgTest, CharactersFrom128UpCannotBeTyped)
{
    m_page->OnEnterPage();
    auto* state = m_page->Item<QLineEdit>(kState);
    state->setFocus();
    // Typing goes through key events, unlike SetDlgItemText. The ü (code 252) is dropped, while
    // "~" (126) is kept. Text set directly can still hold such characters, which is why
    // ValidatePage checks them too.
    vantrel_test::TypeText(state, QString::fromUtf8("M\xC3\xBCnchen~"));
    EXPECT_EQ(Text(kState), "Mnchen~");
}

TEST_F(PersonalDlgTest, LabelsAndLog)
{
    m_page->OnEnterPage();
    const std::pair<int, const char*> labels[] = {
        {1021, "* Country:"},
        {1022, "* State:"},
        {1025, "* Company:"},
        {1023, "City:"},
        {1026, "Division:"},
        {1027, "Common Name:"},
        {1028, " ( Enter your domain name )"},
        {1012, "Step 3: Personal Information"},
        {1099, "Clear All"},
        {1032, "Required Field *"},
    };
    for (const auto& [id, text] : labels)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(Text(1059),
              "Enter your personal information in the following fields. All fields in this "
              "screen are mandatory. The Common Name can be your company name, URL or an "
              "individual employee's name. The information you provide in this page goes into "
              "the Developer Certificate you subsequently request using the Certificate Request "
              "file produced by this wizard.");
    for (int hidden : {1020, 1031, 1019, 1024, 1028})
        EXPECT_FALSE(m_page->IsWindowVisible(hidden)) << hidden;

    // A Next produces two "validated" lines before the save, and the test expects both.
    FillValid();
    ASSERT_TRUE(Next(m_page));
    const std::vector<std::string> expected = {
        "Entering Personal Dialog..",
        "Countries are populated in the combobox",
        "Personal Information dialog data is loaded from file",
        "Personal information fields are validated",
        "Personal information fields are validated",
        "Personal Information dialog data is saved",
        "Exiting Personal Dialog..",
    };
    EXPECT_EQ(LogTexts(), expected);
}

// Without a section, OnEnterPage returns -1 and logs the error. Saving still fills the empty
// Common Name from the Company, but only in the field.
TEST_F(PersonalDlgTest, WithoutASectionOnlyTheFieldsChange)
{
    CPersonalDlg* orphan = CreatePage<CPersonalDlg>(nullptr);
    EXPECT_EQ(orphan->OnEnterPage(), -1);
    EXPECT_EQ(LogTexts().back(), "Error Loading Personal Info..Configuration");
    orphan->SetDlgItemText(kCompany, "Acme");
    orphan->SaveToStore();
    EXPECT_EQ(orphan->GetDlgItemText(kCommonName), "Acme");
}

TEST_F(PersonalDlgTest, AcsCertificateFillsSixDisabledFieldsAndMovesTheStateLast)
{
    // The same subject is written once as PEM and once as DER, and both must load alike.
    for (const bool pem : {true, false}) {
        SCOPED_TRACE(pem ? "PEM" : "DER");
        SetSection({{"C", ""}, {"ST", "old"}, {"L", ""}, {"O", ""}, {"OU", ""}, {"CN", ""}});
        WriteCertificate("acs.cer", kFullSubject, -3600, 86400, pem);
        EnterWithCertificate("acs.cer");
        EXPECT_TRUE(m_ui.Messages().empty());
        EXPECT_EQ(Text(kCountry), "GERMANY");
        EXPECT_EQ(Text(kState), "Bavaria");
        EXPECT_EQ(Text(kCity), "Munich");
        EXPECT_EQ(Text(kCompany), "Acme GmbH");
        EXPECT_EQ(Text(kDivision), "Phones");
        EXPECT_EQ(Text(kCommonName), "acme.example");
        for (int id : {kCountry, kState, kCity, kCompany, kDivision, kCommonName, kClearAll})
            EXPECT_FALSE(m_page->IsWindowEnabled(id)) << id;
        // On entry, the ST entry is moved to the end and its old value "old" is emptied. The other
        // keys keep their place.
        EXPECT_EQ(Section(),
                  (Entries{{"C", ""}, {"L", ""}, {"O", ""}, {"OU", ""}, {"CN", ""}, {"ST", ""}}));
        ASSERT_TRUE(Next(m_page));
        // Next then writes the certificate's values into those keys, with ST still last.
        EXPECT_EQ(Section(), (Entries{{"C", "DE"},
                                      {"L", "Munich"},
                                      {"O", "Acme GmbH"},
                                      {"OU", "Phones"},
                                      {"CN", "acme.example"},
                                      {"ST", "Bavaria"}}));
    }
}

// For each rejected subject, the five text fields show "Not available" and the country list is
// emptied. A certificate not yet valid is accepted, since only the end date is checked here.
TEST_F(PersonalDlgTest, AcsCertificateSubjectsThatCannotBeUsed)
{
    struct Case {
        const char* what;
        std::vector<Attribute> subject;
        long notBefore;
        long notAfter;
        const char* message; // nullptr: accepted
    };
    std::vector<Attribute> withEmail = kFullSubject;
    withEmail.push_back({NID_pkcs9_emailAddress, "dev@acme.example"});
    const std::vector<Case> cases = {
        {"e-mail attribute", withEmail, -3600, 86400, kBadSubject},
        {"expired", kFullSubject, -7200, -3600, kExpired},
        {"expired with e-mail", withEmail, -7200, -3600, kExpired},
        {"not yet valid", kFullSubject, 86400, 2 * 86400, nullptr},
        {"line break", {{NID_commonName, "acme\nCN=evil"}}, -3600, 86400, kBadSubject},
        {"value with CN=", {{NID_organizationName, "Acme, CN=evil"}}, -3600, 86400, nullptr},
        {"byte from 128", {{NID_localityName, "M\xC3\xBCnchen"}}, -3600, 86400, kBadSubject},
        {"control character", {{NID_commonName, "a\tb"}}, -3600, 86400, kBadSubject},
        {"dotted attribute", {{NID_serialNumber, "123"}}, -3600, 86400, kBadSubject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.Clear();
        WriteCertificate("acs.pem", c.subject, c.notBefore, c.notAfter);
        EnterWithCertificate("acs.pem");
        if (c.message == nullptr) {
            EXPECT_TRUE(m_ui.Messages().empty());
            EXPECT_NE(Text(kCompany), "Not available");
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(c.message, "Error", MB_OK));
        for (int id : {kState, kCity, kCompany, kDivision, kCommonName})
            EXPECT_EQ(Text(id), "Not available") << id;
        EXPECT_EQ(Countries()->GetCount(), 0);
    }
    // A value holding "CN=" stays the one value it is.
    WriteCertificate("acs.pem", {{NID_organizationName, "Acme, CN=evil"}});
    EnterWithCertificate("acs.pem");
    EXPECT_EQ(Text(kCompany), "Acme, CN=evil");
    // The Common Name stays empty, so the "CN=" inside the Company value did not become a separate
    // attribute.
    EXPECT_EQ(Text(kCommonName), "");
}

TEST_F(PersonalDlgTest, AcsValuesLoseTheirDoubleQuotes)
{
    WriteCertificate(
        "acs.pem",
        {{NID_countryName, "DE"}, {NID_organizationName, "\"Acme GmbH\""}, {NID_commonName, "\""}});
    EnterWithCertificate("acs.pem");
    // Quotes are removed only when the value both starts and ends with one. A lone quote counts as
    // both and leaves an empty value, as does a pair of quotes. A value such as "\"a" keeps its
    // quote.
    EXPECT_EQ(Text(kCompany), "Acme GmbH");
    EXPECT_EQ(Text(kCommonName), "");

    std::string text = "\"\"";
    CPersonalDlg::StripQuotes(text);
    EXPECT_EQ(text, "");
    text = "\"a";
    CPersonalDlg::StripQuotes(text);
    EXPECT_EQ(text, "\"a");
}

// Three ways a file can fail to load, each with its own message: a missing file, an empty file,
// and a PEM frame without valid base64.
TEST_F(PersonalDlgTest, AcsFilesThatCannotBeReadShowNotAvailableAndStopNext)
{
    WriteBytes("empty.cer", "");
    WriteBytes("damaged.cer", "-----BEGIN CERTIFICATE-----\nnot base64 at all\n"
                              "-----END CERTIFICATE-----\n");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.cer", "Failed to open ACS Pub ID file. Either it does not exist or is open by "
                        "another application."},
        {"empty.cer", "Corrupted ACS Pub ID supplied."},
        {"damaged.cer",
         "Error whilst reading ACS Publisher ID. The reason for the error could be:\n\n"
         "1. The ACS Publisher ID has expired.\n2. The certificate is corrupted.\n\n"
         "Confirm the above by clicking on the ACS Publisher ID certificate itself.\n\n"
         "3. Either the file does not exist or is open by another application.\n"
         "4. The ACS Publisher ID is in the wrong format.\n"
         "5. If your ACS Publisher ID is in BASE64 CER format, ensure that there are\n"
         "    no empty lines by viewing the certificate using a simple editor.\n\n"
         "Go back to Step 2 and reselect a valid ACS Publisher ID."}};
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        m_ui.Clear();
        SetSection({{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", "x"}});
        bool shownUnderMessage = false;
        // The callback records whether the page was visible at the moment the message box
        // appeared.
        m_ui.onMessage = [&](const vantrel_test::FakeUi::Message&) {
            shownUnderMessage = m_page->isVisible();
        };
        // The page is hidden before entry. The test expects the page to be shown for the message
        // and hidden again afterward.
        m_page->hide();
        EnterWithCertificate(file);
        m_ui.onMessage = nullptr;
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(message, "Error"));
        EXPECT_TRUE(shownUnderMessage);
        EXPECT_FALSE(m_page->isVisible()); // the frame shows it as on every entry
        for (int id : {kState, kCity, kCompany, kDivision, kCommonName})
            EXPECT_EQ(Text(id), "Not available") << id;
        EXPECT_EQ(Countries()->GetCount(), 0);
        EXPECT_FALSE(m_page->IsWindowEnabled(kCountry));
        m_ui.Clear();
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(kParseFailedBefore));
        // After a failed load, Back saves nothing, so the section keeps the own-details values set
        // above.
        m_page->SaveToStore();
        EXPECT_EQ(Section(), (Entries{{"C", "DE"}, {"ST", "Bavaria"}, {"O", "Acme"}, {"CN", "x"}}));
    }
    // Back to own details: the fields come from the section again, enabled.
    m_record.SetAcsPubId(false);
    // Switching back to own-details mode and entering again reloads the fields from the section.
    // The fields are enabled again and the country list is refilled.
    m_page->OnEnterPage();
    EXPECT_EQ(Text(kCompany), "Acme");
    EXPECT_TRUE(m_page->IsWindowEnabled(kCompany));
    EXPECT_EQ(Text(kCountry), "GERMANY");
}

TEST_F(PersonalDlgTest, Screenshots)
{
    SetSection({{"C", "DE"},
                {"ST", "Bavaria"},
                {"L", "Munich"},
                {"O", "Acme GmbH"},
                {"OU", "Phones"},
                {"CN", "acme.example"}});
    m_page->OnEnterPage();
    // The title, help text, each field with its label, and the step picture.
    constexpr int kGroup = 1012, kHelp = 1059, kCountryLabel = 1021, kCityLabel = 1023,
                  kCommonNameLabel = 1027, kRequiredNote = 1032;
    Screenshot(m_page, "step3",
               {kGroup, kHelp, kCountryLabel, kCountry, kState, kCity, kCityLabel, kCompany,
                kDivision, kCommonName, kCommonNameLabel, kClearAll, kRequiredNote,
                vantrel_test::kStepPicture});
    // A failed certificate leaves the page hidden, as the previous test shows, so it is shown
    // again before the second screenshot.
    EnterWithCertificate("missing.cer");
    m_page->show();
    Screenshot(m_page, "step3-acs-failed",
               {kGroup, kHelp, kCountryLabel, kRequiredNote, vantrel_test::kStepPicture});
}

} // namespace
