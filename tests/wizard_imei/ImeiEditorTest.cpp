// The IMEI editor: the IMEI rule, the enable rules and limits, filling and collecting the
// list, Enter, Edit, Remove and Remove All.
#include "EditorSupport.h"
#include "support/FakeUi.h"
#include "support/TempDir.h"

#include "resources/StringTable.h"
#include "wizard/controls/SummaryText.h"

#include <cstdlib>
#include <filesystem>
#include <QLineEdit>

using imei_test::Button;
using imei_test::Items;
using imei_test::List;
using imei_test::MakeImei;
using imei_test::MakeImeiList;
using imei_test::RunEditor;

namespace {

using Ids = CImeiEditorDlg;

// Each test gets its own temporary folder from TempDirTest, a request record whose ACS Pub ID flag
// decides the editor's limit and what Import can do, and a FakeUi that takes the place of the
// message boxes, pauses and file dialogs, records them and answers them for the test.
class ImeiEditorTest : public vantrel_test::TempDirTest {
protected:
    CRequestData record;
    vantrel_test::FakeUi ui;
};

// One row of the validation table: the text given to ValidateImei, whether it passes the syntax
// rule, and whether the editor then reports it as already held by the list.
struct ValidateCase {
    const char* text;
    bool valid;
    bool duplicate;
};

// The syntax itself is the core's (imei::IsValidImei); the editor adds the list's repeats.
TEST_F(ImeiEditorTest, ValidateImeiAppliesTheSyntaxRuleAndFlagsHeldIMEIs)
{
    // The editor's list holds the first, third and seventh texts. Only a text that passes the
    // syntax rule is looked up in the list: "12345678901234" is held, yet with its 14 digits it is
    // invalid and the flag stays false. "12345678-123456-1" is 17 characters with dashes at the
    // 9th and 16th places.
    const ValidateCase cases[] = {
        {"123456789012345", true, true},       // 15 digits, in the list
        {"123456789012346", true, false},      // 15 digits
        {"12345678-123456-1", true, true},     // the list holds it
        {"12345678-123456-1-12", true, false}, // three dashes, 20 characters
        {"12345678-1234567890", false, false}, // exactly one dash
        {" 123456789012345", false, false},    // a blank in front: not trimmed here
        {"12345678901234", false, false},      // invalid although the list holds it
        {"", false, false},
    };
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    // The comma-separated list is handed over before DoModal, so the list box is filled when the
    // dialog opens and ValidateImei sees the three entries.
    editor.SetImeiList("123456789012345,12345678-123456-1,12345678901234");
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        for (const ValidateCase& c : cases) {
            bool duplicate = false;
            // The text is streamed into each failure so a bad row names itself.
            EXPECT_EQ(dlg.ValidateImei(c.text, duplicate), c.valid) << c.text;
            EXPECT_EQ(duplicate, c.duplicate) << c.text;
        }
        // The flag is only ever set: a clean text leaves a set flag alone.
        bool duplicate = true;
        // The flag starts as true here: the call may only raise it, so a text the list does not
        // hold must leave it true.
        EXPECT_TRUE(dlg.ValidateImei("123456789012346", duplicate));
        EXPECT_TRUE(duplicate);
    });
}

// One row of the limit table: the record's ACS Pub ID flag, the editor's unlimited argument, and
// the limit and label text the editor must show.
struct LimitCase {
    bool acsPubId;
    bool unlimited;
    int limit;
    const char* text;
};

TEST_F(ImeiEditorTest, LimitFollowsTheSetAndIsShownInBlue)
{
    // Without an ACS Pub ID the limit is 1 whatever the unlimited argument is. With one, it is
    // 1000, or -1 when unlimited, and the label then reads "Unlimited" rather than a number.
    const LimitCase cases[] = {
        {false, false, 1, "Current IMEI Limit: 1"},
        {false, true, 1, "Current IMEI Limit: 1"},
        {true, false, 1000, "Current IMEI Limit: 1000"},
        {true, true, -1, "Current IMEI Limit: Unlimited"},
    };
    for (const LimitCase& c : cases) {
        record.SetAcsPubId(c.acsPubId);
        // A fresh editor for each row, since the limit comes from the record and the argument
        // given at construction.
        CImeiEditorDlg editor(nullptr, &record, c.unlimited);
        RunEditor(editor, [&](CImeiEditorDlg& dlg) {
            EXPECT_EQ(dlg.GetImeiLimit(), c.limit);
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_LIMIT), c.text);
            // The label's colour is checked along with its text.
            EXPECT_EQ(dlg.Item<CSummaryText>(Ids::IDC_IMEI_LIMIT)->GetColor(), 0x00C80000u);
        });
    }
    // With no record at all the limit falls back to 1, and it can be read without running the
    // dialog.
    CImeiEditorDlg noRecord(nullptr, nullptr, true);
    EXPECT_EQ(noRecord.GetImeiLimit(), 1);
}

