#include "wizard/controls/FilterEdit.h"

#include <algorithm>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

constexpr unsigned kBackspace = 8;
constexpr unsigned kCtrlC = 3;
constexpr unsigned kCtrlV = 22;

bool IsDigit(unsigned code)
{
    return code >= '0' && code <= '9';
}

// The C locale's classification: only ASCII letters and digits; every code from 128 up is
// refused.
bool IsAlnum(unsigned code)
{
    return IsDigit(code) || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool IsListPunctuation(unsigned code)
{
    return code == ',' || code == '-' || code == ' ' || code == kBackspace || code == kCtrlC ||
           code == kCtrlV;
}

// The 8-bit code of a character as the filter sees it: ASCII and Latin-1 keep their value,
// anything beyond Latin-1 counts as a code above 127 (255).
unsigned EightBitCode(char32_t character)
{
    return character <= 0xFF ? static_cast<unsigned>(character) : 0xFFu;
}

bool IsControlText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            return false;
    }
    return true;
}

// The control code that Ctrl with a letter types (Ctrl+A 1 ... Ctrl+Z 26), or 0.
unsigned ControlCode(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return 0;
    const int key = event->key();
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return 0;
    return static_cast<unsigned>(key - Qt::Key_A + 1);
}

QString FilterText(int mode, const QString& text)
{
    QString kept;
    for (const char32_t character : text.toUcs4()) {
        if (CFilterEdit::Accepts(mode, EightBitCode(character)))
            kept += QString::fromUcs4(&character, 1);
    }
    return kept;
}

// Every change of a line edit's text (typing, paste, drop, setText, undo) passes its
// validator, which may rewrite it. The text never holds a line break, so a break in a new text
// belongs to the piece just put in, which ends at the cursor: of that piece only the part
// before its first break stays, and the text after the cursor is kept. (A text rewritten so
// loses the edit's undo steps, as any setText does.)
class FirstLineOnly final : public QValidator {
public:
    explicit FirstLineOnly(QObject* parent) : QValidator(parent) {}

    State validate(QString& input, int& pos) const override
    {
        const qsizetype lineBreak = FirstLineBreak(input);
        if (lineBreak < 0)
            return Acceptable;
        const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
        if (lineBreak < cursor) {
            input.remove(lineBreak, cursor - lineBreak);
            pos = static_cast<int>(lineBreak);
        }
        // A break still left (after the cursor) ends the line all the same.
        const qsizetype rest = FirstLineBreak(input);
        if (rest >= 0) {
            input.truncate(rest);
            pos = std::min(pos, static_cast<int>(rest));
        }
        return Acceptable;
    }

private:
    static qsizetype FirstLineBreak(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n' || text[i] == u'\r')
                return i;
        }
        return -1;
    }
};

} // namespace

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new FirstLineOnly(this));
}

bool CFilterEdit::Accepts(int mode, unsigned code)
{
    switch (mode) {
    case FILTER_ALNUM_LIST:
        return IsAlnum(code) || IsListPunctuation(code);
    case FILTER_NUMBER_LIST:
        return IsDigit(code) || IsListPunctuation(code);
    case FILTER_ASCII:
        return code < 128;
    case FILTER_NO_BLANK:
        return code != ' ';
    case FILTER_IMEI:
        return IsDigit(code) || code == '-' || code == kBackspace;
    default:
        return true;
    }
}

void CFilterEdit::keyPressEvent(QKeyEvent* event)
{
    unsigned code = 0;
    if (event->key() == Qt::Key_Backspace)
        code = kBackspace;
    else
        code = ControlCode(event);

    if (code != 0) {
        // Backspace and the Ctrl+letter commands (copy, paste, cut, undo ...) are typed
        // characters too and obey the mode; the edit carries out those that pass.
        if (Accepts(m_nMode, code))
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }

    // Keys that type no character (Delete, arrows, Home, End, function keys, Enter, Esc) are
    // not filtered.
    const QString text = event->text();
    if (text.isEmpty() || IsControlText(text)) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const QString kept = FilterText(m_nMode, text);
    if (kept == text) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Only part of a composed text passes: type that part, drop the rest.
    if (!kept.isEmpty() && !isReadOnly())
        insert(kept);
    event->accept();
}

void CFilterEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString kept = FilterText(m_nMode, event->commitString());
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}
