#include "wizard/controls/ResultText.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {

// Lines of a cut line that share a paragraph.
constexpr std::size_t kLinesPerParagraph = 16;
// The characters that the document takes at a time while it is filled.
constexpr qsizetype kFillPart = 1 << 16;
// The longest run of characters without a comma that Qt wraps itself, within one paragraph.
constexpr qsizetype kLongestWrappedRun = 4096;
// Room left at the end of a line for the rounding of the text layout, in pixels.
constexpr double kWidthSlack = 4.0;
// The marks with which a document begins and ends a frame; its plain text shows them as line
// breaks.
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// Advance widths of characters, those below 128 measured once.
class Advances {
public:
    explicit Advances(const QFont& font) : m_metrics(font)
    {
        for (std::size_t c = 0; c < m_ascii.size(); ++c)
            m_ascii[c] = m_metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    }

    // Of the character at text[i]: a surrogate pair's whole width at its first half, nothing
    // at its second.
    double At(const QString& text, qsizetype i) const
    {
        const QChar c = text[i];
        if (c.unicode() < m_ascii.size())
            return m_ascii[c.unicode()];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return m_metrics.horizontalAdvance(text.mid(i, 2));
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            return 0;
        return m_metrics.horizontalAdvance(c);
    }

private:
    QFontMetricsF m_metrics;
    std::array<double, 128> m_ascii{};
};

// Where the line text[begin, end) is cut into pieces that each fit `width`: the positions where
// pieces after the first begin. A cut goes after the last comma that fits. A piece with no
// comma that fits ends with its comma, and Qt wraps it within its paragraph (at blanks, or
// anywhere), unless the run of characters between its commas is longer than
// kLongestWrappedRun (the printed request's IMEI extension, one run of dots and digits): such a
// run is cut before each character that does not fit, never inside a surrogate pair.
void CutLine(const QString& text, qsizetype begin, qsizetype end, double width,
             const Advances& advances, std::vector<qsizetype>& cuts)
{
    qsizetype start = begin;      // of the piece being filled
    qsizetype lastComma = begin;  // after the piece's last comma that fits; `start` for none
    qsizetype runStart = begin;   // after the last comma
    qsizetype runEnd = begin - 1; // the comma that ends the run, or `end`; found when needed
    double x = 0;                 // width of the piece so far
    double xAtComma = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        const double advance = advances.At(text, i);
        if (x + advance > width && lastComma > start) {
            cuts.push_back(lastComma);
            x -= xAtComma;
            start = lastComma;
        }
        if (x + advance > width && i > start && !c.isLowSurrogate()) {
            if (runEnd < i) {
                const qsizetype comma = QStringView(text).sliced(i, end - i).indexOf(u',');
                runEnd = comma < 0 ? end : i + comma;
            }
            if (runEnd - runStart > kLongestWrappedRun) {
                cuts.push_back(i);
                start = lastComma = i;
                x = 0;
            }
        }
        x += advance;
        if (c != u',')
            continue;
        runStart = i + 1;
        if (x <= width) {
            lastComma = i + 1;
            xAtComma = x;
        } else if (lastComma == start && i + 1 < end) {
            // Not at the line's very end: a break there would show an empty line after it.
            cuts.push_back(i + 1);
            start = lastComma = i + 1;
            x = 0;
        }
    }
}

} // namespace

CResultText::CResultText(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true); // in a dialog, Tab always goes to the next control
    // Without the focus the selection is not shown.
    QPalette colors = palette();
    colors.setBrush(QPalette::Inactive, QPalette::Highlight,
                    colors.brush(QPalette::Inactive, QPalette::Base));
    colors.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                    colors.brush(QPalette::Inactive, QPalette::Text));
    setPalette(colors);
}

void CResultText::ShowText(const QString& text)
{
    m_strText = text;
    Layout();
}

double CResultText::LineWidth() const
{
    // The document is as wide as the viewport; a line keeps the document's margin on both
    // sides and room for the cursor.
    const int scrollBar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : verticalScrollBar()->sizeHint().width();
    return contentsRect().width() - scrollBar - 2 * document()->documentMargin() - cursorWidth() -
           kWidthSlack;
}

