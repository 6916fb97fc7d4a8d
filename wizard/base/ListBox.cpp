#include "wizard/base/ListBox.h"

#include "wizard/Text.h"

#include <algorithm>
#include <iterator>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

// The items in blocks of at most kBlockSize, so that an insert moves a few hundred items and
// finding an index walks a few hundred block sizes, even with 100,000 items.
class CListBox::Model : public QAbstractListModel {
public:
    struct Item {
        std::string text;
        long long data = 0;
    };

    explicit Model(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_nCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_nCount ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return ToQt(At(index.row()).text);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    int Count() const { return m_nCount; }
    bool IsValid(int index) const { return index >= 0 && index < m_nCount; }

    const Item& At(int index) const
    {
        const auto [block, offset] = Locate(index);
        return m_blocks[block][offset];
    }
    Item& At(int index)
    {
        const auto [block, offset] = Locate(index);
        return m_blocks[block][offset];
    }

    // The first index whose text is not below `text` (lower) or is above it (upper).
    int LowerBound(const std::string& text) const { return Bound(text, false); }
    int UpperBound(const std::string& text) const { return Bound(text, true); }

    int InsertSorted(Item item)
    {
        // After its equals, as a sorted list box places a new item.
        const auto block = std::upper_bound(m_blocks.begin(), m_blocks.end(), item.text,
                                            [](const std::string& text, const Block& b) {
                                                return CompareNoCase(text, b.back().text) < 0;
                                            });
        if (block == m_blocks.end())
            return Append(std::move(item));
        const auto blockIndex = static_cast<std::size_t>(block - m_blocks.begin());
        const auto place = std::upper_bound(block->begin(), block->end(), item.text,
                                            [](const std::string& text, const Item& other) {
                                                return CompareNoCase(text, other.text) < 0;
                                            });
        const auto offset = static_cast<std::size_t>(place - block->begin());
        return InsertAt(blockIndex, offset, std::move(item));
    }

    int Append(Item item)
    {
        if (m_blocks.empty() || m_blocks.back().size() >= kBlockSize)
            m_blocks.emplace_back().reserve(kBlockSize + 1);
        return InsertAt(m_blocks.size() - 1, m_blocks.back().size(), std::move(item));
    }

    // Many items as one change. Sorted: merged after their equals, in their given order among
    // themselves, the order that one insert after another gives.
    void AddMany(std::vector<Item> items, bool sorted)
    {
        if (items.empty())
            return;
        if (!sorted || m_nCount == 0) {
            if (sorted)
                std::stable_sort(items.begin(), items.end(), Less);
            beginInsertRows(QModelIndex(), m_nCount, m_nCount + static_cast<int>(items.size()) - 1);
            for (Item& item : items)
                AppendQuietly(std::move(item));
            endInsertRows();
            return;
        }
        std::stable_sort(items.begin(), items.end(), Less);
        std::vector<Item> existing = Flatten();
        std::vector<Item> merged;
        merged.reserve(existing.size() + items.size());
        std::merge(std::make_move_iterator(existing.begin()),
                   std::make_move_iterator(existing.end()), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()), std::back_inserter(merged), Less);
        beginResetModel();
        m_blocks.clear();
        m_nCount = 0;
        for (Item& item : merged)
            AppendQuietly(std::move(item));
        Invalidate();
        endResetModel();
    }

    void Remove(int index)
    {
        const auto [block, offset] = Locate(index);
        beginRemoveRows(QModelIndex(), index, index);
        m_blocks[block].erase(m_blocks[block].begin() + static_cast<std::ptrdiff_t>(offset));
        if (m_blocks[block].empty())
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(block));
        --m_nCount;
        Invalidate();
        endRemoveRows();
    }

    void Clear()
    {
        beginResetModel();
        m_blocks.clear();
        m_nCount = 0;
        Invalidate();
        endResetModel();
    }

