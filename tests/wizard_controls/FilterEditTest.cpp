// The filter modes of CFilterEdit: the decision table, real key events, input-method commits
// and paste.
#include "wizard/controls/FilterEdit.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <string>

namespace {

constexpr int kModes[] = {0, 1, 2, 3, 4, 100, 7};

enum class Input {
    Character, // a printable character typed into the empty edit
    Backspace,
    CtrlC,
    CtrlV,
    Delete, // a key that types no character
    Left,
};

struct Row {
    const char* label;
    Input input;
    QString character;    // Character rows
    int code;             // the 8-bit code the filter decides on; -1 for keys without one
    const char* accepted; // per mode of kModes: '1' reaches the edit, '0' is dropped
};

// clang-format off
const Row kRows[] = {
    //                                          modes: 0 1 2 3 4 100 7
    {"letter a",  Input::Character, "a",      'a',  "1101101"},
    {"letter Z",  Input::Character, "Z",      'Z',  "1101101"},
    {"digit",     Input::Character, "5",      '5',  "1111111"},
    {"comma",     Input::Character, ",",      ',',  "1111101"},
    {"dash",      Input::Character, "-",      '-',  "1111111"},
    {"blank",     Input::Character, " ",      ' ',  "1111001"},
    {"tilde",     Input::Character, "~",      '~',  "1001101"},
    {"underscore",Input::Character, "_",      '_',  "1001101"},
    {"e acute",   Input::Character, "\u00e9", 0xE9, "1000101"},
    {"euro sign", Input::Character, "\u20ac", 0xFF, "1000101"},
    {"backspace", Input::Backspace, {},       8,    "1111111"},
    {"Ctrl+C",    Input::CtrlC,     {},       3,    "1111101"},
    {"Ctrl+V",    Input::CtrlV,     {},       22,   "1111101"},
    {"Delete",    Input::Delete,    {},       -1,   "1111111"},
    {"Left",      Input::Left,      {},       -1,   "1111111"},
};
// clang-format on

void SetClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// Types the row's input into a fresh edit of the mode; returns whether it took effect.
bool TypeInto(int mode, const Row& row)
{
    CFilterEdit edit;
    edit.SetMode(mode);
    switch (row.input) {
    case Input::Character:
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, row.character, Qt::NoModifier);
        if (row.character.at(0).unicode() < 0x80) {
            // And once more the way a keyboard sends it, with the key code.
            CFilterEdit typed;
            typed.SetMode(mode);
            QTest::keyClicks(&typed, row.character);
            EXPECT_EQ(typed.text(), edit.text()) << "keyClicks differs";
        }
        return edit.text() == row.character;
    case Input::Backspace:
        edit.setText("12");
        QTest::keyClick(&edit, Qt::Key_Backspace);
        return edit.text() == "1";
    case Input::CtrlC:
        SetClipboard("before");
        edit.setText("12");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        return Clipboard() == "12";
    case Input::CtrlV:
        // What comes in through the clipboard is not filtered.
        SetClipboard("9a b");
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(edit.text().isEmpty() || edit.text() == "9a b") << edit.text().toStdString();
        return edit.text() == "9a b";
    case Input::Delete:
        edit.setText("12");
        edit.setCursorPosition(0);
        QTest::keyClick(&edit, Qt::Key_Delete);
        return edit.text() == "2";
    case Input::Left:
        edit.setText("12");
        edit.setCursorPosition(2);
        QTest::keyClick(&edit, Qt::Key_Left);
        return edit.cursorPosition() == 1;
    }
    return false;
}

} // namespace

TEST(FilterEdit, ModeTableForDecisionsAndTyping)
{
    static_assert(std::size(kModes) == 7);
    for (const Row& row : kRows) {
        for (std::size_t m = 0; m < std::size(kModes); ++m) {
            const int mode = kModes[m];
            const bool expected = row.accepted[m] == '1';
            SCOPED_TRACE(testing::Message() << row.label << " in mode " << mode);
            if (row.code >= 0) {
                EXPECT_EQ(CFilterEdit::Accepts(mode, static_cast<unsigned>(row.code)), expected);
            }
            EXPECT_EQ(TypeInto(mode, row), expected);
        }
    }
}

TEST(FilterEdit, DecisionsOnWholeCodeRanges)
{
    for (unsigned code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(CFilterEdit::Accepts(0, code));
        EXPECT_TRUE(CFilterEdit::Accepts(-5, code));
        EXPECT_EQ(CFilterEdit::Accepts(3, code), code < 128);
        EXPECT_EQ(CFilterEdit::Accepts(4, code), code != ' ');
        // Control codes other than backspace, Ctrl+C and Ctrl+V never pass the list modes.
        if (code < 32 && code != 8 && code != 3 && code != 22) {
            EXPECT_FALSE(CFilterEdit::Accepts(1, code));
            EXPECT_FALSE(CFilterEdit::Accepts(2, code));
        }
        if (code >= 128) {
            EXPECT_FALSE(CFilterEdit::Accepts(1, code)); // no letters above ASCII
        }
    }
}

