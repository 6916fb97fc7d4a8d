// The real user-interface services on Qt, and the switchboard through which tests replace
// them.
#include "platform/ui/Ui.h"

#include "platform/ui/FocusReturn.h"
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
#include <vector>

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
        // Goes after the box: the keyboard goes back to the window below it.
        const FocusReturn focusBack(owner);
        QMessageBox box(owner);
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQt(text));
        // Qt shows the application's name for an empty title; a question without a caption
        // gets a blank one.
        box.setWindowTitle(caption.empty() ? QStringLiteral(" ") : ToQt(caption));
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

// One name|pattern pair of a filter list: its patterns (";" between them) in Qt's form, where
// "*.*" (every file) becomes "*" (Qt's "*.*" needs a dot in the name).
struct NameFilter {
    QString label; // "name (a b)"
    QStringList patterns;
};

NameFilter MakeNameFilter(const QString& name, const QString& pattern)
{
    NameFilter filter;
    for (QString one : pattern.split(u';', Qt::SkipEmptyParts)) {
        one = one.trimmed();
        filter.patterns.append(one == u"*.*" ? QStringLiteral("*") : one);
    }
    QString label = name.trimmed();
    // The name usually repeats its patterns in brackets; show them once.
    const QString repeated = u'(' + pattern.trimmed() + u')';
    if (label.endsWith(repeated))
        label.chop(repeated.size());
    filter.label = label.trimmed() + QStringLiteral(" (") + filter.patterns.join(u' ') + u')';
    return filter;
}

std::vector<NameFilter> NameFilters(const std::string& filter)
{
    const QStringList parts = ToQt(filter).split(u'|');
    std::vector<NameFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break; // the "||" that ends the list
        filters.push_back(MakeNameFilter(parts[i], parts[i + 1]));
    }
    return filters;
}

// "cer" of "*.cer"; nothing for a pattern that names no one extension ("*").
QString ExtensionOf(const NameFilter& filter)
{
    for (const QString& pattern : filter.patterns) {
        if (!pattern.startsWith(QStringLiteral("*.")))
            continue;
        QString extension = pattern.mid(2);
        if (!extension.isEmpty() && !extension.contains(u'*') && !extension.contains(u'?'))
            return extension;
    }
    return {};
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// A file that exists is the file chosen, dot or not; only a new name without a dot gets the
// extension.
QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo file(path);
    if (extension.isEmpty() || file.exists() || file.fileName().contains(u'.'))
        return path;
    return path + u'.' + extension;
}

class QtFileDialog final : public FileDialogService {
public:
    std::optional<std::string> Run(QWidget* owner, const FileDialogRequest& request) override
    {
        const FocusReturn focusBack(owner);
        QFileDialog dialog(owner);
        if (request.kind == FileDialogKind::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The caller asks before it replaces a file.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
        }
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(QDir::current());
        const std::vector<NameFilter> filters = NameFilters(request.filter);
        QStringList labels;
        for (const NameFilter& filter : filters)
            labels.append(filter.label);
        if (!labels.isEmpty())
            dialog.setNameFilters(labels);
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
        const qsizetype selected = labels.indexOf(dialog.selectedNameFilter());
        const QString extension = request.defaultExtension.empty() || selected < 0
                                      ? QString()
                                      : ExtensionOf(filters[static_cast<std::size_t>(selected)]);
        return FromQt(WithExtension(absolute, extension));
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
