// The application: sets the log up, runs the wizard frame modally and ends when it ends.
#pragma once

class QWidget;

class CVantrelApp {
public:
    CVantrelApp() = default;
    virtual ~CVantrelApp() = default;
    CVantrelApp(const CVantrelApp&) = delete;
    CVantrelApp& operator=(const CVantrelApp&) = delete;

    // Runs the wizard; always false, so that the program ends after ExitInstance.
    virtual bool InitInstance();
    // Logs the closing line; the program's exit code.
    virtual int ExitInstance();

    // The frame while it runs.
    QWidget* m_pMainWnd = nullptr;
};

extern CVantrelApp theApp;
