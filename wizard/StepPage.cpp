#include "wizard/StepPage.h"

CStepPage::CStepPage(CRequestData* requestData, CSslStore* sslStore, CAppStore* appStore,
                     CConfigObject* section, QWidget* /*parent: given to Create*/)
    : CPageContext(requestData, sslStore, appStore, section)
{
}
