/*
 * Shows a CListItems list in a QListView through a private model that reports each change to the
 * view or, while a ManyAdds lives, gathers inserts into one model reset that Publish ends. The
 * list-box calls forward to the model and the selection model, each inside a CodeChange, whose
 * counter keeps the selection changes it makes from counting as the user's. Mouse and key events
 * run through RunAsUser, which emits selChange once after an event that changed the selection.
 * LayOutNow publishes quiet inserts no more often than its pacer allows, and it measures each
 * layout so the pacer can space the next.
 */
#include "wizard/base/ListBox.h"

#include "wizard/base/FramePacer.h"
#include "wizard/base/ListItems.h"
#include "wizard/Text.h"

#include <algorithm>
#include <iterator>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>
#include <utility>

// The list's items for the view; every change is told to the view as it happens.
class CListBox::Model : public QAbstractListModel {
public:
    using Item = CListItems::Item;

    explicit Model(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_items.Count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Every other role, and a row beyond the items, gets an empty QVariant.
        if (!index.isValid() || index.row() >= m_items.Count() ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return ToQt(m_items.At(index.row()).text);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    int Count() const { return m_items.Count(); }
    bool IsValid(int index) const { return index >= 0 && index < m_items.Count(); }
    const Item& At(int index) const { return m_items.At(index); }
    Item& At(int index) { return m_items.At(index); }
    int LowerBound(const std::string& text) const { return m_items.LowerBound(text); }
    int UpperBound(const std::string& text) const { return m_items.UpperBound(text); }

    // After its equals, as a sorted list box places a new item.
    int InsertSorted(Item item)
    {
        // With items a, B, b, c, a new b gets UpperBound 3 and goes before c, after both equals.
        const int index = m_items.UpperBound(item.text);
        return InsertAt(index, std::move(item));
    }

    int Append(Item item) { return InsertAt(m_items.Count(), std::move(item)); }

    // Many items as one change. Sorted: merged after their equals, in their given order among
    // themselves, the order that one insert after another gives.
    void AddMany(std::vector<Item> items, bool sorted)
    {
        if (items.empty())
            return;
        // Ends an open quiet reset first, so the insert or reset below does not start inside it.
        Publish();
        if (sorted)
            std::stable_sort(items.begin(), items.end(), Less);
        const int count = m_items.Count();
        const int added = static_cast<int>(items.size());
        // An empty list takes the items as they stand in one build of the tree; they are already
        // sorted when sorting is asked for.
        if (count == 0) {
            beginInsertRows(QModelIndex(), 0, added - 1);
            m_items.Assign(std::move(items));
            endInsertRows();
            return;
        }
        if (!sorted) {
            // Unsorted items go after the last one and are announced as one block of rows.
            beginInsertRows(QModelIndex(), count, count + added - 1);
            for (Item& item : items)
                m_items.Insert(m_items.Count(), std::move(item));
            endInsertRows();
            return;
        }
        // New items may land anywhere, so the view is reset rather than told of rows. On a tie,
        // std::merge takes the existing item first, which places each new item after its equals.
        beginResetModel();
        std::vector<Item> existing = m_items.TakeAll();
        std::vector<Item> merged;
        merged.reserve(existing.size() + items.size());
        std::merge(std::make_move_iterator(existing.begin()),
                   std::make_move_iterator(existing.end()), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()), std::back_inserter(merged), Less);
        existing = {};
        items = {};
        m_items.Assign(std::move(merged));
        endResetModel();
    }

    // Between BeginQuiet and EndQuiet inserts tell the view nothing one by one: they stand in
    // one reset of the model, which Publish ends.
    void BeginQuiet() { ++m_nQuiet; }
    void EndQuiet()
    {
        // Only the outermost EndQuiet of nested ManyAdds publishes.
        if (--m_nQuiet == 0)
            Publish();
    }
    bool HasQuietAdds() const { return m_bResetOpen; }
    void Publish()
    {
        if (m_bResetOpen) {
            m_bResetOpen = false;
            endResetModel();
        }
    }

    void Remove(int index)
    {
        Publish();
        beginRemoveRows(QModelIndex(), index, index);
        m_items.Erase(index);
        endRemoveRows();
    }

    void Clear()
    {
        Publish();
        beginResetModel();
        m_items.Clear();
        endResetModel();
    }

private:
    static bool Less(const Item& a, const Item& b) { return CompareNoCase(a.text, b.text) < 0; }

    int InsertAt(int index, Item item)
    {
        // The first quiet insert opens the reset and later ones join it, without a signal each.
        if (m_nQuiet > 0) {
            if (!m_bResetOpen) {
                m_bResetOpen = true;
                beginResetModel();
            }
            m_items.Insert(index, std::move(item));
            return index;
        }
        beginInsertRows(QModelIndex(), index, index);
        m_items.Insert(index, std::move(item));
        endInsertRows();
        return index;
    }

    CListItems m_items;
    int m_nQuiet = 0;
    bool m_bResetOpen = false; // quiet inserts wait for the end of a reset
};

// Marks a selection change as made by code, which never notifies.
class CListBox::CodeChange {
public:
    // Nested CodeChanges stack; the count falls back to zero when the last one ends.
    explicit CodeChange(CListBox* list) : m_pList(list) { ++m_pList->m_nCodeChanges; }
    ~CodeChange() { --m_pList->m_nCodeChanges; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    CListBox* m_pList;
};

CListBox::CListBox(QWidget* parent, bool sorted, bool multiSelect)
    : QListView(parent), m_pModel(new Model(this)), m_bSorted(sorted)
{
    setModel(m_pModel);
    setUniformItemSizes(true);
    // Any insert, removal or reset marks a layout as owed, which doItemsLayout clears.
    for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_pModel, changed, this, [this] { m_bLayoutPending = true; });
    connect(m_pModel, &QAbstractItemModel::modelReset, this, [this] { m_bLayoutPending = true; });
    setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // A selection change counts as the user's only inside a mouse or key event and with no
        // CodeChange alive.
        if (m_bUserInput && m_nCodeChanges == 0)
            m_bUserChanged = true;
    });
}

