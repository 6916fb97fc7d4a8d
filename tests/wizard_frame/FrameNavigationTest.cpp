// The frame's navigation over pages that record how they are driven: the table of steps and
// buttons, the exit question, the creation and deletion of a cycle and its failures.
#include "wizard_step5/Step5Support.h"

#include "support/ProcessSupport.h"
#include "support/ReadFault.h"
#include "support/Unprivileged.h"

#include "core/AppLog.h"
#include "core/ConfigObject.h"
#include "wizard/base/DialogPage.h"
#include "wizard/PageContext.h"
#include "wizard/VantrelDlg.h"
#include "wizard/WizardPage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using step5_test::Contains;
using vantrel_test::FakeUi;
using vantrel_test::LogTexts;

// The frame's error when the cycle's stores or pages cannot be made.
constexpr const char* kPagesFailed =
    "The wizard could not prepare its pages: the request template \"SSLStoreDefault.txt\" or "
    "the country table \"AppStore.txt\" in the working folder could not be read or written. "
    "Check that the folder may be written, then start the wizard again.";

// What the pages of a test do, and what was done to them.
struct Script {
    // Each entry reads "<step> <event>" in call order; page events come from FakePage::Record and
    // unchecked saves from TestFrame.
    std::vector<std::string> calls;
    std::map<int, int> validate;       // ValidatePage's result by step (1 when not given)
    // 0 fails no step, since steps run from 1.
    int failCreate = 0;                // the step whose page cannot be created
    bool factoryGivesNone = false;     // the failing step gets no page object at all
    std::function<void()> whileFinish; // runs inside Step 5's ValidatePage
};

// Every fake page gets this one edit, id 1034, so each step has a field 1034 that the tests type
// into or focus.
constexpr ControlSpec kFakeControls[] = {
    {1034, ControlKind::Edit, "typed", QRect(150, 20, 200, 24), CS_NONE},
};

// CPageContext is a virtual base, so this most-derived class constructs it; the fake pages read
// nothing from it, so all four pointers are null.
class FakePage : public CDialogPage, public CWizardPage, public virtual CPageContext {
public:
    FakePage(int step, Script& script)
        : CPageContext(nullptr, nullptr, nullptr, nullptr), m_step(step), m_script(script)
    {
    }
    // Deletion is recorded so the tests see the order in which the frame destroys a cycle.
    ~FakePage() override { Record("delete"); }

    // "create" is recorded before the check, so a page that fails still shows as created; for the
    // failing step && skips CDialogPage::Create, so that page never gets its widget.
    bool Create(QWidget* parent) override
    {
        Record("create");
        return m_step != m_script.failCreate && CDialogPage::Create(parent);
    }
    // Recording visibility on entry exposes the frame's order: in the table, pages 2, 3 and 5 are
    // entered hidden and page 4 is entered already shown.
    int OnEnterPage() override
    {
        Record(std::string("OnEnterPage ") + (isVisible() ? "shown" : "hidden"));
        // Step 5 is entered hidden and shows itself here; the table then expects it to be the one
        // page shown.
        if (m_step == 5)
            show(); // the confirmation page shows itself
        return 1;
    }
    void OnLeavePage() override { Record("OnLeavePage"); }
    int ValidatePage() override
    {
        Record("ValidatePage");
        if (m_step == 5 && m_script.whileFinish)
            m_script.whileFinish();
        const auto found = m_script.validate.find(m_step);
        // A step missing from the map validates, so StartAt can drive forward without any setup.
        return found == m_script.validate.end() ? 1 : found->second;
    }
    int Step() const { return m_step; }

protected:
    std::span<const ControlSpec> Controls() const override { return kFakeControls; }

private:
    void Record(const std::string& what)
    {
        m_script.calls.push_back(std::to_string(m_step) + " " + what);
    }
    int m_step;
    Script& m_script;
};

