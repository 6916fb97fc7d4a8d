#include "wizard/VantrelDlg.h"

#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "platform/Files.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/AboutDlg.h"
#include "wizard/AppIcon.h"
#include "wizard/base/DialogPage.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/PageContext.h"
#include "wizard/pages/CertExtensionDlg.h"
#include "wizard/pages/ConfirmDlg.h"
#include "wizard/pages/DevAccessDlg.h"
#include "wizard/pages/KeyInformationDlg.h"
#include "wizard/pages/PersonalDlg.h"
#include "wizard/Text.h"
#include "wizard/WizardPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QVariant>

namespace {

using enum resources::StringId;

// Step 1's output-file edit, emptied when a new cycle starts.
constexpr int IDC_OUTPUT_FILE = 1034;

// The pages lie in the upper area; the notice line and the buttons below them.
constexpr QRect kPageArea(10, 10, 640, 400);

constexpr ControlSpec kControls[] = {
    {CVantrelDlg::IDC_BACK, ControlKind::PushButton, "&Back", QRect(396, 426, 80, 28), CS_DISABLED},
    {CVantrelDlg::IDC_NEXT, ControlKind::PushButton, "&Next", QRect(482, 426, 80, 28), CS_NONE},
    {CVantrelDlg::IDC_EXIT, ControlKind::PushButton, "E&xit", QRect(570, 426, 80, 28), CS_NONE},
    // One line of text: no focus, no scroll bars.
    {CVantrelDlg::IDC_NOTICE, ControlKind::SummaryText, "", QRect(12, 426, 370, 34), CS_NOSCROLL},
};

// The order in which a cycle's pages are created and deleted.
constexpr int kCreationOrder[] = {1, 2, 5, 3, 4};
constexpr int kDeletionOrder[] = {1, 3, 2, 4, 5};

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

} // namespace

CVantrelDlg::CVantrelDlg(QWidget* parent) : CDialogWindow(parent), m_hIcon(VantrelIcon())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
}

CVantrelDlg::~CVantrelDlg()
{
    DestroyPages();
}

std::span<const ControlSpec> CVantrelDlg::Controls() const
{
    return kControls;
}

void CVantrelDlg::CreateFrame()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    CreateControls(Controls());
    m_ctlNotice = Item<CSummaryText>(IDC_NOTICE);
    OnClicked(IDC_BACK, [this] { OnBack(); });
    OnClicked(IDC_NEXT, [this] { OnNext(); });
    OnClicked(IDC_EXIT, [this] { OnExit(); });
    OnInitDialog();
}

int CVantrelDlg::DoModal()
{
    CreateFrame();
    return exec();
}

bool CVantrelDlg::OnInitDialog()
{
    const std::string& aboutText = resources::LoadString(IDS_ABOUTBOX);
    if (!aboutText.empty()) {
        m_pSystemMenu = new QMenu(this);
        QAction* about = m_pSystemMenu->addAction(ToQt(aboutText));
        about->setData(IDM_ABOUTBOX);
        // The Menu key asks for the context menu on X; Shift+F10 is its other key.
        auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
        connect(menuKey, &QShortcut::activated, this, &CVantrelDlg::OnContextMenuKey);
    }
    setWindowIcon(m_hIcon);
    Log()->LogInfo("Initialization started..");
    setWindowTitle(ToQt(resources::LoadString(IDS_CAPTION)));
    InitButtonTexts();
    EnableBack(false);
    const bool created = CreatePages() != 0;
    m_nStep = 1;
    if (created)
        ShowPage(1);
    else
        OnCreatePagesFailed();
    return false;
}

void CVantrelDlg::InitButtonTexts()
{
    SetDlgItemString(IDC_BACK, IDS_BACK);
    SetDlgItemString(IDC_NEXT, IDS_NEXT);
    SetDlgItemString(IDC_EXIT, IDS_EXIT);
    if (m_ctlNotice != nullptr)
        m_ctlNotice->SetColor(0, 0, 200);
    SetDlgItemText(IDC_NOTICE, resources::LoadString(IDS_MAKER));
}

bool CVantrelDlg::SetDlgItemString(int controlId, int stringId)
{
    SetDlgItemText(controlId, resources::LoadString(stringId));
    return true;
}

void CVantrelDlg::EnableBack(bool enable)
{
    EnableWindow(IDC_BACK, enable);
}

void CVantrelDlg::SetNextText(int stringId)
{
    SetDlgItemString(IDC_NEXT, stringId);
}

void CVantrelDlg::SetExitText(int stringId)
{
    SetDlgItemString(IDC_EXIT, stringId);
}

