// Step 5: saves the answers, writes the ".cnf" beside the request, shows a summary, and on
// Finish drives the generation of the request (GenerateRequest).
#pragma once

#include "wizard/StepPage.h"

#include <cstdio>
#include <span>
#include <string>

class CAppStore;
class CConfigObject;
class CHyperLink;
class CRequestData;
class CSslStore;
class CSummaryText;

class CConfirmDlg : public CStepPage {
    Q_OBJECT
public:
    enum : int {
        IDC_VIEW_CSR = 1004,
        IDC_GROUP = 1052,
        IDC_RESULT = 1061,
        IDC_INFO_TEXT = 1064,
        IDC_PORTAL_LINK = 1102,
    };

    using CStepPage::CStepPage;

    int OnEnterPage() override;
    void OnLeavePage() override;
    // The generation: nonzero when the request was made and shown.
    int ValidatePage() override;

    // The Finish driver: 1 when the request was made and shown, else 0.
    int GenerateRequest();
    // Writes the configuration file (CSslStore::WriteCnfFile, which also builds "[extend]");
    // false, with the error text shown, when it could not be written completely.
    bool WriteCnfFile(const std::string& path);
    void ShowSummary(const std::string& path);
    void AppendPersonalSummary(std::string& text, CConfigObject* section);
    void AppendExtensionSummary(std::string& text, CConfigObject* section);
    // One "label value" line when the section holds the key.
    void AppendSummaryLine(std::string& text, CConfigObject* section, const char* key,
                           const std::string& label);
    // The country's name for a code (the first row holding it), else the code itself.
    std::string CountryNameFromCode(const std::string& code) const;
    // The folder part of `path` with its final "/"; empty when the path has none.
    static std::string GetOutputFolder(const std::string& path);
    // Shows the printed request read from `file`; false (and nothing shown) on a read error.
    bool ShowCsrContents(FILE* file);

    // Whether the last entry of the page saved the answers to the template file.
    bool IsTemplateSaved() const { return m_bTemplateSaved; }

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

    // Opens the contents file again after the generator wrote it ("r+", text mode).
    virtual FILE* OpenContentsFile(const std::string& path);

private:
    void InitTexts();
    // GenerateRequest up to its success message, under the wait cursor; 1 or 0.
    int MakeRequest();
    // Shows the request made by Finish: its printed text, or the success text.
    int ShowOutcome();
    // The result area's text and the check box's state after a failed step; 0.
    int Fail(int messageId, bool keepCheckBox);
    void PlaceLinks() override;

    CSummaryText* m_ctlInfoText = nullptr;
    CHyperLink* m_ctlPortalLink = nullptr;
    bool m_bTemplateSaved = false;
};
