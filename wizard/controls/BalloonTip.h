// The large hint popup of the phones page: shown beside the pointer when the mouse moves over
// its tool, hidden by a key or button press or when the mouse leaves the tool.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QEvent;
class QPoint;
class QRect;

class CBalloonTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 170;
    static constexpr int kCharsPerLine = 56;

    explicit CBalloonTip(QWidget* owner);
    // Registers the one tool window over which the popup appears.
    void AddTool(QWidget* tool, const std::string& text);
    // Fed every event before it is dispatched, with the text to show.
    void RelayEvent(QObject* target, QEvent* event, const std::string& text);
    bool IsShown() const { return isVisible(); }
    const std::string& GetTipText() const { return m_strTipText; }
    // The drawn lines: 56 characters each, cut without regard to words.
    static std::vector<std::string> BreakLines(const std::string& text);
    // The popup's top-left corner for the pointer at `pointer` on a screen of `screen`:
    // below the pointer, or above it where the screen ends, never under it.
    static QPoint PlaceBesidePointer(const QPoint& pointer, const QRect& screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The registered tool when `target` is that tool or lies inside it, else none.
    QWidget* ToolAt(QObject* target) const;
    void HideKeepingTool();
    // True when the pointer lies over the registered tool.
    bool IsPointerOverTool() const;
    void OnMouseOver(QWidget* tool, const QPoint& globalPos);

    QWidget* m_pTool = nullptr;    // the registered tool
    QWidget* m_pToolWnd = nullptr; // the tool the popup was last shown over
    std::string m_strTipText;
};