std::unique_ptr<CDialogPage>& CVantrelDlg::PageSlot(int step)
{
    switch (step) {
    case 1:
        return m_pDevAccessDlg;
    case 2:
        return m_pKeyInformationDlg;
    case 3:
        return m_pPersonalDlg;
    case 4:
        return m_pCertExtensionDlg;
    default:
        return m_pConfirmDlg;
    }
}

CDialogPage* CVantrelDlg::GetPage(int step) const
{
    switch (step) {
    case 1:
        return m_pDevAccessDlg.get();
    case 2:
        return m_pKeyInformationDlg.get();
    case 3:
        return m_pPersonalDlg.get();
    case 4:
        return m_pCertExtensionDlg.get();
    case 5:
        return m_pConfirmDlg.get();
    default:
        return nullptr;
    }
}

CWizardPage* CVantrelDlg::Wizard(int step) const
{
    return dynamic_cast<CWizardPage*>(GetPage(step));
}

CDialogPage* CVantrelDlg::NewPage(int step, CConfigObject* section)
{
    CRequestData* record = m_pRequestData.get();
    CSslStore* sslStore = m_pSslStore.get();
    CAppStore* appStore = m_pAppStore.get();
    switch (step) {
    case 1:
        return new CDevAccessDlg(record, sslStore, appStore, section);
    case 2:
        return new CKeyInformationDlg(record, sslStore, appStore, section);
    case 3:
        return new CPersonalDlg(record, sslStore, appStore, section);
    case 4:
        return new CCertExtensionDlg(record, sslStore, appStore, section);
    case 5:
        return new CConfirmDlg(record, sslStore, appStore, section);
    default:
        return nullptr;
    }
}

void CVantrelDlg::SaveWithoutValidation(int step)
{
    CDialogPage* page = GetPage(step);
    if (step == 2) {
        if (auto* keyPage = dynamic_cast<CKeyInformationDlg*>(page))
            keyPage->SaveToRequestData();
    } else if (step == 3) {
        if (auto* personalPage = dynamic_cast<CPersonalDlg*>(page))
            personalPage->SaveToStore();
    } else if (step == 4) {
        if (auto* extensionPage = dynamic_cast<CCertExtensionDlg*>(page))
            extensionPage->SaveToStore();
    }
}

int CVantrelDlg::CreatePages()
{
    m_pSslStore = std::make_unique<CSslStore>();
    // A template that is there but cannot be read is neither loaded in part nor replaced.
    m_pSslTree = m_pSslStore->LoadOrCreateDefault();
    // No page may hold a section of a tree that does not exist.
    if (m_pSslTree == nullptr)
        return 0;

    m_pAppStore = std::make_unique<CAppStore>();
    m_pAppStore->SetFileName("AppStore.txt");
    m_pAppTree = m_pAppStore->CreateDefaultFile();
    if (m_pAppTree == nullptr)
        return 0;

    m_pRequestData = std::make_unique<CRequestData>();
    for (const int step : kCreationOrder) {
        CConfigObject* section = nullptr;
        if (step == 3)
            section = m_pSslTree->FindSection(sections::kSubject);
        else if (step == 4)
            section = m_pSslTree->FindSection(sections::kExtensions);
        std::unique_ptr<CDialogPage> page(NewPage(step, section));
        if (!page || dynamic_cast<CWizardPage*>(page.get()) == nullptr || !page->Create(this))
            return 0;
        page->setGeometry(kPageArea);
        PageSlot(step) = std::move(page);
    }
    m_bPagesCreated = true;
    Log()->Log(LOG_INFO, "All Dialog Objects are created");
    return 1;
}

void CVantrelDlg::DestroyPages()
{
    m_bPagesCreated = false;
    for (const int step : kDeletionOrder)
        PageSlot(step).reset();
    m_pRequestData.reset();
    m_pSslStore.reset();
    m_pSslTree = nullptr;
    if (m_pAppStore) {
        // Only the table this cycle wrote goes (also one it could not read back); what stood
        // in its place when it could not be written (a FIFO, say) is not the wizard's.
        if (m_pAppStore->WroteTable())
            platform::RemoveFile(m_pAppStore->GetFileName());
        m_pAppStore.reset();
    }
    m_pAppTree = nullptr;
}

void CVantrelDlg::OnCreatePagesFailed()
{
    Log()->Log(LOG_ERROR, "Error creating all dialogs!!");
    // What was made of the cycle goes: no page of an incomplete set is ever shown or driven.
    DestroyPages();
    EnableBack(false);
    EnableWindow(IDC_NEXT, false);
    CPageContext::ShowError(this, IDS_PAGES_FAILED, MB_ICONEXCLAMATION);
}

void CVantrelDlg::ShowPage(int step)
{
    if (CDialogPage* page = GetPage(step)) {
        page->show();
        if (!FocusFirstControl(page))
            page->setFocus(Qt::OtherFocusReason);
    }
}