// Replaces the frame's page factory and its unchecked save with recorders, leaving the navigation
// itself to the frame.
class TestFrame : public CVantrelDlg {
public:
    explicit TestFrame(Script& script) : m_script(script) {}
    std::map<int, std::string> sections;

protected:
    CDialogPage* NewPage(int step, CConfigObject* section) override
    {
        // A step whose section is null records an empty name; the start test expects a section
        // only for steps 3 and 4.
        sections[step] = section != nullptr ? section->GetName() : "";
        // Null here stands for a factory that makes no page object at all, as distinct from a page
        // whose Create fails.
        if (step == m_script.failCreate && m_script.factoryGivesNone)
            return nullptr;
        return new FakePage(step, m_script);
    }
    // Back records this for the step being left; the table shows it for steps 2 to 4 but not for
    // Back from 5.
    void SaveWithoutValidation(int step) override
    {
        m_script.calls.push_back(std::to_string(step) + " SaveWithoutValidation");
    }

private:
    Script& m_script;
};

enum class Button { Next, Back, Exit };

class FrameNavigationTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Without truncation, the lines of every start within a test are kept, so LogTexts can be
        // searched after several starts.
        CAppLog::GetInstance()->SetTruncate(false);
        // Every level is logged, so debug-level lines are there to be found.
        CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);
    }

    TestFrame& Start()
    {
        // A new frame replaces and destroys any earlier one, whose pages record "delete" into the
        // same script.
        frame = std::make_unique<TestFrame>(script);
        frame->CreateFrame();
        frame->show();
        return *frame;
    }

    // A fresh frame, driven forward with valid pages to `step`.
    TestFrame& StartAt(int step)
    {
        Start();
        // Each step before the target must validate, since a refused Next leaves the step where it
        // is and this loop would not end. Reaching 6 passes through step 5's Finish.
        while (frame->GetStep() < step)
            Press(Button::Next);
        EXPECT_EQ(frame->GetStep(), step);
        // The calls and messages of the run-up are cleared, so checks see only what the test does
        // next.
        script.calls.clear();
        ui.Clear();
        return *frame;
    }

    // No frame, an empty working folder, a new script.
    void StartOver()
    {
        // The frame goes first, so whatever its destruction removes or writes happens before the
        // folder is emptied.
        frame.reset();
        for (const auto& entry : std::filesystem::directory_iterator(Dir()))
            std::filesystem::remove_all(entry.path());
        // Back to no failing step, no validation results and no finish hook.
        script = Script{};
        ui.Clear();
    }

    void Press(Button button)
    {
        const int id = button == Button::Next   ? CVantrelDlg::IDC_NEXT
                       : button == Button::Back ? CVantrelDlg::IDC_BACK
                                                : CVantrelDlg::IDC_EXIT;
        frame->Item<QPushButton>(id)->click();
    }

    std::string Text(int id) const { return frame->GetDlgItemText(id); }
    bool Enabled(int id) const { return frame->IsWindowEnabled(id); }

    // The steps of the pages shown; the frame shows one at a time.
    std::vector<int> ShownPages() const
    {
        std::vector<int> shown;
        // Only steps 1 to 5 have pages; at step 6, page 5 stays the one shown.
        for (int step = 1; step <= 5; ++step) {
            if (CDialogPage* page = frame->GetPage(step); page != nullptr && page->isVisible())
                shown.push_back(step);
        }
        return shown;
    }

    FakeUi ui;
    Script script;
    std::unique_ptr<TestFrame> frame;
};