TEST_F(ImeiEditorTest, OpensWithItsTextsAndTheFocusOnOK)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImei(1));
    // needFocus makes RunEditor activate the window first, which the hasFocus check and the
    // simulated typing below depend on.
    RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle().toStdString(), "IMEI Editor");
            EXPECT_TRUE(Button(dlg, IDOK)->isDefault());
            EXPECT_TRUE(Button(dlg, IDOK)->hasFocus());
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADD), "&Add");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_EDIT), "&Edit");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_REMOVE), "&Remove");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_LABEL), "IMEI : ");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADDED), "Added [1]");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_CHARS), "[0 chars]");
            // The hint uses CR LF between its two lines.
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_HINT),
                      "IMEI Range: Min=15 Max=20 digits.\r\nNote: Only one IMEI can be entered if "
                      "no ACS Pub ID has been specified.");
            // The character counter follows the entry text as it is set: "1234-" gives "[5
            // chars]".
            dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "1234-");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_CHARS), "[5 chars]");
            // Typing is filtered to digits and dashes, at most 20 characters.
            dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "");
            dlg.SetFocus(Ids::IDC_IMEI_ENTRY);
            // The filter drops the 'a' and the blank, leaving "123-45678901234567890123" (24
            // characters), and the cap of 20 keeps "123-" plus the 16 characters
            // "4567890123456789".
            QTest::keyClicks(dlg.GetDlgItem(Ids::IDC_IMEI_ENTRY), "12a3-4 5678901234567890123");
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "123-4567890123456789");
        },
        true);
}

// One row of the enable table: the setup (ACS flag, unlimited argument, number of IMEIs held,
// entry text, and whether the entry has focus), then the expected state of seven controls.
struct EnableCase {
    bool acsPubId;
    bool unlimited;
    int count;
    const char* entry;
    bool typing; // the entry field has the focus
    // expected: Add, entry, Import, Edit, Remove, Remove All, Export
    bool add, field, import, edit, remove, removeAll, exportIt;
};

TEST_F(ImeiEditorTest, EnableRulesFollowCountLimitAndFocus)
{
    const char* fifteen = "123456789012345";
    const char* fourteen = "12345678901234";
    // The rows trace the rules. Without ACS (limit 1), one IMEI disables Add, the entry and Import
    // but leaves Edit on. Two IMEIs, being over the limit, also turn Edit off. A 14-digit entry
    // keeps Add off where 15 digits turn it on. While the entry has focus, Edit, Remove and Remove
    // All are off. At 1000 of 1000, Add, the entry and Import go off, and at 1001 Edit goes off
    // too. Unlimited keeps everything on.
    const EnableCase cases[] = {
        {false, false, 0, "", false, false, true, false, false, false, false, false},
        {false, false, 0, fifteen, true, true, true, false, false, false, false, false},
        {false, false, 1, "", false, false, false, false, true, true, true, true},
        {false, false, 2, "", false, false, false, false, false, true, true, true},
        {true, false, 3, fourteen, true, false, true, true, false, false, false, true},
        {true, false, 3, fifteen, true, true, true, true, false, false, false, true},
        {true, false, 3, fifteen, false, true, true, true, true, true, true, true},
        {true, false, 1000, fifteen, false, false, false, false, true, true, true, true},
        {true, false, 1001, "", false, false, false, false, false, true, true, true},
        {true, true, 1001, fifteen, false, true, true, true, true, true, true, true},
    };
    for (const EnableCase& c : cases) {
        record.SetAcsPubId(c.acsPubId);
        CImeiEditorDlg editor(nullptr, &record, c.unlimited);
        // Numbers from 100 upward give distinct valid IMEIs, and a count of zero gives an empty
        // list.
        editor.SetImeiList(c.count > 0 ? MakeImeiList(c.count, 100) : "");
        RunEditor(
            editor,
            [&](CImeiEditorDlg& dlg) {
                dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, c.entry);
                // A row that asks for typing gets focus in the entry only when the entry is
                // enabled. Otherwise focus goes to OK, so every row ends with a known focus.
                if (c.typing && dlg.IsWindowEnabled(Ids::IDC_IMEI_ENTRY))
                    dlg.SetFocus(Ids::IDC_IMEI_ENTRY);
                else
                    dlg.SetFocus(IDOK);
                // The focus change is delivered before UpdateControls recomputes the states, since
                // Edit and Remove depend on where the focus is.
                QApplication::processEvents();
                dlg.UpdateControls();
                const std::string where = std::to_string(c.count) + " IMEIs, entry '" + c.entry +
                                          (c.typing ? "' focused" : "'");
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_ADD), c.add) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_ENTRY), c.field) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_IMPORT), c.import) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_EDIT), c.edit) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_REMOVE), c.remove) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_REMOVE_ALL), c.removeAll) << where;
                EXPECT_EQ(dlg.IsWindowEnabled(Ids::IDC_IMEI_EXPORT), c.exportIt) << where;
                EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADDED),
                          "Added [" + std::to_string(c.count) + "]");
                // OK and Cancel stay enabled in every row.
                EXPECT_TRUE(dlg.IsWindowEnabled(IDOK));
                EXPECT_TRUE(dlg.IsWindowEnabled(IDCANCEL));
            },
            true);
    }
}

