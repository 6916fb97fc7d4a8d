// The modal dialog base: Enter means OK (or the focused button), Esc and closing mean
// Cancel, and DoModal answers IDOK or IDCANCEL.
#include "wizard/base/ModalDialog.h"

#include "platform/ui/Ui.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Identifiers of the entry field and the Add button, used both in the control table and in the
// GetDlgItem, SetFocus, OnClicked and Item lookups below.
enum : int { kEntry = 1081, kAdd = 1083 };

// The base class builds the dialog from this table. Only OK carries CS_DEFAULT, which the
// default-button test relies on.
constexpr ControlSpec kControls[] = {
    {IDOK, ControlKind::PushButton, "&OK", {10, 10, 80, 24}, CS_DEFAULT},
    {IDCANCEL, ControlKind::PushButton, "&Cancel", {100, 10, 80, 24}, CS_NONE},
    {kEntry, ControlKind::Edit, "", {10, 50, 170, 22}, CS_NONE},
    {kAdd, ControlKind::PushButton, "&Add", {190, 50, 80, 24}, CS_NONE},
};

// Counts each hook call, so a test can check which of OnInitDialog, OnOK, OnCancel and the Add
// handler ran and how often.
class TestDialog : public CModalDialog {
public:
    TestDialog() : CModalDialog(nullptr, "IMEI Editor", QSize(300, 100)) {}
    int initCount = 0;
    int okCount = 0;
    int cancelCount = 0;
    int addCount = 0;
    // When set, OnCancel still counts the request but skips the base call, so the dialog stays
    // open.
    bool refuseCancel = false;

protected:
    std::span<const ControlSpec> Controls() const override { return kControls; }
    bool OnInitDialog() override
    {
        // OnInitDialog runs on every DoModal (initCount reaches 2 after two runs), so the Add
        // handler is registered on the first run only.
        if (initCount++ == 0)
            OnClicked(kAdd, [this] { ++addCount; });
        return true;
    }
    void OnOK() override
    {
        ++okCount;
        // The base OnOK is what ends the modal loop with IDOK; counting first records the call
        // either way.
        CModalDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancelCount;
        if (!refuseCancel)
            CModalDialog::OnCancel();
    }
};

// Runs `inside` once the dialog's modal loop is up and the dialog active.
int RunModal(TestDialog& dialog, std::function<void()> inside)
{
    // A zero-delay single shot is queued, so it runs only after DoModal below has started its
    // event loop. The dialog is the context object, so the callback is dropped if the dialog is
    // gone first.
    QTimer::singleShot(0, &dialog, [&dialog, inside = std::move(inside)] {
        dialog.activateWindow();
        // Key clicks are sent only after the dialog is active; a timeout is recorded as a failure,
        // but `inside` still runs.
        if (!QTest::qWaitForWindowActive(&dialog))
            ADD_FAILURE() << "dialog never became active";
        inside();
    });
    // Blocks until something inside `inside` ends the dialog, then answers IDOK or IDCANCEL.
    return dialog.DoModal();
}

TEST(ModalDialog, EnterInTheEntryFieldRunsOnOK)
{
    TestDialog dialog;
    const int result = RunModal(dialog, [&] {
        // With focus on the edit field, Return reaches no button directly, which shows that Enter
        // there still means OK.
        dialog.SetFocus(kEntry);
        QTest::keyClick(dialog.GetDlgItem(kEntry), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.okCount, 1);
    EXPECT_EQ(dialog.windowTitle(), "IMEI Editor");
}

TEST(ModalDialog, KeepsItsSizeAndOffersNoMaximise)
{
    // Its controls stand at fixed pixels: a smaller box would hide them, OK and Cancel first.
    TestDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(300, 100));
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 100));
    EXPECT_EQ(dialog.maximumSize(), QSize(300, 100));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The request is ignored, because minimum and maximum are both pinned to 300 by 100.
    dialog.resize(200, 60);
    EXPECT_EQ(dialog.size(), QSize(300, 100));
}

TEST(ModalDialog, EscRunsOnCancel)
{
    TestDialog dialog;
    const int result = RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.cancelCount, 1);
    EXPECT_EQ(dialog.okCount, 0);
}

TEST(ModalDialog, TheButtonsWithIdOkAndIdCancelEndIt)
{
    struct Case {
        int button;
        int result;
    };
    // Each case takes a fresh dialog and ends it with a mouse click on the button itself, not a
    // key.
    for (const Case c : {Case{IDOK, IDOK}, Case{IDCANCEL, IDCANCEL}}) {
        TestDialog dialog;
        const int result = RunModal(
            dialog, [&] { QTest::mouseClick(dialog.GetDlgItem(c.button), Qt::LeftButton); });
        EXPECT_EQ(result, c.result);
    }
}

TEST(ModalDialog, ClosingTheWindowIsCancelAndACancelThatRefusesKeepsItOpen)
{
    TestDialog dialog;
    dialog.refuseCancel = true;
    const int result = RunModal(dialog, [&] {
        // With refuseCancel set, close() and Esc each reach OnCancel (count 2) yet leave the
        // dialog visible. After the flag is cleared, the third close ends the loop with IDCANCEL,
        // giving count 3.
        dialog.close();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.cancelCount, 2);
        dialog.refuseCancel = false;
        dialog.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.cancelCount, 3);
}

TEST(ModalDialog, EnterOnAFocusedButtonClicksThatButton)
{
    TestDialog dialog;
    const int result = RunModal(dialog, [&] {
        // Add is neither default nor auto-default, so Return on it runs only its click handler and
        // leaves the dialog open. Return on the focused Cancel then ends the dialog without OnOK
        // ever running.
        dialog.SetFocus(kAdd);
        QTest::keyClick(dialog.GetDlgItem(kAdd), Qt::Key_Return);
        EXPECT_EQ(dialog.addCount, 1);
        EXPECT_TRUE(dialog.isVisible());
        dialog.SetFocus(IDCANCEL);
        QTest::keyClick(dialog.GetDlgItem(IDCANCEL), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.okCount, 0);
}

TEST(ModalDialog, OnlyTheDefaultStyleMakesADefaultButton)
{
    TestDialog dialog;
    RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.Item<QPushButton>(IDOK)->isDefault());
        EXPECT_FALSE(dialog.Item<QPushButton>(kAdd)->isDefault());
        EXPECT_FALSE(dialog.Item<QPushButton>(kAdd)->autoDefault());
        // Esc ends the loop; nothing else in this callback would let DoModal return.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

TEST(ModalDialog, ASecondRunReusesTheControls)
{
    TestDialog dialog;
    EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), IDCANCEL);
    // The pointer is taken after the first run, so the second run can be checked for building no
    // new controls while OnInitDialog still runs twice.
    QWidget* entry = dialog.GetDlgItem(kEntry);
    EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Return); }), IDOK);
    EXPECT_EQ(dialog.GetDlgItem(kEntry), entry);
    EXPECT_EQ(dialog.initCount, 2);
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 1);
}

} // namespace