void CResultText::Layout()
{
    ensurePolished(); // the style decides the frame's width
    m_dLaidOutWidth = LineWidth();
    const Advances advances(font());
    // The pieces of a cut line go on lines of their own within paragraphs of a few lines
    // each: Qt lays out the paragraphs in sight only.
    std::vector<Break> breaks;
    std::vector<qsizetype> cuts;
    for (qsizetype begin = 0;;) {
        qsizetype end = m_strText.indexOf(u'\n', begin);
        if (end < 0)
            end = m_strText.size();
        cuts.clear();
        CutLine(m_strText, begin, end, m_dLaidOutWidth, advances, cuts);
        for (std::size_t piece = 0; piece < cuts.size(); ++piece)
            breaks.push_back({cuts[piece], (piece + 1) % kLinesPerParagraph == 0});
        if (end == m_strText.size())
            break;
        begin = end + 1;
    }
    m_cuts.clear();
    if (breaks.empty())
        setPlainText(m_strText);
    else
        Fill(breaks);
    m_nRevision = document()->revision();
}

void CResultText::Fill(const std::vector<Break>& breaks)
{
    // The document takes the shown text in parts: a long list (16 MB with a million IMEIs)
    // is never held a second time beside the document, only the part on its way.
    m_cuts.reserve(breaks.size());
    QString part;
    qsizetype filled = 0; // the length of the document before the part
    std::optional<QTextCursor> end;
    bool undo = false;
    const auto flush = [&] {
        filled += part.size();
        if (!end) {
            setPlainText(part);
            undo = document()->isUndoRedoEnabled();
            document()->setUndoRedoEnabled(false);
            end.emplace(document());
            end->movePosition(QTextCursor::End);
            end->beginEditBlock();
        } else {
            end->insertText(part);
        }
        part.clear();
    };
    qsizetype from = 0;
    for (const Break& cut : breaks) {
        part += QStringView(m_strText).mid(from, cut.at - from);
        m_cuts.push_back(filled + part.size());
        part += cut.paragraph ? QChar(u'\n') : QChar::LineSeparator;
        from = cut.at;
        if (part.size() >= kFillPart)
            flush();
    }
    part += QStringView(m_strText).mid(from);
    flush();
    end->endEditBlock();
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
}

QString CResultText::Text() const
{
    return document()->revision() == m_nRevision ? m_strText : toPlainText();
}

QMimeData* CResultText::createMimeDataFromSelection() const
{
    auto* plain = new QMimeData;
    if (document()->revision() == m_nRevision) {
        plain->setText(SelectedText());
    } else {
        // Set otherwise since, the document holds no breaks of ours: the text Qt copies.
        const std::unique_ptr<QMimeData> copied(QPlainTextEdit::createMimeDataFromSelection());
        plain->setText(copied->text());
    }
    return plain;
}

QString CResultText::SelectedText() const
{
    // One pass over the pieces between the breaks within the selection, each taken once from
    // m_strText: taking the breaks out of a copy one by one would move the rest of a text of
    // megabytes for each of them.
    const QTextCursor cursor = textCursor();
    qsizetype begin = cursor.selectionStart();
    const qsizetype to = cursor.selectionEnd();
    const auto first = std::lower_bound(m_cuts.begin(), m_cuts.end(), begin);
    const auto last = std::lower_bound(first, m_cuts.end(), to);
    QString text;
    text.reserve(to - begin - (last - first));
    for (auto cut = first;; ++cut) {
        // A position in the document less the breaks before it is one in m_strText.
        const qsizetype breaksBefore = cut - m_cuts.begin();
        const qsizetype end = cut == last ? to : *cut;
        text += QStringView(m_strText).sliced(begin - breaksBefore, end - begin);
        if (m_pieceWatcher)
            m_pieceWatcher(begin - breaksBefore, end - breaksBefore);
        if (cut == last)
            break;
        begin = *cut + 1;
    }
    // What Qt's plain text of the document makes of the characters it holds as they are.
    for (QChar& c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c.unicode() == kFrameStart || c.unicode() == kFrameEnd)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

void CResultText::keyPressEvent(QKeyEvent* event)
{
    // Read-only, the area moves no cursor by keys of its own; Ctrl+Home and Ctrl+End go to
    // the start and end of the text, as in any text view.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool home = event->key() == Qt::Key_Home;
    if (modifiers != Qt::ControlModifier || (!home && event->key() != Qt::Key_End)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    moveCursor(home ? QTextCursor::Start : QTextCursor::End);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(home ? bar->minimum() : bar->maximum());
    event->accept();
}

void CResultText::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    if (m_strText.isEmpty() || document()->revision() != m_nRevision ||
        LineWidth() == m_dLaidOutWidth)
        return;
    const QTextCursor cursor = textCursor();
    const bool allSelected =
        cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1;
    Layout();
    if (allSelected)
        selectAll();
}
