// Step 2: the key material that signs the request: an ACS Publisher ID certificate with its
// private key, or the developer's own private key file (existing, or new and made at Finish).
#pragma once

#include "wizard/StepPage.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

class CFilterEdit;
class CHyperLink;
class CSummaryText;

class CKeyInformationDlg : public CStepPage {
public:
    using CStepPage::CStepPage;

    int OnEnterPage() override;
    void OnLeavePage() override;
    int ValidatePage() override;
    // Stores both sets of fields in the record, without validation (also Back). Returns 1.
    int SaveToRequestData();

    int InitTexts();
    int ValidateFields();

    void OnBrowseKeyFile();
    void OnBrowseAcsCert();
    void OnBrowseAcsKey();
    void OnAcsYes();
    void OnAcsNo();
    void OnKeyFileChange();
    void OnAcsNoPassword();
    void OnKeyNoPassword();

    // A key file name as the field shows it after a save: trimmed, with ".key" appended when
    // it holds no ".key" (letter case counts).
    static std::string KeyFileName(const std::string& typed);
    // The file a field's text names, as the page tests and stores it: trimmed, a key file's
    // name completed by KeyFileName (on the text as typed), and a leading "~/" read as the
    // home folder.
    static std::string FilePath(const std::string& typed, bool keyFile);
    // True when the key file names a key to load (IsExistingKeyFile: it holds a byte, readable
    // or not); a missing or empty file will receive a new key. Sets the record's key-exists
    // flag.
    bool CheckKeyFileExists(const std::string& keyFile);
    // Makes the name absolute with its folder in short form, creating missing folders; false
    // (and the name left absolute) when the folder can be neither found nor created.
    static bool MakeShortPath(std::string& name);

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;

private:
    // The name check of a file field: the trimmed text is not empty and is not only an
    // extension. Shows `messageId` and focuses the field on failure.
    bool CheckFileField(int fieldId, int messageId);
    // False, with the focus on the field, when the name cannot be stored (after `selectId`
    // when it cannot be made absolute, or the path-too-long text) or is one of the request's
    // output files (after `outputId`).
    bool CheckUsablePath(int fieldId, const std::string& name, int selectId, int outputId);
    // False, after `messageId` with the focus on the field, when a password of `length`
    // bytes does not fit the record.
    bool CheckPasswordLength(int fieldId, std::size_t length, int messageId);
    void ShowError(int messageId, unsigned style = 0);
    enum class FocusOrder { AfterMessage, BeforeMessage };
    // Shows `messageId` (with `style`) and puts the focus on the field, in `order`; false.
    bool RejectField(int fieldId, int messageId, unsigned style = 0,
                     FocusOrder order = FocusOrder::AfterMessage);
    // The request file and its .cnf file as Step 1 stored them, resolved; with `contents`
    // also the CsrContents.txt beside the request.
    std::vector<std::filesystem::path> OutputLocations(bool contents) const;
    bool IsOutputFile(const std::string& absoluteName) const;
    // True when a folder on the way to the file (named absolute or in the working folder), as
    // the page would make it, takes the name of an output of Step 1 (the request, its .cnf or
    // its CsrContents.txt).
    bool HasOutputFolder(const std::string& name) const;
    int ValidateAcsFields();
    int ValidateKeyFields();
    // Every file field but the certificate's names a key file (".key" completed).
    static bool IsKeyField(int fieldId);
    // FilePath of the field's text.
    std::string FieldPath(int fieldId) const;
    // The field's name resolved and stored the way SaveToRequestData stores it.
    std::string SaveFileField(int fieldId);
    void BrowseInto(int fieldId, int extensionId, int initialNameId, int filterId);
    void PlaceLinks() override;

    CSummaryText* m_ctlAcsNote = nullptr;
    CSummaryText* m_ctlHelp = nullptr;
    CFilterEdit* m_editPassword = nullptr;
    CFilterEdit* m_editKeyFile = nullptr;
    CFilterEdit* m_editAcsCert = nullptr;
    CFilterEdit* m_editAcsKey = nullptr;
    CFilterEdit* m_editAcsPassword = nullptr;
    CHyperLink* m_linkCa = nullptr;
    CHyperLink* m_linkPortal = nullptr;
    bool m_bNewKey = false;
    CFilterEdit* m_editVerify = nullptr;
};
