/*
 * Runs xdotool and xprop as child processes and waits for each one to exit; a run succeeds only on
 * a normal exit with code 0. Keys and Type ask xdotool for a 20 ms delay between events, and
 * XWindowTitle takes the quoted value from xprop's output.
 */
#include "desktop/support/XInput.h"

#include <QProcess>
#include <QRegularExpression>

namespace vantrel_desktop {
namespace {

constexpr int kToolDeadlineMs = 30000;

bool RunTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(program, arguments);
    // After 30 s the tool is killed and waited for, and the call fails.
    if (!process.waitForFinished(kToolDeadlineMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output != nullptr)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool XDoTool(const QStringList& arguments, QString* output)
{
    return RunTool(QStringLiteral("xdotool"), arguments, output);
}

bool Keys(const QString& keys)
{
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")};
    // "Tab Tab" becomes two key arguments, and doubled blanks add no empty ones.
    arguments += keys.split(u' ', Qt::SkipEmptyParts);
    return XDoTool(arguments);
}

bool Type(const QString& text)
{
    return XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QString XWindowTitle(unsigned long windowId)
{
    QString output;
    if (!RunTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::number(windowId), QStringLiteral("_NET_WM_NAME"),
                  QStringLiteral("WM_NAME")},
                 &output))
        return {};
    // _NET_WM_NAME(UTF8_STRING) = "title"
    static const QRegularExpression quoted(
        QString::fromUtf8(R"re(^[A-Z_]+\([A-Z0-9_]+\) = "(.*)"$)re"),
        QRegularExpression::MultilineOption);
    // MultilineOption makes ^ and $ match at each line, and the quoted part of the first matching
    // line is the title.
    const QRegularExpressionMatch match = quoted.match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace vantrel_desktop