TEST_F(ImeiEditorTest, LeavingTheEntryFieldBringsEditAndRemoveBack)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImeiList(2));
    RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            // Moving focus into the entry turns Edit and Remove All off.
            dlg.SetFocus(Ids::IDC_IMEI_ENTRY);
            QApplication::processEvents();
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_EDIT));
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_REMOVE_ALL));
            // Moving focus to any other control turns them back on, once the focus event has been
            // processed.
            dlg.SetFocus(IDCANCEL);
            QApplication::processEvents();
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_EDIT));
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_REMOVE));
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_REMOVE_ALL));
        },
        true);
}

TEST_F(ImeiEditorTest, FillKeepsPiecesAsTheyStandAndCollectJoinsThemInOrder)
{
    CImeiEditorDlg editor(nullptr, &record, false);
    // The list is split at each comma, and the pieces stand as they are, including the empty one
    // between "a" and "c".
    editor.SetImeiList("b,a,,c");
    const int result = RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        // Filling sorts the pieces, so the empty piece comes first, and it counts toward "Added
        // [4]".
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{"", "a", "b", "c"}));
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADDED), "Added [4]");
        Button(dlg, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
    // Collecting on OK joins the items in list order and leaves out the empty one: "b,a,,c" comes
    // back as "a,b,c".
    EXPECT_EQ(editor.GetImeiList(), "a,b,c");
    // Closing with a non-empty list takes one pause of 1000 ms under the wait cursor. Afterwards
    // neither the editor's busy state nor the wait cursor is left on.
    ASSERT_EQ(ui.Pauses().size(), 1u);
    EXPECT_EQ(ui.Pauses()[0].milliseconds, 1000u);
    EXPECT_TRUE(ui.Pauses()[0].waitCursor);
    EXPECT_FALSE(editor.IsBusy());
    EXPECT_FALSE(platform::ui::WaitCursor::IsActive());
}