TEST_F(FrameNavigationTest, StartCreatesTheCycleAndShowsStepOne)
{
    TestFrame& dlg = Start();
    // Pages are created in the order 1, 2, 5, 3, 4.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"1 create", "2 create", "5 create",
                                                      "3 create", "4 create"}));
    // Only steps 3 and 4 are given a section, whose name keeps its brackets.
    EXPECT_EQ(
        dlg.sections,
        (std::map<int, std::string>{
            {1, ""}, {2, ""}, {3, "[req_distinguished_name]"}, {4, "[extensions_text]"}, {5, ""}}));
    EXPECT_EQ(dlg.GetStep(), 1);
    EXPECT_EQ(ShownPages(), std::vector<int>{1});
    EXPECT_EQ(Text(CVantrelDlg::IDC_BACK), "&Back");
    EXPECT_EQ(Text(CVantrelDlg::IDC_NEXT), "&Next");
    EXPECT_EQ(Text(CVantrelDlg::IDC_EXIT), "E&xit");
    // Back starts disabled on step 1.
    EXPECT_FALSE(Enabled(CVantrelDlg::IDC_BACK));
    EXPECT_EQ(dlg.windowTitle(), "Orvanta Developer Certificate Request Wizard Version v2.1");
    EXPECT_EQ(Text(CVantrelDlg::IDC_NOTICE), "Vantrel v2.1 by the Orvanta Developer Program");
    for (const int id : {CVantrelDlg::IDC_BACK, CVantrelDlg::IDC_NEXT, CVantrelDlg::IDC_EXIT}) {
        const auto* button = dlg.Item<QPushButton>(id);
        // None of the three is a default or auto-default button; what Enter does is checked in
        // EnterAndEscDoNothing.
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << id;
    }
    // Pages sit at (10,10) with a 640 by 400 size inside the frame.
    EXPECT_EQ(dlg.GetPage(1)->geometry(), QRect(10, 10, 640, 400));
    EXPECT_EQ(dlg.size(), QSize(CVantrelDlg::kWidth, CVantrelDlg::kHeight));
    EXPECT_TRUE(std::filesystem::exists(Dir() / "AppStore.txt"));
    EXPECT_TRUE(Contains(LogTexts(), "All Dialog Objects are created"));
}

