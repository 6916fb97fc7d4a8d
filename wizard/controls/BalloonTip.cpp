#include "wizard/controls/BalloonTip.h"

#include "wizard/Text.h"

#include <algorithm>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>

namespace {

const QColor kFillColor(249, 254, 188);
const QColor kFrameColor(0, 0, 255);
constexpr int kFrameWidth = 2;  // left and right
constexpr int kFrameHeight = 1; // top and bottom
constexpr int kTextLeft = 2;
constexpr int kTextTop = 2;
constexpr int kLineStep = 12;
// Small enough that lines 12 pixels apart do not overlap and 56 characters fit the width.
constexpr int kFontPixels = 11;
// Room left below the pointer's hot spot for the pointer's image, and the gap kept above it.
constexpr int kBelowPointer = 20;
constexpr int kAbovePointer = 4;

} // namespace

CBalloonTip::CBalloonTip(QWidget* owner)
    // Input passes through the popup to the window beneath, as through a tooltip, so that
    // the popup shown at the cursor does not take the mouse off its tool.
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kHeight);
    setMask(QRegion(0, 0, kWidth, kHeight));
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
}

void CBalloonTip::AddTool(QWidget* tool, const std::string& /*text*/)
{
    // What the popup draws is the text relayed with each mouse move, not a text of the tool.
    m_pTool = tool;
    m_pToolWnd = nullptr;
    if (tool == nullptr)
        return;
    // Mouse moves over the tool must arrive without a button held.
    tool->setMouseTracking(true);
    connect(tool, &QObject::destroyed, this, [this](QObject* gone) {
        if (m_pTool == gone)
            m_pTool = nullptr;
        if (m_pToolWnd == gone)
            m_pToolWnd = nullptr;
    });
}

std::vector<std::string> CBalloonTip::BreakLines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::size_t perLine = kCharsPerLine;
    const std::size_t count = (text.size() + perLine - 1) / perLine;
    lines.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        lines.push_back(text.substr(k * perLine, perLine));
    return lines;
}

void CBalloonTip::RelayEvent(QObject* target, QEvent* event, const std::string& text)
{
    if (event == nullptr)
        return;
    switch (event->type()) {
    case QEvent::KeyPress:
        HideKeepingTool();
        break;
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton)
            HideKeepingTool();
        break;
    }
    case QEvent::MouseMove:
        m_strTipText = text;
        OnMouseOver(ToolAt(target), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        // Leaving the tool for a window that sends no mouse moves is leaving it all the same.
        // A window manager also sends Leave when a window of its own or a grab takes the
        // pointer's crossing: while the pointer still lies over the tool, nothing was left.
        if (m_pTool != nullptr && target == m_pTool && !IsPointerOverTool())
            OnMouseOver(nullptr, {});
        break;
    default:
        break;
    }
}

QWidget* CBalloonTip::ToolAt(QObject* target) const
{
    if (m_pTool == nullptr || target == nullptr || !target->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(target);
    return widget == m_pTool || m_pTool->isAncestorOf(widget) ? m_pTool : nullptr;
}

bool CBalloonTip::IsPointerOverTool() const
{
    return m_pTool != nullptr && m_pTool->rect().contains(m_pTool->mapFromGlobal(QCursor::pos()));
}

QPoint CBalloonTip::PlaceBesidePointer(const QPoint& pointer, const QRect& screen)
{
    // A popup under the pointer would take it from the tool, which then gets Leave.
    int top = pointer.y() + kBelowPointer;
    if (screen.isEmpty())
        return {pointer.x(), top};
    if (top + kHeight - 1 > screen.bottom())
        top = pointer.y() - kAbovePointer - kHeight;
    const int left = std::max(screen.left(), std::min(pointer.x(), screen.right() + 1 - kWidth));
    return {left, top};
}

void CBalloonTip::HideKeepingTool()
{
    // m_pToolWnd stays: the popup does not come back until the mouse has left the tool.
    if (isVisible())
        hide();
}

void CBalloonTip::OnMouseOver(QWidget* tool, const QPoint& globalPos)
{
    if (tool == nullptr) {
        hide();
        m_pToolWnd = nullptr;
        return;
    }
    if (m_pToolWnd != nullptr)
        return; // stays where it was first shown
    m_strTipText = TrimWhite(m_strTipText);
    if (m_strTipText.empty())
        return; // the next mouse move tries again
    const QScreen* screen = tool->screen();
    move(PlaceBesidePointer(globalPos, screen != nullptr ? screen->geometry() : QRect()));
    raise();
    show();
    m_pToolWnd = tool;
}

void CBalloonTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(0, 0, kWidth, kHeight, kFillColor);
    painter.fillRect(0, 0, kFrameWidth, kHeight, kFrameColor);
    painter.fillRect(kWidth - kFrameWidth, 0, kFrameWidth, kHeight, kFrameColor);
    painter.fillRect(0, 0, kWidth, kFrameHeight, kFrameColor);
    painter.fillRect(0, kHeight - kFrameHeight, kWidth, kFrameHeight, kFrameColor);

    painter.setPen(Qt::black);
    // Each line's y is the top of its text cell, as for a top-aligned TextOut: the baseline
    // lies one ascent below it.
    const int ascent = QFontMetrics(font(), this).ascent();
    int top = kTextTop;
    for (const std::string& line : BreakLines(m_strTipText)) {
        painter.drawText(kTextLeft, top + ascent, ToQt(line));
        top += kLineStep;
    }
}