TEST_F(ImeiEditorTest, OkWithAnEmptyListGivesAnEmptyListWithoutPause)
{
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList("");
    const int result = RunEditor(editor, [&](CImeiEditorDlg& dlg) { Button(dlg, IDOK)->click(); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(editor.GetImeiList(), "");
    // An empty list closes without any pause.
    EXPECT_TRUE(ui.Pauses().empty());
}

TEST_F(ImeiEditorTest, EnterAddsWhileTypingAndEndsTheEditorOtherwise)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    const int result = RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            QWidget* entry = dlg.GetDlgItem(Ids::IDC_IMEI_ENTRY);
            dlg.SetFocus(Ids::IDC_IMEI_ENTRY);
            // Typing passes through the entry's filter, so the two leading blanks never reach the
            // field, and the 15 digits are added on Return.
            QTest::keyClicks(entry, "  123456789012345");
            QTest::keyClick(entry, Qt::Key_Return);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(Items(dlg), (std::vector<std::string>{"123456789012345"}));
            // A successful add empties the entry for the next IMEI.
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "");
            QTest::keyClicks(entry, "12345678901234");
            // With 14 digits Add is disabled (see the enable table), so Return falls to the
            // default OK button and the dialog closes with only the first IMEI, showing no
            // message.
            QTest::keyClick(entry, Qt::Key_Return);
            EXPECT_FALSE(dlg.isVisible());
        },
        true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(editor.GetImeiList(), "123456789012345");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ImeiEditorTest, AddTrimsAndRefusesBadOrRepeatedIMEIs)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            // OnAdd trims blanks and tabs on both sides before it validates and adds.
            dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, " \t12345678-123456-1 ");
            dlg.OnAdd();
            EXPECT_EQ(Items(dlg), (std::vector<std::string>{"12345678-123456-1"}));
            EXPECT_TRUE(ui.Messages().empty());

            dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "12345678-123456-1");
            // Focus is moved away first, so the check below shows that a refused add puts focus
            // back in the entry.
            dlg.SetFocus(IDOK);
            dlg.OnAdd();
            ASSERT_EQ(ui.Messages().size(), 1u);
            EXPECT_EQ(ui.Messages()[0].text, "Duplicate IMEI!");
            EXPECT_EQ(ui.Messages()[0].caption, "Error");
            EXPECT_EQ(ui.Messages()[0].style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_TRUE(dlg.HasFocus(Ids::IDC_IMEI_ENTRY));
            // The refused text is left in the entry for the user to correct.
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "12345678-123456-1");

            // Four groups with a one-digit last group fit none of the three formats the message
            // lists, so the syntax message is shown, not the duplicate one.
            dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "12345678-123456-1-1");
            dlg.OnAdd();
            ASSERT_EQ(ui.Messages().size(), 2u);
            EXPECT_EQ(ui.Messages()[1].text,
                      "IMEI length is between 15 and 20 digits long. Possible formats are:\n\n"
                      "1) 12345678-123456-1\n2) 12345678-123456-1-12\n3) 123456789012345\n\n"
                      "Dash '-' character can only appear at 9th, 16th and 18th places, where..\n\n"
                      "The first digit grouping (12345678) is eight digit number representing the "
                      "'Type Allocation Code'.\nThe next (123456) six digit represent the 'Device "
                      "Serial Number'.\nThe next (1) single digit is a 'Check Digit'.\nThe last "
                      "(12) two digits are phone manufacturer specific.\n");
            EXPECT_EQ(ui.Messages()[1].caption, "Error");
            EXPECT_EQ(ui.Messages()[1].style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(List(dlg)->GetCount(), 1);
        },
        true);
}

TEST_F(ImeiEditorTest, WithoutAcsOneIMEIFillsTheListAndEditGivesItBack)
{
    // No ACS Pub ID means a limit of 1.
    CImeiEditorDlg editor(nullptr, &record, false);
    RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            dlg.SetFocus(Ids::IDC_IMEI_ENTRY);
            QTest::keyClicks(dlg.GetDlgItem(Ids::IDC_IMEI_ENTRY), "123456789012345");
            QTest::keyClick(dlg.GetDlgItem(Ids::IDC_IMEI_ENTRY), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(List(dlg)->GetCount(), 1);
            // The one IMEI fills the list to its limit, so the entry, Add and Import go off while
            // Edit stays on.
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_ENTRY));
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_ADD));
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_IMPORT));
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_EDIT));

            List(dlg)->SetCurSel(0);
            // Edit moves the selected IMEI out of the list and into the entry, and with the list
            // back under the limit the entry and Add return. Import stays off because there is no
            // ACS Pub ID.
            dlg.OnEdit();
            EXPECT_EQ(List(dlg)->GetCount(), 0);
            EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "123456789012345");
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_ENTRY));
            EXPECT_TRUE(dlg.IsWindowEnabled(Ids::IDC_IMEI_ADD));
            EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_IMPORT));
        },
        true);
}