// The navigation table: each step with each button, from a frame driven to that step.
TEST_F(FrameNavigationTest, EveryStepWithEveryButton)
{
    // One press: the step it starts on, the button, the validation result, the calls it causes,
    // and the frame's state afterwards.
    struct Case {
        int step;
        Button button;
        int validate; // the result of the current page's ValidatePage
        std::vector<std::string> calls;
        int stepAfter;
        const char* next;
        bool backEnabled;
        const char* exit;
        int shown;
    };
    // The last rows hold the finish and new-cycle rules. A valid Finish on step 5 moves to step 6,
    // showing Start and Close with Back disabled. Start on step 6 leaves page 5, deletes the cycle
    // in the order 1, 3, 2, 4, 5, creates a new one, and returns to step 1 with Close kept. Back
    // on step 6 does nothing.
    const Case cases[] = {
        {1,
         Button::Next,
         1,
         {"1 ValidatePage", "1 OnLeavePage", "2 OnEnterPage hidden"},
         2,
         "&Next",
         true,
         "E&xit",
         2},
        {1, Button::Next, 0, {"1 ValidatePage"}, 1, "&Next", false, "E&xit", 1},
        {1, Button::Back, 1, {}, 1, "&Next", false, "E&xit", 1},
        {2,
         Button::Next,
         1,
         {"2 ValidatePage", "2 OnLeavePage", "3 OnEnterPage hidden"},
         3,
         "&Next",
         true,
         "E&xit",
         3},
        {2, Button::Next, 0, {"2 ValidatePage"}, 2, "&Next", true, "E&xit", 2},
        {2,
         Button::Back,
         1,
         {"2 SaveWithoutValidation", "1 OnEnterPage hidden"},
         1,
         "&Next",
         false,
         "E&xit",
         1},
        {3,
         Button::Next,
         1,
         {"3 ValidatePage", "3 OnLeavePage", "4 OnEnterPage shown"},
         4,
         "&Next",
         true,
         "E&xit",
         4},
        {3, Button::Next, 0, {"3 ValidatePage"}, 3, "&Next", true, "E&xit", 3},
        {3,
         Button::Back,
         1,
         {"3 SaveWithoutValidation", "2 OnEnterPage hidden"},
         2,
         "&Next",
         true,
         "E&xit",
         2},
        {4,
         Button::Next,
         1,
         {"4 ValidatePage", "4 OnLeavePage", "5 OnEnterPage hidden"},
         5,
         "&Finish",
         true,
         "E&xit",
         5},
        {4, Button::Next, 0, {"4 ValidatePage"}, 4, "&Next", true, "E&xit", 4},
        {4,
         Button::Back,
         1,
         {"4 SaveWithoutValidation", "3 OnEnterPage hidden"},
         3,
         "&Next",
         true,
         "E&xit",
         3},
        {5, Button::Next, 1, {"5 ValidatePage"}, 6, "&Start", false, "&Close", 5},
        {5, Button::Next, 0, {"5 ValidatePage"}, 5, "&Finish", true, "E&xit", 5},
        {5, Button::Back, 1, {"4 OnEnterPage shown"}, 4, "&Next", true, "E&xit", 4},
        {6,
         Button::Next,
         1,
         {"5 OnLeavePage", "1 delete", "3 delete", "2 delete", "4 delete", "5 delete", "1 create",
          "2 create", "5 create", "3 create", "4 create"},
         1,
         "&Next",
         false,
         "&Close",
         1},
        {6, Button::Back, 1, {}, 6, "&Start", false, "&Close", 5},
    };
    // Each case starts from a fresh frame, so no row depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + " button " +
                     std::to_string(static_cast<int>(c.button)) + " validate " +
                     std::to_string(c.validate));
        // Cleared before StartAt so every earlier step validates on the way.
        script.validate.clear();
        StartAt(c.step);
        // At step 6 the current page is still step 5's, so its result is keyed under 5.
        script.validate[c.step == 6 ? 5 : c.step] = c.validate;
        Press(c.button);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(frame->GetStep(), c.stepAfter);
        EXPECT_EQ(Text(CVantrelDlg::IDC_NEXT), c.next);
        // Next is enabled after every press in the table.
        EXPECT_TRUE(Enabled(CVantrelDlg::IDC_NEXT));
        EXPECT_EQ(Enabled(CVantrelDlg::IDC_BACK), c.backEnabled);
        EXPECT_EQ(Text(CVantrelDlg::IDC_EXIT), c.exit);
        EXPECT_EQ(ShownPages(), std::vector<int>{c.shown});
        EXPECT_TRUE(ui.Messages().empty());
    }
}

TEST_F(FrameNavigationTest, FinishLogsItsOutcome)
{
    // Set before StartAt: driving to step 5 never validates step 5, so the first Finish is the one
    // refused.
    script.validate[5] = 0;
    StartAt(5);
    // A refused Finish stays on step 5 and logs the failure; the next press, now valid, logs
    // success.
    Press(Button::Next);
    EXPECT_TRUE(Contains(LogTexts(), "Certficate Creation failed"));
    script.validate[5] = 1;
    Press(Button::Next);
    EXPECT_TRUE(Contains(LogTexts(), "Certficate Creation Successful"));
}

TEST_F(FrameNavigationTest, StartGivesAFreshStepOneAndKeepsCloseUntilTheFirstBack)
{
    StartAt(6);
    Press(Button::Next); // Start
    // Step 1's page is new after Start, so its field is empty.
    EXPECT_EQ(frame->GetPage(1)->GetDlgItemText(1034), "");
    EXPECT_EQ(Text(CVantrelDlg::IDC_EXIT), "&Close");
    Press(Button::Next);
    EXPECT_EQ(Text(CVantrelDlg::IDC_EXIT), "&Close");
    // Only a Back press restores "E&xit"; the Next before it kept "&Close".
    Press(Button::Back);
    EXPECT_EQ(Text(CVantrelDlg::IDC_EXIT), "E&xit");
}

