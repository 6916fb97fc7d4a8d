// The interface through which the frame drives every step page.
#pragma once

class CWizardPage {
public:
    // Fills the page from the record, the stores and its section.
    virtual int OnEnterPage() = 0;
    // Saves the page's fields.
    virtual void OnLeavePage() = 0;
    // 1 when the wizard may go on (Step 5: the generation, nonzero on success), else 0.
    virtual int ValidatePage() = 0;

protected:
    ~CWizardPage() = default; // pages are deleted through their window base
};
