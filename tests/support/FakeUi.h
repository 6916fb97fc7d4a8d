// Stands in for message boxes, file dialogs, the shell and pauses while it lives: records
// what the program showed or asked for, and answers from scripts.
#pragma once

#include "platform/ui/Ui.h"
#include "support/PictureCheck.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

namespace vantrel_test {

class FakeUi : private platform::ui::MessageBoxService,
               private platform::ui::FileDialogService,
               private platform::ui::ShellService,
               private platform::ui::PauseService {
public:
    struct Message {
        std::string text;
        std::string caption;
        unsigned style = 0;
        QWidget* owner = nullptr;
        bool waitCursor = false; // the wait cursor was on when the box was asked for
    };
    struct Pause {
        unsigned milliseconds = 0;
        bool waitCursor = false;
    };

    FakeUi() : m_scope(platform::ui::Services{this, this, this, this}) {}
    FakeUi(const FakeUi&) = delete;
    FakeUi& operator=(const FakeUi&) = delete;

    // Scripts: answers are taken in order; when none is left, a Yes/No box gets
    // `defaultYesNoAnswer` and every other box IDOK.
    void AnswerNext(int answer) { m_answers.push_back(answer); }
    void ChooseFile(const std::string& path) { m_fileResults.emplace_back(path); }
    void CancelFileDialog() { m_fileResults.emplace_back(std::nullopt); }
    int defaultYesNoAnswer = IDNO;
    // What the shell answers: false as when no handler (no web browser) can be started.
    bool shellStarts = true;
    // Runs while a box is "shown" (after it was recorded), e.g. to look at the page then.
    std::function<void(const Message&)> onMessage;

    const std::vector<Message>& Messages() const { return m_messages; }
    const std::vector<platform::ui::FileDialogRequest>& FileDialogs() const
    {
        return m_fileDialogs;
    }
    const std::vector<std::string>& ShellOpens() const { return m_shellOpens; }
    const std::vector<Pause>& Pauses() const { return m_pauses; }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const Message& message : m_messages)
            texts.push_back(message.text);
        return texts;
    }

    void Clear()
    {
        m_messages.clear();
        m_fileDialogs.clear();
        m_shellOpens.clear();
        m_pauses.clear();
    }

private:
    int Show(QWidget* owner, const std::string& text, const std::string& caption,
             unsigned style) override
    {
        m_messages.push_back({text, caption, style, owner, platform::ui::WaitCursor::IsActive()});
        if (onMessage)
            onMessage(m_messages.back());
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return (style & 0x000Fu) == MB_YESNO ? defaultYesNoAnswer : IDOK;
    }

    std::optional<std::string> Run(QWidget*,
                                   const platform::ui::FileDialogRequest& request) override
    {
        m_fileDialogs.push_back(request);
        if (m_fileResults.empty())
            return std::nullopt;
        std::optional<std::string> result = std::move(m_fileResults.front());
        m_fileResults.pop_front();
        return result;
    }

    bool Open(const std::string& target) override
    {
        m_shellOpens.push_back(target);
        return shellStarts;
    }

    void Sleep(unsigned milliseconds) override
    {
        m_pauses.push_back({milliseconds, platform::ui::WaitCursor::IsActive()});
    }

    platform::ui::ScopedServices m_scope;
    std::deque<int> m_answers;
    std::deque<std::optional<std::string>> m_fileResults;
    std::vector<Message> m_messages;
    std::vector<platform::ui::FileDialogRequest> m_fileDialogs;
    std::vector<std::string> m_shellOpens;
    std::vector<Pause> m_pauses;
};

// Renders a widget (shown or not) into a PNG file, for reviewers to look at.
inline bool GrabToPng(QWidget* widget, const std::string& path)
{
    if (widget == nullptr)
        return false;
    widget->ensurePolished();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

// Where a picture called `name` goes: VANTREL_SCREENSHOT_DIR, else `fallbackDir` (made when
// missing).
inline std::string PicturePath(const std::filesystem::path& fallbackDir, const std::string& name)
{
    const char* configured = std::getenv("VANTREL_SCREENSHOT_DIR");
    const std::filesystem::path folder =
        configured != nullptr ? std::filesystem::path(configured) : fallbackDir;
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

} // namespace vantrel_test
