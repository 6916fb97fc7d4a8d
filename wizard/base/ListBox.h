// A list box as the pages use it: items with an item data value each, kept in
// case-insensitive order when sorted. A sorted insert, a search and the item at an index cost
// a few steps of a tree (CListItems), however long the list (IMEI lists reach millions).
#pragma once

#include "wizard/base/FramePacer.h"

#include <functional>
#include <QListView>
#include <string>
#include <vector>

class CListBox : public QListView {
    Q_OBJECT
public:
    CListBox(QWidget* parent, bool sorted, bool multiSelect);
    ~CListBox() override;

    // Inserted at its place when sorted, else appended; the new index.
    int AddString(const std::string& text);
    // Many items at once (each with the same data), as one change of the list.
    void AddStrings(std::vector<std::string> texts, long long data = 0);
    int DeleteString(int index); // the number of items left, or -1
    void ResetContent();
    int GetCount() const;
    std::string GetText(int index) const;
    long long GetItemData(int index) const; // -1 for a bad index
    int SetItemData(int index, long long data);
    // The first item whose whole text equals `text` without regard to case, searched from the
    // item after `start` to the end and then from the first item up to `start`; a `start` of
    // -1 or past the end searches from the first item. -1 when none.
    int FindStringExact(int start, const std::string& text) const;

    // Single selection: the current (selected) item, -1 for none. Set by code: no notification.
    int GetCurSel() const;
    int SetCurSel(int index);
    void SetCaretIndex(int index);
    // Multiple selection (highlighted items).
    bool GetSel(int index) const;
    void SetSel(bool select, int index); // index -1: every item
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;

    // While it lives, the items that AddString adds reach the view not one by one but as one
    // change (a reset: the selection goes) when the list is laid out (LayOutNow, as often as
    // that is worth its time) and when it goes: a loop that adds a million items spends its
    // time on them.
    class ManyAdds {
    public:
        explicit ManyAdds(CListBox* list);
        ~ManyAdds();
        ManyAdds(const ManyAdds&) = delete;
        ManyAdds& operator=(const ManyAdds&) = delete;

    private:
        CListBox* m_pList;
    };

    // Lays out the items as they stand now, which the view otherwise does when the event loop
    // next runs: a long loop that draws the list itself calls this first.
    void LayOutNow();
    void doItemsLayout() override;

signals:
    // The user changed the selection.
    void selChange();

protected:
    // The user's mouse and keys: the only selection changes that notify.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    class CodeChange;
    void RunAsUser(const std::function<void()>& input);

    Model* m_pModel;
    bool m_bSorted;
    bool m_bUserInput = false;     // inside a mouse or key event
    bool m_bUserChanged = false;   // that event changed the selection
    int m_nCodeChanges = 0;        // selection changes made by code under way
    bool m_bLayoutPending = false; // items changed since the view last laid them out
    CFramePacer m_layouts;         // of the layouts of quiet adds
};
