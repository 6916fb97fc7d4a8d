#include "wizard/base/ComboBox.h"

#include "wizard/Text.h"

#include <QSignalBlocker>

CComboBox::CComboBox(QWidget* parent, bool sorted) : QComboBox(parent), m_bSorted(sorted)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // Styles that pop a non-editable list up over its current item (Fusion, the default on
    // X) ignore the visible-item count and let a long list such as the countries fill the
    // screen's height; a drop-down list of a few rows that scrolls is what the page expects.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(kVisibleItems);
}

int CComboBox::AddString(const std::string& text)
{
    const QSignalBlocker blocker(this);
    const int selected = currentIndex();
    int row = count();
    if (m_bSorted) {
        // QComboBox keeps no order of its own: the place after the item's equals.
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (CompareNoCase(text, GetLBText(middle)) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        row = low;
    }
    insertItem(row, ToQt(text));
    // The first item of an empty combo box becomes current in Qt; an added item never changes
    // the selection here, so a box without one keeps none until the page picks an item.
    if (selected < 0 && currentIndex() >= 0)
        setCurrentIndex(-1);
    return row;
}

void CComboBox::ResetContent()
{
    const QSignalBlocker blocker(this);
    clear();
}

int CComboBox::GetCount() const
{
    return count();
}

int CComboBox::GetCurSel() const
{
    return currentIndex();
}

int CComboBox::SetCurSel(int index)
{
    const QSignalBlocker blocker(this);
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return -1;
    }
    setCurrentIndex(index);
    update();
    return index;
}

std::string CComboBox::GetWindowText() const
{
    return GetLBText(currentIndex());
}

std::string CComboBox::GetLBText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return FromQt(itemText(index));
}