private:
    using Block = std::vector<Item>;
    static constexpr std::size_t kBlockSize = 512;

    static bool Less(const Item& a, const Item& b) { return CompareNoCase(a.text, b.text) < 0; }

    // Block and offset of an index; the last block found is remembered, since the view asks
    // for neighbouring rows one after another.
    std::pair<std::size_t, std::size_t> Locate(int index) const
    {
        auto row = static_cast<std::size_t>(index);
        std::size_t block = 0;
        std::size_t start = 0;
        if (m_bCacheValid && row >= m_nCacheStart) {
            block = m_nCacheBlock;
            start = m_nCacheStart;
        }
        while (row - start >= m_blocks[block].size()) {
            start += m_blocks[block].size();
            ++block;
        }
        m_bCacheValid = true;
        m_nCacheBlock = block;
        m_nCacheStart = start;
        return {block, row - start};
    }

    int StartOf(std::size_t block) const
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < block; ++i)
            start += m_blocks[i].size();
        return static_cast<int>(start);
    }

    int Bound(const std::string& text, bool upper) const
    {
        const auto before = [upper](const std::string& a, const std::string& b) {
            const int order = CompareNoCase(a, b);
            return upper ? order <= 0 : order < 0;
        };
        // The first block whose last item is not `before` the text holds the bound.
        const auto block =
            std::partition_point(m_blocks.begin(), m_blocks.end(),
                                 [&](const Block& b) { return before(b.back().text, text); });
        if (block == m_blocks.end())
            return m_nCount;
        const auto place =
            std::partition_point(block->begin(), block->end(),
                                 [&](const Item& item) { return before(item.text, text); });
        const auto blockIndex = static_cast<std::size_t>(block - m_blocks.begin());
        return StartOf(blockIndex) + static_cast<int>(place - block->begin());
    }

    int InsertAt(std::size_t block, std::size_t offset, Item item)
    {
        const int index = StartOf(block) + static_cast<int>(offset);
        beginInsertRows(QModelIndex(), index, index);
        Block& target = m_blocks[block];
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
        if (target.size() > kBlockSize) {
            Block upperHalf(std::make_move_iterator(target.begin() + kBlockSize / 2),
                            std::make_move_iterator(target.end()));
            target.erase(target.begin() + kBlockSize / 2, target.end());
            m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                            std::move(upperHalf));
        }
        ++m_nCount;
        Invalidate();
        endInsertRows();
        return index;
    }

    // Half-full blocks leave room for later inserts.
    void AppendQuietly(Item item)
    {
        if (m_blocks.empty() || m_blocks.back().size() >= kBlockSize / 2)
            m_blocks.emplace_back().reserve(kBlockSize + 1);
        m_blocks.back().push_back(std::move(item));
        ++m_nCount;
        Invalidate();
    }

    std::vector<Item> Flatten()
    {
        std::vector<Item> all;
        all.reserve(static_cast<std::size_t>(m_nCount));
        for (Block& block : m_blocks)
            std::move(block.begin(), block.end(), std::back_inserter(all));
        return all;
    }

    void Invalidate() { m_bCacheValid = false; }

    std::vector<Block> m_blocks;
    int m_nCount = 0;
    mutable bool m_bCacheValid = false;
    mutable std::size_t m_nCacheBlock = 0;
    mutable std::size_t m_nCacheStart = 0;
};

// Marks a selection change as made by code, which never notifies.
class CListBox::CodeChange {
public:
    explicit CodeChange(CListBox* list) : m_list(list) { ++m_list->m_nCodeChanges; }
    ~CodeChange() { --m_list->m_nCodeChanges; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    CListBox* m_list;
};

CListBox::CListBox(QWidget* parent, bool sorted, bool multiSelect)
    : QListView(parent), m_model(new Model(this)), m_bSorted(sorted)
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_bUserInput && m_nCodeChanges == 0)
            m_bUserChanged = true;
    });
}

CListBox::~CListBox() = default;

