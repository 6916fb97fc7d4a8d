// Running the IMEI editor's modal loop from a test, and small helpers over its controls.
#pragma once

#include "core/RequestData.h"
#include "wizard/base/ListBox.h"
#include "wizard/pages/ImeiEditorDlg.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

namespace imei_test {

inline QPushButton* Button(CImeiEditorDlg& editor, int id)
{
    return editor.Item<QPushButton>(id);
}

// Runs `body` inside the editor's modal loop, once the dialog is the active modal window;
// a body that leaves the dialog open has it cancelled. Returns DoModal's result.
inline int RunEditor(CImeiEditorDlg& editor, const std::function<void(CImeiEditorDlg&)>& body,
                     bool needFocus = false)
{
    QTimer::singleShot(0, &editor, [&editor, &body, needFocus] {
        EXPECT_EQ(QApplication::activeModalWidget(), &editor);
        if (needFocus) {
            editor.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        }
        body(editor);
        if (editor.isVisible())
            Button(editor, IDCANCEL)->click();
    });
    return editor.DoModal();
}

inline CListBox* List(CImeiEditorDlg& editor)
{
    return editor.Item<CListBox>(CImeiEditorDlg::IDC_IMEI_LIST);
}

// The list's items, top to bottom.
inline std::vector<std::string> Texts(const CListBox* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i)
        texts.push_back(list->GetText(i));
    return texts;
}

inline std::vector<std::string> Items(CImeiEditorDlg& editor)
{
    return Texts(List(editor));
}

// A distinct valid 15-digit IMEI for every number.
inline std::string MakeImei(int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "35%013d", number);
    return text;
}

inline std::string MakeImeiList(int count, int first = 0)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += MakeImei(first + i);
    }
    return list;
}

inline std::string Formatted(const std::string& format, int a, int b, int c, int d)
{
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), a, b, c, d);
    return text;
}

// The import's summary as the user reads it, with its four counts.
inline std::string ImportSummary(int added, int corrupted, int duplicates, int overflowed)
{
    return "IMEIs Loaded:\n\nAdded         [" + std::to_string(added) + "]\nCorrupted   [" +
           std::to_string(corrupted) + "]\nDuplicates   [" + std::to_string(duplicates) +
           "]\nOverflowed [" + std::to_string(overflowed) + "]";
}

// What follows the summary: the offer of the report, or the note that it could not be made.
constexpr const char* kViewReportQuestion =
    "\n\nWould you like to view the log file (IMEI_Log.txt)?\n";
constexpr const char* kNoReportNote = "\n\n Note : Failed to create output log file!";

} // namespace imei_test
