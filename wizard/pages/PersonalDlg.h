// Step 3: the personal details that become the request's subject, kept in the template's
// "[req_distinguished_name]" section; with an ACS Publisher ID they come from its certificate.
#pragma once

#include "wizard/StepPage.h"

#include <string>

class CComboBox;
class CFilterEdit;
class CSummaryText;

class CPersonalDlg : public CStepPage {
public:
    using CStepPage::CStepPage;

    int OnEnterPage() override;
    void OnLeavePage() override;
    int ValidatePage() override;
    // Writes the fields into the section, without validation (also Back). Returns 0.
    int SaveToStore();

    // 0, or -1 without a section in own-details mode.
    int LoadFromStore();
    // 0, or the id of the message that tells why the certificate cannot be used.
    int FillFromAcsCert();
    // Refills the country list; the index of the country whose code is `code`, or -1.
    int FillCountries(const std::string& code);
    int ValidateFields();
    int InitTexts();
    void EnableFields(bool enable);
    void SetAllFields(const std::string& text);
    void ShowNotAvailable();
    static void StripQuotes(std::string& text);

    void OnClearAll();
    void OnFieldChange();

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;

private:
    // "ST", or "S" when the section holds no "ST".
    const char* StateKey() const;
    std::string SectionValue(const char* key) const;
    // An optional key: removed for an empty value, appended when missing, then set.
    void SaveOptionalValue(const char* key, const std::string& value);
    void AppendKeyWhenMissing(const char* key);
    void MoveStateKeyLast();
    int ReadSubjectEntry(const std::string& type, std::string value);
    // Every subject text is printable ASCII; else tells which field is not and focuses it.
    bool CheckPlainFields();

    CFilterEdit* m_editState = nullptr;
    CFilterEdit* m_editDivision = nullptr;
    CFilterEdit* m_editCompany = nullptr;
    CFilterEdit* m_editEmail = nullptr;
    CFilterEdit* m_editCommonName = nullptr;
    CFilterEdit* m_editCity = nullptr;
    CFilterEdit* m_editAcsId = nullptr;
    CSummaryText* m_ctlHelp = nullptr;
    CComboBox* m_comboCountry = nullptr;
};