CListBox::~CListBox() = default;

void CListBox::LayOutNow()
{
    // A layout passes over every row. While items are added quietly the view keeps showing
    // those it knows until a layout is worth its time.
    if (m_pModel->HasQuietAdds() && !m_layouts.Due())
        return;
    {
        // The reset ends with the selection cleared; the CodeChange keeps that from being counted
        // as a change by the user.
        const CodeChange code(this);
        m_pModel->Publish();
    }
    // If nothing changed since the last layout, or the view is hidden, no layout is needed now.
    if (!m_bLayoutPending || !isVisible())
        return;
    // The layout's duration goes to the pacer: a layout that took 20 ms holds the next quiet
    // publish off for 200 ms.
    const auto start = CFramePacer::Clock::now();
    doItemsLayout();
    m_layouts.Took(CFramePacer::Clock::now() - start);
}

CListBox::ManyAdds::ManyAdds(CListBox* list) : m_pList(list)
{
    m_pList->m_pModel->BeginQuiet();
}

CListBox::ManyAdds::~ManyAdds()
{
    // The publish at the end of the adds resets the model, a change by code rather than by the
    // user.
    const CodeChange code(m_pList);
    m_pList->m_pModel->EndQuiet();
}

void CListBox::doItemsLayout()
{
    m_bLayoutPending = false;
    QListView::doItemsLayout();
}

int CListBox::AddString(const std::string& text)
{
    const CodeChange code(this);
    Model::Item item{text, 0};
    // Returns where the item went: its upper bound in a sorted list, the old count otherwise.
    return m_bSorted ? m_pModel->InsertSorted(std::move(item)) : m_pModel->Append(std::move(item));
}

void CListBox::AddStrings(std::vector<std::string> texts, long long itemData)
{
    const CodeChange code(this);
    std::vector<Model::Item> items;
    items.reserve(texts.size());
    for (std::string& text : texts)
        items.push_back({std::move(text), itemData});
    texts = {};
    m_pModel->AddMany(std::move(items), m_bSorted);
}

int CListBox::DeleteString(int index)
{
    if (!m_pModel->IsValid(index))
        return -1;
    const CodeChange code(this);
    // Read before removal, since afterwards the row holds the next item.
    const bool wasSelected = GetSel(index);
    m_pModel->Remove(index);
    // Qt moves a single selection on to the next item; a list box is left without one.
    if (wasSelected && selectionMode() == QAbstractItemView::SingleSelection)
        selectionModel()->clearSelection();
    return m_pModel->Count();
}

void CListBox::ResetContent()
{
    const CodeChange code(this);
    m_pModel->Clear();
}

int CListBox::GetCount() const
{
    return m_pModel->Count();
}

std::string CListBox::GetText(int index) const
{
    return m_pModel->IsValid(index) ? m_pModel->At(index).text : std::string();
}

long long CListBox::GetItemData(int index) const
{
    return m_pModel->IsValid(index) ? m_pModel->At(index).data : -1;
}