int CListBox::AddString(const std::string& text)
{
    const CodeChange code(this);
    Model::Item item{text, 0};
    return m_bSorted ? m_model->InsertSorted(std::move(item)) : m_model->Append(std::move(item));
}

void CListBox::AddStrings(const std::vector<std::string>& texts, long long itemData)
{
    const CodeChange code(this);
    std::vector<Model::Item> items;
    items.reserve(texts.size());
    for (const std::string& text : texts)
        items.push_back({text, itemData});
    m_model->AddMany(std::move(items), m_bSorted);
}

int CListBox::DeleteString(int index)
{
    if (!m_model->IsValid(index))
        return -1;
    const CodeChange code(this);
    const bool wasSelected = GetSel(index);
    m_model->Remove(index);
    // Qt moves a single selection on to the next item; a list box is left without one.
    if (wasSelected && selectionMode() == QAbstractItemView::SingleSelection)
        selectionModel()->clearSelection();
    return m_model->Count();
}

void CListBox::ResetContent()
{
    const CodeChange code(this);
    m_model->Clear();
}

int CListBox::GetCount() const
{
    return m_model->Count();
}

std::string CListBox::GetText(int index) const
{
    return m_model->IsValid(index) ? m_model->At(index).text : std::string();
}

long long CListBox::GetItemData(int index) const
{
    return m_model->IsValid(index) ? m_model->At(index).data : -1;
}

int CListBox::SetItemData(int index, long long itemData)
{
    if (!m_model->IsValid(index))
        return -1;
    m_model->At(index).data = itemData;
    return 0;
}

int CListBox::FindStringExact(int start, const std::string& text) const
{
    const int count = m_model->Count();
    if (count == 0)
        return -1;
    const int first = start >= 0 && start < count ? start + 1 : 0; // then on, wrapping round
    if (m_bSorted) {
        // Equal texts stand together; the search from `first` meets the run at `first` when it
        // starts inside it, else (after wrapping, if need be) at the run's beginning.
        const int lower = m_model->LowerBound(text);
        const int upper = m_model->UpperBound(text);
        if (lower == upper)
            return -1;
        return first >= lower && first < upper ? first : lower;
    }
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (CompareNoCase(m_model->At(index).text, text) == 0)
            return index;
    }
    return -1;
}

int CListBox::GetCurSel() const
{
    if (selectionMode() == QAbstractItemView::MultiSelection) {
        const QModelIndex current = currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    const std::vector<int> selected = GetSelItems();
    return selected.empty() ? -1 : selected.front();
}

int CListBox::SetCurSel(int index)
{
    const CodeChange code(this);
    if (index == -1) {
        selectionModel()->clearSelection();
        return -1;
    }
    if (!m_model->IsValid(index))
        return -1;
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
    return index;
}

void CListBox::SetCaretIndex(int index)
{
    if (!m_model->IsValid(index))
        return;
    const CodeChange code(this);
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    scrollTo(item);
}

bool CListBox::GetSel(int index) const
{
    return m_model->IsValid(index) && selectionModel()->isSelected(m_model->index(index));
}

void CListBox::SetSel(bool select, int index)
{
    const CodeChange code(this);
    const QItemSelectionModel::SelectionFlags command =
        select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1) {
        if (m_model->Count() > 0)
            selectionModel()->select(
                QItemSelection(m_model->index(0), m_model->index(m_model->Count() - 1)), command);
        return;
    }
    if (m_model->IsValid(index))
        selectionModel()->select(m_model->index(index), command);
}

int CListBox::GetSelCount() const
{
    return static_cast<int>(GetSelItems().size());
}

std::vector<int> CListBox::GetSelItems() const
{
    std::set<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    return {rows.begin(), rows.end()};
}

void CListBox::RunAsUser(const std::function<void()>& input)
{
    if (m_bUserInput) {
        input();
        return;
    }
    m_bUserInput = true;
    m_bUserChanged = false;
    input();
    m_bUserInput = false;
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