TEST_F(FrameNavigationTest, AnotherPressWhileFinishRunsStartsNothing)
{
    StartAt(5);
    bool nextEnabled = true;
    bool backEnabled = true;
    // Runs inside step 5's ValidatePage, while Finish is still in progress.
    script.whileFinish = [&] {
        // As a click that the success message's loop would deliver.
        nextEnabled = Enabled(CVantrelDlg::IDC_NEXT);
        backEnabled = Enabled(CVantrelDlg::IDC_BACK);
        // Called directly, because the disabled buttons would not deliver a click; neither call
        // adds a page call.
        frame->OnNext();
        frame->OnBack();
    };
    Press(Button::Next);
    EXPECT_FALSE(nextEnabled);
    EXPECT_FALSE(backEnabled);
    EXPECT_EQ(script.calls, std::vector<std::string>{"5 ValidatePage"});
    // The single Finish still moves to step 6.
    EXPECT_EQ(frame->GetStep(), 6);
}

TEST_F(FrameNavigationTest, ExitAsksOnEveryStepAndYesEnds)
{
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        StartAt(step);
        // No comes first: the frame stays on the same step and no page call is made.
        ui.AnswerNext(IDNO);
        Press(Button::Exit);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, "Do you want to exit the application?");
        EXPECT_EQ(ui.Messages()[0].caption, "Confirm");
        // One Yes/No box with the question text and the "Confirm" caption.
        EXPECT_EQ(ui.Messages()[0].style, MB_YESNO);
        EXPECT_FALSE(frame->HasEnded());
        EXPECT_EQ(frame->GetStep(), step);
        EXPECT_TRUE(script.calls.empty());

        // Yes ends the frame and hides it.
        ui.AnswerNext(IDYES);
        Press(Button::Exit);
        EXPECT_TRUE(frame->HasEnded());
        EXPECT_FALSE(frame->isVisible());
    }
}

TEST_F(FrameNavigationTest, CloseBoxAsksOnlyWhileExitReadsExit)
{
    StartAt(3);
    ui.AnswerNext(IDNO);
    // With No answered, close() is refused and returns false.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_TRUE(frame->isVisible());

    // While Exit reads "&Close", the close box is refused without a question, yet the Exit button
    // still asks.
    StartAt(6); // Exit reads "&Close"
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(frame->isVisible());
    ui.AnswerNext(IDNO);
    Press(Button::Exit); // the button still asks
    EXPECT_EQ(ui.Messages().size(), 1u);

    // After Start the button still reads "&Close", so the close box stays quiet.
    Press(Button::Next); // Start: "&Close" stays
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(ui.Messages().size(), 1u);
    // Next then Back restores "E&xit"; the close box now asks again (the second message), and Yes
    // ends the frame.
    Press(Button::Next);
    Press(Button::Back); // Exit reads "E&xit" again
    ui.AnswerNext(IDYES);
    frame->close();
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_TRUE(frame->HasEnded());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameNavigationTest, EnterAndEscDoNothing)
{
    StartAt(2);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // Step 2's page has field 1034 from kFakeControls.
    auto* edit = frame->GetPage(2)->GetDlgItem(1034);
    edit->setFocus();
    // Each key goes to the focused field and to the frame itself; none of them moves, validates or
    // ends anything.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(edit, key);
        QTest::keyClick(frame.get(), key);
    }
    EXPECT_TRUE(script.calls.empty());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->HasEnded());
    EXPECT_EQ(frame->GetStep(), 2);
    EXPECT_TRUE(ui.Messages().empty());

    // A push button that has the focus is pressed by Enter, as in any dialog.
    auto* next = frame->Item<QPushButton>(CVantrelDlg::IDC_NEXT);
    next->setFocus();
    // Enter on a focused push button presses it, so Next moves step 2 to step 3.
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(frame->GetStep(), 3);
}

