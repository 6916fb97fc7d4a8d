// The base of the five step pages: a dialog page that the frame drives through CWizardPage,
// with the cycle's context (the two stores, the record and the page's own section).
#pragma once

#include "wizard/base/DialogPage.h"
#include "wizard/PageContext.h"
#include "wizard/WizardPage.h"

class CStepPage : public CDialogPage, public CWizardPage, public CPageContext {
public:
    // A page is made without a parent: the frame gives it one in Create.
    CStepPage(CRequestData* requestData, CSslStore* sslStore, CAppStore* appStore,
              CConfigObject* section, QWidget* parent = nullptr);

protected:
    // Lays the page's links over the runs of blanks that its texts leave for them; a page
    // with links overrides it. Runs when the page is shown, and once more when the shown
    // texts have been laid out.
    virtual void PlaceLinks() {}
    void showEvent(QShowEvent* event) override;
};
