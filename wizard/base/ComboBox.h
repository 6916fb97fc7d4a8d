// A drop-down list without typing whose items are kept in case-insensitive order.
#pragma once

#include <QComboBox>
#include <string>

class CComboBox : public QComboBox {
    Q_OBJECT
public:
    // The rows that the open list shows before it scrolls.
    static constexpr int kVisibleItems = 10;

    CComboBox(QWidget* parent, bool sorted);
    int AddString(const std::string& text); // its index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);          // -1 selects nothing; no notification
    std::string GetWindowText() const; // the selected item's text, empty when none
    std::string GetLBText(int index) const;

private:
    bool m_bSorted;
};
