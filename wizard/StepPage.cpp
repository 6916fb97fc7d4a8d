/*
 * Step-page base that passes the cycle's context to CPageContext and places the page's links on
 * each show, both now and again after layout.
 */
#include "wizard/StepPage.h"

#include "wizard/pages/GapLink.h"

CStepPage::CStepPage(CRequestData* requestData, CSslStore* sslStore, CAppStore* appStore,
                     CConfigObject* section, QWidget* /*parent: given to Create*/)
    : CPageContext(requestData, sslStore, appStore, section)
{
}

void CStepPage::showEvent(QShowEvent* event)
{
    CDialogPage::showEvent(event);
    PlaceLinksNowAndAfterLayout(this, [this] { PlaceLinks(); });
}