void CVantrelDlg::HidePage(int step)
{
    if (CDialogPage* page = GetPage(step))
        page->hide();
}

void CVantrelDlg::OnNext()
{
    if (m_bBusy || !m_bPagesCreated)
        return;
    const QScopedValueRollback<bool> busy(m_bBusy, true);
    switch (m_nStep) {
    case 1:
    case 2:
    case 3:
    case 4:
        if (Wizard(m_nStep)->ValidatePage() == 1)
            AdvanceFrom(m_nStep);
        break;
    case 5:
        OnFinish();
        break;
    case 6:
        OnStart();
        break;
    default:
        break;
    }
}

void CVantrelDlg::AdvanceFrom(int step)
{
    const int next = step + 1;
    Wizard(step)->OnLeavePage();
    HidePage(step);
    // Step 4 is shown before it fills, as it draws its progress; Step 5 shows itself.
    if (next == 4)
        ShowPage(next);
    Wizard(next)->OnEnterPage();
    if (next < 4)
        ShowPage(next);
    if (next == 2)
        EnableBack(true);
    else if (next == 5)
        SetNextText(IDS_FINISH);
    m_nStep = next;
}

void CVantrelDlg::OnFinish()
{
    // The success message runs a nested loop: neither button may start anything meanwhile.
    EnableWindow(IDC_NEXT, false);
    EnableBack(false);
    const int result = Wizard(5)->ValidatePage();
    EnableWindow(IDC_NEXT, true);
    if (result != 0) {
        SetNextText(IDS_START);
        SetExitText(IDS_CLOSE);
        Log()->Log(LOG_INFO, "Certficate Creation Successful");
        m_nStep = 6;
    } else {
        EnableBack(true);
        Log()->Log(LOG_INFO, "Certficate Creation failed");
    }
}

void CVantrelDlg::OnStart()
{
    Wizard(5)->OnLeavePage();
    HidePage(5);
    DestroyPages();
    m_nStep = 1;
    SetNextText(IDS_NEXT);
    if (CreatePages() == 0) {
        OnCreatePagesFailed();
        return;
    }
    ShowPage(1);
    EnableBack(false);
    GetPage(1)->SetDlgItemText(IDC_OUTPUT_FILE, "");
}

void CVantrelDlg::OnBack()
{
    if (m_bBusy || !m_bPagesCreated)
        return;
    const QScopedValueRollback<bool> busy(m_bBusy, true);
    SetDlgItemString(IDC_EXIT, IDS_EXIT);
    switch (m_nStep) {
    case 2:
    case 3:
    case 4:
        ReturnFrom(m_nStep);
        break;
    case 5:
        EnableWindow(IDC_NEXT, true);
        m_nStep = 4;
        HidePage(5);
        ShowPage(4);
        SetNextText(IDS_NEXT);
        Wizard(4)->OnEnterPage();
        break;
    default:
        break; // Back is disabled on steps 1 and 6
    }
}

void CVantrelDlg::ReturnFrom(int step)
{
    const int previous = step - 1;
    m_nStep = previous;
    SaveWithoutValidation(step);
    HidePage(step);
    Wizard(previous)->OnEnterPage();
    ShowPage(previous);
    if (previous == 1)
        EnableBack(false);
}

bool CVantrelDlg::AskExit()
{
    if (MessageBox(resources::LoadString(IDS_EXIT_QUESTION), resources::LoadString(IDS_CONFIRM),
                   MB_YESNO) != IDYES)
        return false;
    EndDialog(0);
    return true;
}

void CVantrelDlg::OnExit()
{
    AskExit();
}

void CVantrelDlg::OnSysCommand(unsigned id, long /*param*/)
{
    if ((id & 0xFFF0u) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    } else if (id == SC_CLOSE) {
        // After a successful generation only the Exit button ends the wizard.
        if (GetDlgItemText(IDC_EXIT) != resources::LoadString(IDS_CLOSE))
            AskExit();
    }
}

void CVantrelDlg::EndDialog(int result)
{
    m_bEnded = true;
    done(result);
}

void CVantrelDlg::closeEvent(QCloseEvent* event)
{
    // The window is hidden by EndDialog when the answer is Yes; the event itself never is.
    event->ignore();
    OnSysCommand(SC_CLOSE);
}

void CVantrelDlg::OnContextMenuKey()
{
    // As from the Menu key: the control with the focus shows its own menu, and one without
    // a menu of its own passes the request on to its page and the frame.
    QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
    const QPoint middle = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, target->mapToGlobal(middle));
    QApplication::sendEvent(target, &event);
}

void CVantrelDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_pSystemMenu == nullptr)
        return;
    if (const QAction* chosen = m_pSystemMenu->exec(event->globalPos()))
        OnSysCommand(chosen->data().toUInt());
    event->accept();
}
