// The real user-interface services on Qt, and the switchboard through which tests replace
// them.
#include "platform/ui/Ui.h"

#include "platform/ui/QtText.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QUrl>

namespace platform::ui {
namespace {

// While a dialog of ours is up, the user must see the arrow, not a wait cursor left on by the
// operation that asked; the wait cursor comes back when the dialog goes.
class ArrowWhileShown {
public:
    ArrowWhileShown() : m_bLifted(WaitCursor::IsActive() && qGuiApp != nullptr)
    {
        if (m_bLifted)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileShown()
    {
        if (m_bLifted)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileShown(const ArrowWhileShown&) = delete;
    ArrowWhileShown& operator=(const ArrowWhileShown&) = delete;

private:
    bool m_bLifted;
};

QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & 0x00F0u) {
    case 0x0010u:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtMessageBox final : public MessageBoxService {
public:
    int Show(QWidget* owner, const std::string& text, const std::string& caption,
             unsigned style) override
    {
        QMessageBox box(owner);
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQt(text));
        box.setWindowTitle(ToQt(caption));
        box.setIcon(IconOf(style));
        const bool yesNo = (style & 0x000Fu) == MB_YESNO;
        if (yesNo) {
            QPushButton* yes = box.addButton(QMessageBox::Yes);
            QPushButton* no = box.addButton(QMessageBox::No);
            box.setDefaultButton((style & MB_DEFBUTTON2) != 0 ? no : yes);
            box.setEscapeButton(no);
        } else {
            QPushButton* ok = box.addButton(QMessageBox::Ok);
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
        }
        const ArrowWhileShown arrow;
        box.exec();
        if (!yesNo)
            return IDOK;
        return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
    }
};

// "name (a b)" from a Windows filter item: the patterns separated by ";" become blanks, and
// "*.*" (every file on Windows) becomes "*" (Qt's "*.*" needs a dot in the name).
QString NameFilter(const QString& name, const QString& pattern)
{
    QStringList patterns = pattern.split(u';', Qt::SkipEmptyParts);
    for (QString& one : patterns) {
        one = one.trimmed();
        if (one == u"*.*")
            one = QStringLiteral("*");
    }
    const QString qtPatterns = patterns.join(u' ');
    QString label = name.trimmed();
    // The Windows name usually repeats its patterns in brackets; show them once.
    const QString repeated = u'(' + pattern.trimmed() + u')';
    if (label.endsWith(repeated))
        label.chop(repeated.size());
    label = label.trimmed();
    return label + QStringLiteral(" (") + qtPatterns + u')';
}

QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = ToQt(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break; // the "||" that ends the list
        filters.append(NameFilter(parts[i], parts[i + 1]));
    }
    return filters;
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// The default extension is added to a name typed without one.
QString WithDefaultExtension(const QString& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    if (!QFileInfo(path).fileName().contains(u'.'))
        return path + u'.' + ToQt(extension);
    return path;
}

class QtFileDialog final : public FileDialogService {
public:
    std::optional<std::string> Run(QWidget* owner, const FileDialogRequest& request) override
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(QDir::current());
        const QStringList filters = NameFilters(request.filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(ToQt(request.defaultExtension));
        // A pattern as the initial name ("*.csr") only filters; the filter above does that.
        if (!request.initialName.empty() && !HasWildcard(request.initialName))
            dialog.selectFile(ToQt(request.initialName));
        const ArrowWhileShown arrow;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.front().isEmpty())
            return std::nullopt;
        const QString absolute = QFileInfo(chosen.front()).absoluteFilePath();
        return FromQt(WithDefaultExtension(absolute, request.defaultExtension));
    }
};

bool IsWebAddress(const std::string& target)
{
    const QString text = ToQt(target).trimmed();
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

class QtShell final : public ShellService {
public:
    bool Open(const std::string& target) override
    {
        if (target.empty())
            return false;
        const QUrl url = IsWebAddress(target)
                             ? QUrl(ToQt(target).trimmed())
                             : QUrl::fromLocalFile(QFileInfo(ToQt(target)).absoluteFilePath());
        return url.isValid() && QDesktopServices::openUrl(url);
    }
};

class QtPause final : public PauseService {
public:
    void Sleep(unsigned milliseconds) override { QThread::msleep(milliseconds); }
};

Services& Installed()
{
    static QtMessageBox messageBox;
    static QtFileDialog fileDialog;
    static QtShell shell;
    static QtPause pause;
    static Services services{&messageBox, &fileDialog, &shell, &pause};
    return services;
}

int g_waitCursorDepth = 0;

} // namespace

const Services& Current()
{
    return Installed();
}

ScopedServices::ScopedServices(const Services& replacement) : m_previous(Installed())
{
    Services& installed = Installed();
    if (replacement.messageBox != nullptr)
        installed.messageBox = replacement.messageBox;
    if (replacement.fileDialog != nullptr)
        installed.fileDialog = replacement.fileDialog;
    if (replacement.shell != nullptr)
        installed.shell = replacement.shell;
    if (replacement.pause != nullptr)
        installed.pause = replacement.pause;
}

ScopedServices::~ScopedServices()
{
    Installed() = m_previous;
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style)
{
    return Current().messageBox->Show(owner, text, caption, style);
}

std::optional<std::string> RunFileDialog(QWidget* owner, const FileDialogRequest& request)
{
    return Current().fileDialog->Run(owner, request);
}

bool ShellOpen(const std::string& target)
{
    return Current().shell->Open(target);
}

void Sleep(unsigned milliseconds)
{
    Current().pause->Sleep(milliseconds);
}

WaitCursor::WaitCursor()
{
    if (qGuiApp != nullptr)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++g_waitCursorDepth;
}

WaitCursor::~WaitCursor()
{
    --g_waitCursorDepth;
    if (qGuiApp != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

bool WaitCursor::IsActive()
{
    return g_waitCursorDepth > 0;
}

} // namespace platform::ui