TEST(FilterEdit, ModeChangesTakeEffectWithTheNextCharacter)
{
    CFilterEdit edit;
    EXPECT_EQ(edit.GetMode(), CFilterEdit::FILTER_NONE);
    QTest::keyClicks(&edit, "a1");
    edit.SetMode(CFilterEdit::FILTER_IMEI);
    QTest::keyClicks(&edit, "b2-,");
    EXPECT_EQ(edit.text(), "a12-");
}

TEST(FilterEdit, OtherCtrlLettersObeyTheModeToo)
{
    // Cut (Ctrl+X, code 24) is a typed character: dropped by the IMEI mode, done in mode 3.
    for (const int mode : {100, 3}) {
        SCOPED_TRACE(mode);
        CFilterEdit edit;
        edit.SetMode(mode);
        edit.setText("12");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), mode == 100 ? "12" : "");
    }
}

TEST(FilterEdit, InputMethodCommitsAreFilteredCharacterByCharacter)
{
    const QString commit = QString::fromUtf8("a5\u00e9,- ~\u20ac7");
    const struct {
        int mode;
        QString arrives;
    } cases[] = {
        {0, commit},
        {1, "a5,- 7"},
        {2, "5,- 7"},
        {3, "a5,- ~7"},
        {4, QString::fromUtf8("a5\u00e9,-~\u20ac7")},
        {100, "5-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CFilterEdit edit;
        edit.SetMode(c.mode);
        edit.setText("x");
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(&edit, &event);
        EXPECT_EQ(edit.text(), "x" + c.arrives);
    }
}

TEST(FilterEdit, InputMethodCommitKeepsItsReplacementWhenFiltered)
{
    CFilterEdit edit;
    edit.SetMode(CFilterEdit::FILTER_IMEI);
    edit.setText("12");
    // Replace the character before the cursor with "3x4": the refused x is dropped.
    QInputMethodEvent event;
    event.setCommitString("3x4", -1, 1);
    QCoreApplication::sendEvent(&edit, &event);
    EXPECT_EQ(edit.text(), "134");
}

TEST(FilterEdit, PasteIsNotFilteredInAnyMode)
{
    for (const int mode : kModes) {
        SCOPED_TRACE(mode);
        CFilterEdit edit;
        edit.SetMode(mode);
        SetClipboard(QString::fromUtf8("ab, \u00e9~"));
        edit.paste(); // what the context menu's Paste does
        EXPECT_EQ(edit.text(), QString::fromUtf8("ab, \u00e9~"));
    }
}

// A single-line edit keeps the first line of what comes in, wherever the cursor stands; the
// text around the insertion stays.
TEST(FilterEdit, KeepsTheFirstLineOfPastedDroppedOrSetText)
{
    const struct {
        const char* label;
        QString before; // "|" marks the cursor
        QString incoming;
        QString after; // "|" marks the cursor
    } cases[] = {
        {"paste at the end", "Acme|", " GmbH\nMain Street 1", "Acme GmbH|"},
        {"paste in the middle", "Ac|me", "X\r\nY", "AcX|me"},
        {"leading break", "Acme|", "\nCN=evil", "Acme|"},
        {"lone CR", "|", "one\rtwo", "one|"},
        {"several lines", "|", "a\n\nb\nc", "a|"},
        {"no break", "a|b", "xyz", "axyz|b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CFilterEdit edit;
        edit.SetMode(CFilterEdit::FILTER_ASCII);
        edit.setText(QString(c.before).remove(u'|'));
        edit.setCursorPosition(static_cast<int>(c.before.indexOf(u'|')));
        SetClipboard(c.incoming);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), QString(c.after).remove(u'|'));
        EXPECT_EQ(edit.cursorPosition(), c.after.indexOf(u'|'));
    }

    CFilterEdit edit;
    QStringList changes;
    QObject::connect(&edit, &QLineEdit::textChanged, [&](const QString& text) { changes << text; });
    edit.setText("Acme GmbH\nMain Street 1");
    EXPECT_EQ(edit.text(), "Acme GmbH");
    // The change handlers never see the second line.
    EXPECT_EQ(changes, QStringList{"Acme GmbH"});

    edit.selectAll();
    edit.insert("Öy\nx"); // what a drop and the context menu's Paste do
    EXPECT_EQ(edit.text(), QString::fromUtf8("Öy"));
}
