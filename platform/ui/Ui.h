// The user-interface services that the pages use: message boxes, file dialogs, the shell's
// "open", pauses and the wait cursor. Each service sits behind a small interface so that a
// test can replace it and see what the program showed.
#pragma once

#include <optional>
#include <string>

class QWidget;

// Message-box styles and answers, file-dialog flags: the values the pages are written with.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONINFORMATION = 0x0040;
inline constexpr unsigned MB_DEFBUTTON2 = 0x0100;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr unsigned OFN_HIDEREADONLY = 0x0004;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x0008;

namespace platform::ui {

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text and caption with the MB_* style; returns IDOK, IDYES or IDNO. An empty
    // caption shows as a blank title, never the application's name.
    virtual int Show(QWidget* owner, const std::string& text, const std::string& caption,
                     unsigned style) = 0;
};

enum class FileDialogKind {
    Open, // "Open": picks a file, and also accepts the name of one that does not exist yet
    Save, // "Save As": names a file to write; asks nothing about an existing one
};

struct FileDialogRequest {
    // Empty: no extension is ever added. Otherwise a typed name of a file that does not exist
    // and has no dot gets the extension of the chosen filter's first pattern ("*.csr": ".csr";
    // none for "*.*").
    std::string defaultExtension;
    std::string initialName; // "*.csr", "ExportedIMEIs.txt" or empty
    std::string filter;      // "name|pattern|name|pattern||"
    unsigned flags = 0;      // OFN_*
    FileDialogKind kind = FileDialogKind::Open;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen full path, or nothing when cancelled; an existing file comes back as it is.
    // The working directory never changes.
    virtual std::optional<std::string> Run(QWidget* owner, const FileDialogRequest& request) = 0;
};

class ShellService {
public:
    virtual ~ShellService() = default;
    // Opens an address or a file with the desktop's handler; never runs a command line.
    // False when no handler could be started.
    virtual bool Open(const std::string& target) = 0;
};

class PauseService {
public:
    virtual ~PauseService() = default;
    virtual void Sleep(unsigned milliseconds) = 0;
};

struct Services {
    MessageBoxService* messageBox = nullptr;
    FileDialogService* fileDialog = nullptr;
    ShellService* shell = nullptr;
    PauseService* pause = nullptr;
};

// The services in use: the real Qt ones unless a ScopedServices replaced some.
const Services& Current();

// Replaces the services that are not null for its lifetime (tests).
class ScopedServices {
public:
    explicit ScopedServices(const Services& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services m_previous;
};

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style);
std::optional<std::string> RunFileDialog(QWidget* owner, const FileDialogRequest& request);
bool ShellOpen(const std::string& target);
void Sleep(unsigned milliseconds);

// The wait cursor while the guard lives (application-wide; guards nest). A message box
// lifts it while it is shown.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    static bool IsActive();
};

} // namespace platform::ui