TEST_F(FrameNavigationTest, ExitDeletesTheCountryFileAndTheCycle)
{
    StartAt(3);
    ASSERT_TRUE(std::filesystem::exists(Dir() / "AppStore.txt"));
    const std::string saved = ReadBytes(Dir() / "SSLStoreDefault.txt");
    ui.AnswerNext(IDYES);
    // Exit ends the frame, but the pages stay until the frame object itself is destroyed.
    Press(Button::Exit);
    // Cleared so only the calls made by the destruction are compared.
    script.calls.clear();
    frame.reset();
    // Destruction deletes the pages in the order 1, 3, 2, 4, 5, removes the country table and
    // leaves the template's bytes as they were.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"1 delete", "3 delete", "2 delete",
                                                      "4 delete", "5 delete"}));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "AppStore.txt"));
    EXPECT_EQ(ReadBytes(Dir() / "SSLStoreDefault.txt"), saved);
}

// A cycle that cannot be created, at start or on Start: the frame says so, drives no page and
// lets the user leave.
TEST_F(FrameNavigationTest, CycleThatCannotBeCreated)
{
    struct Case {
        const char* name;
        // Breaks the folder or the script before the first start, or before Start when onStart is
        // set.
        std::function<void()> inject;
        bool onStart;
    };
    const Case cases[] = {
        {"template neither readable nor writable",
         [&] {
             // With a folder in its place, the template is neither readable nor writable as a
             // file.
             std::filesystem::remove(Dir() / "SSLStoreDefault.txt");
             std::filesystem::create_directory(Dir() / "SSLStoreDefault.txt");
         },
         false},
        {"country table not writable",
         [&] { std::filesystem::create_directory(Dir() / "AppStore.txt"); }, false},
        // Must not hang the start: counts as missing, and cannot be replaced.
        {"template is a FIFO",
         [&] { ASSERT_EQ(mkfifo((Dir() / "SSLStoreDefault.txt").c_str(), 0600), 0); }, false},
        // Reads as no template, but is not "no file": nothing is written in its place.
        {"template is a link to a device",
         [&] { std::filesystem::create_symlink("/dev/zero", Dir() / "SSLStoreDefault.txt"); },
         false},
        {"page cannot be created", [&] { script.failCreate = 3; }, false},
        {"page object cannot be made",
         [&] {
             // Step 4 gets no page object; with factoryGivesNone false, the same step would
             // instead fail its Create.
             script.failCreate = 4;
             script.factoryGivesNone = true;
         },
         false},
        {"page cannot be created on Start", [&] { script.failCreate = 4; }, true},
        {"template gone on Start",
         [&] {
             // The same break as the first case, but made after a good cycle exists, so it hits
             // the new cycle that Start makes.
             std::filesystem::remove(Dir() / "SSLStoreDefault.txt");
             std::filesystem::create_directory(Dir() / "SSLStoreDefault.txt");
         },
         true},
    };
    const vantrel_test::Deadline deadline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with no frame, an empty folder and a fresh script.
        StartOver();
        if (c.onStart) {
            // A good cycle reaches step 6 first; the break then hits the cycle that Start makes.
            StartAt(6);
            c.inject();
            Press(Button::Next);
        } else {
            c.inject();
            Start();
        }
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, kPagesFailed);
        EXPECT_EQ(ui.Messages()[0].caption, "Error");
        EXPECT_TRUE(Contains(LogTexts(), "Error creating all dialogs!!"));
        // Pages made before the failure are deleted too, so no step keeps a page.
        EXPECT_FALSE(frame->ArePagesCreated());
        for (int step = 1; step <= 5; ++step)
            EXPECT_EQ(frame->GetPage(step), nullptr) << step;
        // Next and Back are both disabled, leaving Exit as the only way on.
        EXPECT_FALSE(Enabled(CVantrelDlg::IDC_NEXT));
        EXPECT_FALSE(Enabled(CVantrelDlg::IDC_BACK));
        // Whatever was created of the cycle is gone; nothing was ever entered or validated.
        for (const std::string& call : script.calls) {
            EXPECT_EQ(call.find("OnEnterPage"), std::string::npos) << call;
            EXPECT_EQ(call.find("ValidatePage"), std::string::npos) << call;
        }
        const std::size_t callsBefore = script.calls.size();
        // Direct calls get past the disabled buttons and still drive no page.
        frame->OnNext();
        frame->OnBack();
        EXPECT_EQ(script.calls.size(), callsBefore);

        ui.AnswerNext(IDYES);
        Press(Button::Exit);
        EXPECT_TRUE(frame->HasEnded());
    }
}