int CListBox::SetItemData(int index, long long itemData)
{
    if (!m_pModel->IsValid(index))
        return -1;
    m_pModel->At(index).data = itemData;
    return 0;
}

int CListBox::FindStringExact(int start, const std::string& text) const
{
    const int count = m_pModel->Count();
    if (count == 0)
        return -1;
    // With five items, start 4 gives first 5, which the sorted case never reaches and the unsorted
    // loop takes as 0; start -1 gives 0.
    const int first = start >= 0 && start < count ? start + 1 : 0; // then on, wrapping round
    if (m_bSorted) {
        // Equal texts stand together; the search from `first` meets the run at `first` when it
        // starts inside it, else (after wrapping, if need be) at the run's beginning.
        const int lower = m_pModel->LowerBound(text);
        // Any equal item stands at the lower bound; if none stands there, there is none at all.
        if (lower == count || CompareNoCase(m_pModel->At(lower).text, text) != 0)
            return -1;
        if (first <= lower)
            return lower;
        // With items a, b, b, b, c and text b, the run is 1 to 3. Start 1 gives first 2, inside
        // the run; start 3 gives first 4, past it, so the search wraps to 1.
        return first < m_pModel->UpperBound(text) ? first : lower;
    }
    // Unsorted: checks each item once, from first round to first - 1.
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (CompareNoCase(m_pModel->At(index).text, text) == 0)
            return index;
    }
    return -1;
}

int CListBox::GetCurSel() const
{
    // In multiple selection the current item is the caret, which may stand on an unselected item.
    if (selectionMode() == QAbstractItemView::MultiSelection) {
        const QModelIndex current = currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    const std::vector<int> selected = GetSelItems();
    // Otherwise, the lowest selected row.
    return selected.empty() ? -1 : selected.front();
}

int CListBox::SetCurSel(int index)
{
    const CodeChange code(this);
    if (index == -1) {
        selectionModel()->clearSelection();
        return -1;
    }
    if (!m_pModel->IsValid(index))
        return -1;
    const QModelIndex item = m_pModel->index(index);
    // ClearAndSelect leaves this item as the only one selected and makes it the current one;
    // scrollTo brings it into view.
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
    return index;
}

void CListBox::SetCaretIndex(int index)
{
    if (!m_pModel->IsValid(index))
        return;
    const CodeChange code(this);
    const QModelIndex item = m_pModel->index(index);
    // NoUpdate moves the caret and scrolls without changing what is selected.
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    scrollTo(item);
}

bool CListBox::GetSel(int index) const
{
    return m_pModel->IsValid(index) && selectionModel()->isSelected(m_pModel->index(index));
}

void CListBox::SetSel(bool select, int index)
{
    const CodeChange code(this);
    const QItemSelectionModel::SelectionFlags command =
        select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1) {
        // An empty list has no rows to select or clear.
        if (m_pModel->Count() > 0)
            selectionModel()->select(
                QItemSelection(m_pModel->index(0), m_pModel->index(m_pModel->Count() - 1)),
                command);
        return;
    }
    if (m_pModel->IsValid(index))
        selectionModel()->select(m_pModel->index(index), command);
}

int CListBox::GetSelCount() const
{
    return static_cast<int>(GetSelItems().size());
}

std::vector<int> CListBox::GetSelItems() const
{
    // Selection ranges may overlap or come out of order; the set yields each row once, in
    // ascending order.
    std::set<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    return {rows.begin(), rows.end()};
}

void CListBox::RunAsUser(const std::function<void()>& input)
{
    // A nested call only runs the input; the outermost call reports.
    if (m_bUserInput) {
        input();
        return;
    }
    m_bUserInput = true;
    m_bUserChanged = false;
    input();
    m_bUserInput = false;
    // One selChange per outermost event, however many selection changes it made.
    if (m_bUserChanged) {
        m_bUserChanged = false;
        emit selChange();
    }
}

void CListBox::mousePressEvent(QMouseEvent* event)
{
    RunAsUser([&] { QListView::mousePressEvent(event); });
}

void CListBox::mouseMoveEvent(QMouseEvent* event)
{
    RunAsUser([&] { QListView::mouseMoveEvent(event); });
}

void CListBox::mouseReleaseEvent(QMouseEvent* event)
{
    RunAsUser([&] { QListView::mouseReleaseEvent(event); });
}

void CListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunAsUser([&] { QListView::mouseDoubleClickEvent(event); });
}

void CListBox::keyPressEvent(QKeyEvent* event)
{
    RunAsUser([&] { QListView::keyPressEvent(event); });
}
