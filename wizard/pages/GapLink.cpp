#include "wizard/pages/GapLink.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

namespace {

// The start of the run of exactly `length` blanks, or -1.
int FindGap(const QString& text, int length)
{
    const QString blanks(length, QLatin1Char(' '));
    for (qsizetype from = 0;;) {
        const qsizetype start = text.indexOf(blanks, from);
        if (start < 0)
            return -1;
        const bool startsRun = start == 0 || text[start - 1] != QLatin1Char(' ');
        const bool endsRun = start + length >= text.size() || text[start + length] != ' ';
        if (startsRun && endsRun)
            return static_cast<int>(start);
        from = start + 1;
    }
}

// The caret's rectangle before the character at `position`, in viewport pixels.
QRect CaretRect(QPlainTextEdit* text, int position)
{
    QTextCursor cursor(text->document());
    cursor.setPosition(position);
    return text->cursorRect(cursor);
}

// Puts the link on the text line whose caret rectangle is `line`, `x` pixels into the viewport.
void MoveOntoLine(QPlainTextEdit* text, QWidget* link, const QRect& line, int x)
{
    const QPoint at = text->viewport()->mapTo(link->parentWidget(), QPoint(x, line.top()));
    link->move(at.x(), at.y() + (line.height() - link->height()) / 2);
    link->raise();
}

} // namespace

bool PlaceLinkInGap(QPlainTextEdit* text, QWidget* link, int gapLength, GapFallback fallback,
                    int fallbackIndent)
{
    link->adjustSize();
    const QString shown = text->toPlainText();
    const int gap = FindGap(shown, gapLength);
    const int blank = text->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (gap >= 0) {
        const QRect begin = CaretRect(text, gap);
        const QRect end = CaretRect(text, gap + gapLength);
        // Blanks that do not fit hang past the line's end, and the next word starts a new line:
        // the room then reaches the right edge.
        const int right = end.top() == begin.top() ? end.left() : text->viewport()->width();
        const int left = begin.left() + blank;
        if (right - blank - left >= link->width()) {
            MoveOntoLine(text, link, begin, left);
            return true;
        }
    }
    const int margin = CaretRect(text, 0).left();
    qsizetype position = -1;
    if (fallback == GapFallback::EmptyLineAfterGap && gap >= 0) {
        const qsizetype breaks = shown.indexOf(QLatin1String("\n\n"), gap);
        if (breaks >= 0)
            position = breaks + 1;
    }
    if (position >= 0) {
        MoveOntoLine(text, link, CaretRect(text, static_cast<int>(position)),
                     margin + fallbackIndent);
    } else {
        QRect last = CaretRect(text, static_cast<int>(shown.size()));
        last.translate(0, last.height());
        MoveOntoLine(text, link, last, margin + fallbackIndent);
    }
    return false;
}

void PlaceLinksNowAndAfterLayout(QObject* context, const std::function<void()>& place)
{
    place();
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt owns the queued slot
    QTimer::singleShot(0, context, place);
}