// Saved answers that are there but cannot be read whole stop the start like any store that
// cannot be made: a tree cut short by a read error would be saved over them on Step 5, and
// the built-in template written in their place would lose them at once.
TEST_F(FrameNavigationTest, SavedAnswersThatCannotBeReadStayAsTheyAre)
{
    // Permission bits do not bind a privileged user, so the chmod cases need an unprivileged run.
    VANTREL_RUN_UNPRIVILEGED();
    // A full template whose bytes are compared before and after; every case must leave it
    // unchanged.
    const std::string saved =
        "[req]\r\ndefault_bits=1024\r\ndistinguished_name=req_distinguished_name\r\n"
        "prompt=no\r\nreq_extensions=extend\r\n[req_distinguished_name]\r\nC=DE\r\n"
        "ST=Bavaria\r\nL=Munich\r\nO=Acme\r\nOU=Mobile\r\nCN=Jane Developer\r\n"
        "[extensions_text]\r\n1.2.826.0.1.1796587.1.1.1.1=490154203237518\r\n"
        "1.2.826.0.1.1796587.1.1.1.6=00101101100011111111\r\n[extend]\r\n"
        "1.2.826.0.1.1796587.1.1.1.1=DER::490154203237518\r\n"
        "1.2.826.0.1.1796587.1.1.1.6=DER::00101101100011111111\r\n";
    const std::string templatePath = (Dir() / "SSLStoreDefault.txt").string();
    struct Case {
        const char* name;
        // Returns the ReadFault that must be in force during Start, or null when the failure is a
        // chmod done here.
        std::function<std::unique_ptr<vantrel_test::ReadFault>()> inject;
    };
    const Case cases[] = {
        {"read error part-way",
         [&] { return std::make_unique<vantrel_test::ReadFault>(templatePath, 123); }},
        {"read error at the first byte",
         [&] { return std::make_unique<vantrel_test::ReadFault>(templatePath, 0); }},
        {"template the user may not read",
         [&] {
             EXPECT_EQ(chmod(templatePath.c_str(), 0200), 0);
             return nullptr;
         }},
        {"template the user may neither read nor write",
         [&] {
             EXPECT_EQ(chmod(templatePath.c_str(), 0), 0);
             return nullptr;
         }},
        {"country table that cannot be read back",
         [&] { return std::make_unique<vantrel_test::ReadFault>(Dir() / "AppStore.txt", 1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        WriteBytes(templatePath, saved);
        {
            // The ReadFault lives only in this block: it is in force while Start reads, and gone
            // before the files are checked.
            const auto fault = c.inject();
            Start();
            if (fault) {
                // At least one read failed, so the start did read the file.
                EXPECT_GT(fault->Failures(), 0);
            }
        }
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, kPagesFailed);
        EXPECT_TRUE(Contains(LogTexts(), "Error creating all dialogs!!"));
        // The built-in template was not written over the saved one.
        EXPECT_FALSE(Contains(LogTexts(), "Creating Default SSLStoreDefault file..."));
        EXPECT_FALSE(frame->ArePagesCreated());
        // Not even a create was recorded, unlike a cycle that fails part-way.
        EXPECT_TRUE(script.calls.empty());
        // The cycle's own country table is not left behind.
        EXPECT_FALSE(std::filesystem::exists(Dir() / "AppStore.txt")) << "the cycle's own table";
        // Read access is restored so the template can be compared.
        ASSERT_EQ(chmod(templatePath.c_str(), 0600), 0);
        EXPECT_EQ(ReadBytes(templatePath), saved);

        // Nothing of it is saved when the wizard ends.
        ui.AnswerNext(IDYES);
        Press(Button::Exit);
        EXPECT_TRUE(frame->HasEnded());
        // Destroying the frame writes nothing over the template either.
        frame.reset();
        EXPECT_EQ(ReadBytes(templatePath), saved);
    }
}

// A template far above any real one (1 GiB, sparse) stops the start like one that cannot be
// read, with no more address space than the program and 1 GiB: it is refused from its size,
// never read into memory, and stays as it is.
TEST_F(FrameNavigationTest, HugeTemplateAtStartStaysAsItIs)
{
    // 1 << 30 bytes, one GiB.
    constexpr off_t kGiB = off_t{1} << 30;
    const std::string head = "[req_distinguished_name]\r\nCN=Jane Developer\r\n";
    const std::filesystem::path templatePath = Dir() / "SSLStoreDefault.txt";
    WriteBytes(templatePath, head);
    // truncate extends the file to 1 GiB; the added part is a hole that reads as zeros.
    ASSERT_EQ(truncate(templatePath.c_str(), kGiB), 0);
    // The file keeps its size, its first bytes and its zero last 4096 bytes.
    const auto expectUntouched = [&] {
        EXPECT_EQ(std::filesystem::file_size(templatePath), static_cast<std::uintmax_t>(kGiB));
        EXPECT_EQ(vantrel_test::ReadBytesAt(templatePath, 0, head.size()), head);
        EXPECT_EQ(vantrel_test::ReadBytesAt(templatePath, kGiB - 4096, 4096),
                  std::string(4096, '\0'));
    };
    {
        // The limit holds only while Start runs and is lifted when the block ends, before the
        // checks.
        const vantrel_test::ScopedAddressSpaceLimit limit(std::size_t{1} << 30);
        ASSERT_TRUE(limit.IsSet());
        Start();
    }
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kPagesFailed);
    // The log names the template's full path in its "Cannot be opened" line.
    EXPECT_TRUE(Contains(LogTexts(), "File  " + templatePath.string() + " Cannot be opened"));
    EXPECT_FALSE(Contains(LogTexts(), "Creating Default SSLStoreDefault file..."));
    EXPECT_FALSE(frame->ArePagesCreated());
    expectUntouched();

    ui.AnswerNext(IDYES);
    Press(Button::Exit);
    EXPECT_TRUE(frame->HasEnded());
    frame.reset();
    expectUntouched();
}

// The working folder goes away during a cycle: the next cycle cannot make its stores, says
// so, and writes nothing anywhere else ("/" included).
TEST_F(FrameNavigationTest, WorkingFolderRemovedAfterStart)
{
    // Records which of the three names exist at the filesystem root, so the test compares before
    // with after instead of requiring them to be absent.
    const auto rootHas = [] {
        std::vector<bool> present;
        for (const char* name : {"/SSLStoreDefault.txt", "/AppStore.txt", "/AppLog.txt"})
            present.push_back(std::filesystem::exists(name));
        return present;
    };
    const std::vector<bool> rootBefore = rootHas();
    std::filesystem::create_directory(Dir() / "work");
    // The working folder becomes this subfolder, which is removed once the cycle has reached step
    // 6.
    std::filesystem::current_path(Dir() / "work");
    StartAt(6);
    std::filesystem::remove_all(Dir() / "work");

    Press(Button::Next); // Start: a new cycle
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kPagesFailed);
    EXPECT_FALSE(frame->ArePagesCreated());
    // Only AppLog.txt remains in the test folder, so the new cycle wrote nothing there.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename(), "AppLog.txt") << "made before the folder went";
    // Nothing appeared at, or vanished from, the root.
    EXPECT_EQ(rootHas(), rootBefore);
}

} // namespace