TEST_F(ImeiEditorTest, EditAndRemoveWorkOnTheSelectedIMEIOnly)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImeiList(3));
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "999");
        // With no selection, Edit only clears the entry, and Remove does nothing.
        dlg.OnEdit(); // nothing selected
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "");
        EXPECT_EQ(List(dlg)->GetCount(), 3);
        dlg.OnRemove();
        EXPECT_EQ(List(dlg)->GetCount(), 3);

        List(dlg)->SetCurSel(1);
        // Editing the middle item moves it into the entry and leaves the selection on the first
        // remaining item.
        dlg.OnEdit();
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), MakeImei(1));
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{MakeImei(0), MakeImei(2)}));
        EXPECT_EQ(List(dlg)->GetCurSel(), 0);

        dlg.OnRemove(); // the first one is selected now
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{MakeImei(2)}));
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADDED), "Added [1]");
    });
}

TEST_F(ImeiEditorTest, EditOverTheLimitEmptiesTheEntryField)
{
    // Without ACS the limit is 1, yet the list is filled with three, so the entry and Edit are
    // disabled and OnEdit is called directly.
    CImeiEditorDlg editor(nullptr, &record, false); // limit 1
    editor.SetImeiList(MakeImeiList(3));
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_ENTRY));
        EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_EDIT));
        List(dlg)->SetCurSel(0);
        // The selected IMEI leaves the list, but with two still over the limit it is not placed in
        // the entry.
        dlg.OnEdit();
        EXPECT_EQ(List(dlg)->GetCount(), 2);
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ENTRY), "");
    });
}

TEST_F(ImeiEditorTest, RemoveAllAsksFirst)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImeiList(5));
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        // FakeUi gives these answers to the next confirmations in order: No keeps all five IMEIs,
        // Yes clears them and disables Export.
        ui.AnswerNext(IDNO);
        dlg.OnRemoveAll();
        EXPECT_EQ(List(dlg)->GetCount(), 5);
        ui.AnswerNext(IDYES);
        dlg.OnRemoveAll();
        EXPECT_EQ(List(dlg)->GetCount(), 0);
        EXPECT_FALSE(dlg.IsWindowEnabled(Ids::IDC_IMEI_EXPORT));
        EXPECT_EQ(dlg.GetDlgItemText(Ids::IDC_IMEI_ADDED), "Added [0]");
    });
    // Both confirmations are checked after the dialog closes: they are identical, have no caption,
    // and default to No.
    ASSERT_EQ(ui.Messages().size(), 2u);
    for (const auto& message : ui.Messages()) {
        EXPECT_EQ(message.text, "Remove all IMEIs?");
        EXPECT_EQ(message.caption, "");
        EXPECT_EQ(message.style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
}

TEST_F(ImeiEditorTest, CancelDropsTheChanges)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList("b,a");
    const int result = RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        ui.AnswerNext(IDYES);
        dlg.OnRemoveAll();
        // Cancel leaves GetImeiList as it was given, unsorted, even though the list was emptied
        // inside the dialog.
        Button(dlg, IDCANCEL)->click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(editor.GetImeiList(), "b,a");
}

TEST_F(ImeiEditorTest, EditorPicture)
{
    record.SetAcsPubId(true);
    CImeiEditorDlg editor(nullptr, &record, false);
    // Twelve IMEIs and one of the 20-character form, with a partial entry, so every listed control
    // has something to show.
    editor.SetImeiList(MakeImeiList(12) + ",12345678-123456-1-12");
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        dlg.SetDlgItemText(Ids::IDC_IMEI_ENTRY, "12345678-1234");
        const char* folder = std::getenv("VANTREL_SCREENSHOT_DIR");
        // VANTREL_SCREENSHOT_DIR, when set, keeps the picture outside the temporary folder.
        const std::filesystem::path out = folder != nullptr ? std::filesystem::path(folder) : Dir();
        const std::string path = (out / "imei_editor.png").string();
        ASSERT_TRUE(vantrel_test::GrabToPng(&dlg, path));
        // After the dialog is grabbed to PNG, the picture is checked to show each of the listed
        // controls.
        vantrel_test::ExpectPictureShows(
            &dlg, path,
            {Ids::IDC_IMEI_LABEL, Ids::IDC_IMEI_ENTRY, Ids::IDC_IMEI_CHARS, Ids::IDC_IMEI_ADDED,
             Ids::IDC_IMEI_HINT, Ids::IDC_IMEI_LIMIT, Ids::IDC_IMEI_ADD, Ids::IDC_IMEI_REMOVE_ALL,
             Ids::IDC_IMEI_IMPORT, Ids::IDC_IMEI_EXPORT, IDOK, IDCANCEL});
    });
}

} // namespace
