/*
 * Defines the single global application object. InitInstance empties the log file, runs the wizard
 * frame modally and returns only after the frame ends. ExitInstance then logs the closing line.
 */
#include "wizard/VantrelApp.h"

#include "core/AppLog.h"
#include "wizard/VantrelDlg.h"

CVantrelApp theApp;

bool CVantrelApp::InitInstance()
{
    CVantrelDlg dialog;
    m_pMainWnd = &dialog;

    CAppLog* log = CAppLog::GetInstance();
    // Emptied at every start, also a second one in the same process.
    log->SetTruncate(true);
    log->Open("AppLog.txt");
    log->Close();
    log->SetTruncate(false);
    log->SetLevel(LOG_DBG_MAX);
    log->Log(LOG_DBG_MAX, "Vantrel Application being launched..!");

    // This blocks until the frame ends, and m_pMainWnd points at the local dialog only during that
    // time.
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

int CVantrelApp::ExitInstance()
{
    CAppLog::GetInstance()->Log(LOG_DBG_MAX, "Vantrel App being closed..!");
    return 0;
}
