// Step 1: the welcome text and the name and place of the request file to create.
#pragma once

#include "wizard/StepPage.h"

#include <string>

class CFilterEdit;
class CHyperLink;
class CSummaryText;

class CDevAccessDlg : public CStepPage {
public:
    using CStepPage::CStepPage;

    int OnEnterPage() override;
    void OnLeavePage() override;
    // Resolves the output paths and creates their missing folders; 0 after telling the user.
    int ValidatePage() override;

    int InitTexts();
    void OnBrowse();
    int ValidateOutputFile();
    // Appends ".csr" to a file name that holds no ".csr" (letter case counts).
    static void EnsureCsrExtension(std::string& fileName);
    // Stores the resolved paths in the record; 0 when the name cannot be resolved.
    int SaveOutputFile();

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;

private:
    struct OutputPaths {
        std::string csr;
        std::string cnf;
    };
    // The absolute request and configuration paths for a typed name, with the request's
    // folder created. 0 when they can be written, else the id of the message that tells why
    // not: the name does not name a file, its folder cannot be made, a path does not fit the
    // record, or a folder or another item that is not a file stands at one of the paths.
    static int ResolveOutputPaths(const std::string& typed, OutputPaths& paths);
    void PlaceLinks() override;

    std::string m_strOutputFile;
    CSummaryText* m_ctlHelp = nullptr;
    CFilterEdit* m_editOutputFile = nullptr;
    CHyperLink* m_linkPortal = nullptr;
};
