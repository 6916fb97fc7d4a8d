#include "wizard/base/ListItems.h"

#include "wizard/Text.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

namespace {

// A leaf splits above kLeafMax items, an inner node above kFanoutMax children; a tree built
// at once fills them to three quarters, leaving room for later inserts.
constexpr std::size_t kLeafMax = 64;
constexpr std::size_t kFanoutMax = 64;
constexpr std::size_t kLeafFill = kLeafMax * 3 / 4;
constexpr std::size_t kFanoutFill = kFanoutMax * 3 / 4;

template <class Vector> void MoveTail(Vector& from, std::size_t keep, Vector& to)
{
    to.assign(std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(keep)),
              std::make_move_iterator(from.end()));
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(keep), from.end());
}

} // namespace

// An inner node keeps the counts and last texts of its children in arrays of their own: a
// descent reads a few cache lines of them instead of a line for each child passed.
struct CListItems::Node {
    explicit Node(bool isLeaf) : leaf(isLeaf) {}

    // A node that takes inserts, with room for the one item or child beyond the limit before
    // a split: its arrays are allocated once, never grown one insert at a time. (A tree built
    // at once has nodes just as large as their items, for its memory.)
    static std::unique_ptr<Node> WithRoom(bool isLeaf)
    {
        auto node = std::make_unique<Node>(isLeaf);
        if (isLeaf) {
            node->items.reserve(kLeafMax + 1);
        } else {
            node->children.reserve(kFanoutMax + 1);
            node->counts.reserve(kFanoutMax + 1);
            node->lasts.reserve(kFanoutMax + 1);
        }
        return node;
    }

    bool leaf;
    std::vector<Item> items;                     // a leaf's items
    std::vector<std::unique_ptr<Node>> children; // an inner node's children,
    std::vector<int> counts;                     // the number of items below each
    std::vector<std::string> lasts; // the text of the last item below each, for the searches

    std::size_t Size() const { return leaf ? items.size() : children.size(); }
    const std::string& LastText() const { return leaf ? items.back().text : lasts.back(); }

    void InsertChild(std::size_t at, std::unique_ptr<Node> child, int count, std::string last)
    {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        children.insert(children.begin() + offset, std::move(child));
        counts.insert(counts.begin() + offset, count);
        lasts.insert(lasts.begin() + offset, std::move(last));
    }
    void AppendChild(std::unique_ptr<Node> child, int count)
    {
        std::string last = child->LastText();
        InsertChild(children.size(), std::move(child), count, std::move(last));
    }
    void EraseChild(std::size_t at)
    {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        children.erase(children.begin() + offset);
        counts.erase(counts.begin() + offset);
        lasts.erase(lasts.begin() + offset);
    }
    // Moves the children from `keep` on to `sibling`; the number of items they hold.
    int MoveChildrenTo(std::size_t keep, Node& sibling)
    {
        MoveTail(children, keep, sibling.children);
        MoveTail(counts, keep, sibling.counts);
        MoveTail(lasts, keep, sibling.lasts);
        return std::accumulate(sibling.counts.begin(), sibling.counts.end(), 0);
    }
};

struct CListItems::Place {
    Node* leaf;
    std::size_t offset;
};

CListItems::CListItems() = default;
CListItems::~CListItems() = default;

CListItems::Place CListItems::Descend(Node* root, int index, int change, Path* path,
                                      std::uint64_t& visits)
{
    Node* node = root;
    int rest = index;
    ++visits;
    while (!node->leaf) {
        const std::vector<int>& counts = node->counts;
        std::size_t child = 0;
        if (change > 0) { // an index one past a child's items goes to its end
            while (child + 1 < counts.size() && rest > counts[child])
                rest -= counts[child++];
        } else {
            while (rest >= counts[child])
                rest -= counts[child++];
        }
        node->counts[child] += change;
        if (path != nullptr)
            path->emplace_back(node, child);
        node = node->children[child].get();
        ++visits;
    }
    return {node, static_cast<std::size_t>(rest)};
}

CListItems::Place CListItems::Locate(int index) const
{
    if (m_cache.leaf != nullptr && index >= m_cache.start &&
        index - m_cache.start < static_cast<int>(m_cache.leaf->items.size()))
        return {m_cache.leaf, static_cast<std::size_t>(index - m_cache.start)};
    const Place place = Descend(m_pRoot.get(), index, 0, nullptr, m_nVisits);
    m_cache = {place.leaf, index - static_cast<int>(place.offset)};
    return place;
}

const CListItems::Item& CListItems::At(int index) const
{
    const Place place = Locate(index);
    return place.leaf->items[place.offset];
}

CListItems::Item& CListItems::At(int index)
{
    const Place place = Locate(index);
    return place.leaf->items[place.offset];
}

CListItems::Place CListItems::InsertPlace(int index)
{
    if (m_bound.leaf != nullptr && m_bound.index == index) {
        // The place the last search found: its way down is taken again without a search.
        m_path.swap(m_bound.path);
        for (auto& [parent, child] : m_path)
            ++parent->counts[child];
        return {m_bound.leaf, m_bound.offset};
    }
    m_path.clear();
    return Descend(m_pRoot.get(), index, 1, &m_path, m_nVisits);
}

void CListItems::Insert(int index, Item item)
{
    if (!m_pRoot)
        m_pRoot = Node::WithRoom(true);
    const Place place = InsertPlace(index);
    Invalidate();
    // An insert at the end splits off the last entry only: a list filled in order keeps its
    // nodes full.
    const bool atEnd = index == m_nCount;
    Node* node = place.leaf;
    const auto rest = static_cast<int>(place.offset);
    node->items.insert(node->items.begin() + rest, std::move(item));
    ++m_nCount;
    // A new last item of the leaf is the new last text of the nodes that end with it.
    if (static_cast<std::size_t>(rest) + 1 == node->items.size()) {
        for (auto step = m_path.rbegin(); step != m_path.rend(); ++step) {
            auto& [parent, child] = *step;
            parent->lasts[child] = parent->children[child]->LastText();
            if (child + 1 != parent->children.size())
                break;
        }
    }
    if (node->items.size() > kLeafMax)
        SplitUpwards(m_path, node, atEnd);
    else
        m_cache = {node, index - rest}; // the new item is likely read next
}

void CListItems::SplitUpwards(Path& path, Node* node, bool atEnd)
{
    const auto overfull = [](const Node* n) {
        return n->Size() > (n->leaf ? kLeafMax : kFanoutMax);
    };
    while (overfull(node)) {
        auto sibling = Node::WithRoom(node->leaf);
        const std::size_t keep = atEnd ? node->Size() - 1 : node->Size() / 2;
        int moved = 0;
        if (node->leaf) {
            MoveTail(node->items, keep, sibling->items);
            moved = static_cast<int>(sibling->items.size());
        } else {
            moved = node->MoveChildrenTo(keep, *sibling);
        }
        if (path.empty()) { // the root splits: the tree grows by one level
            auto root = Node::WithRoom(false);
            root->AppendChild(std::move(m_pRoot), m_nCount - moved);
            root->AppendChild(std::move(sibling), moved);
            m_pRoot = std::move(root);
            return;
        }
        const auto [parent, child] = path.back();
        path.pop_back();
        parent->counts[child] -= moved;
        parent->lasts[child] = node->LastText();
        std::string siblingLast = sibling->LastText();
        parent->InsertChild(child + 1, std::move(sibling), moved, std::move(siblingLast));
        node = parent;
    }
}

void CListItems::Erase(int index)
{
    Invalidate();
    Path& path = m_path;
    path.clear();
    const Place place = Descend(m_pRoot.get(), index, -1, &path, m_nVisits);
    Node* node = place.leaf;
    node->items.erase(node->items.begin() + static_cast<std::ptrdiff_t>(place.offset));
    --m_nCount;
    // Empty nodes go; a root left with one child gives way to it.
    while (node->Size() == 0 && !path.empty()) {
        const auto [parent, child] = path.back();
        path.pop_back();
        parent->EraseChild(child);
        node = parent;
    }
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        auto& [parent, child] = *step;
        parent->lasts[child] = parent->children[child]->LastText();
    }
    while (!m_pRoot->leaf && m_pRoot->children.size() == 1)
        m_pRoot = std::move(m_pRoot->children.front());
    if (!m_pRoot->leaf && m_pRoot->children.empty())
        m_pRoot = std::make_unique<Node>(true);
}

void CListItems::Clear()
{
    Invalidate();
    m_pRoot.reset();
    m_nCount = 0;
}

void CListItems::Assign(std::vector<Item> items)
{
    Clear();
    if (items.empty())
        return;
    m_nCount = static_cast<int>(items.size());
    std::vector<std::pair<std::unique_ptr<Node>, int>> level;
    for (std::size_t first = 0; first < items.size(); first += kLeafFill) {
        const std::size_t last = std::min(items.size(), first + kLeafFill);
        auto leaf = std::make_unique<Node>(true);
        leaf->items.assign(std::make_move_iterator(items.begin() + first),
                           std::make_move_iterator(items.begin() + last));
        level.emplace_back(std::move(leaf), static_cast<int>(last - first));
    }
    items = {};
    while (level.size() > 1) {
        std::vector<std::pair<std::unique_ptr<Node>, int>> upper;
        for (std::size_t first = 0; first < level.size(); first += kFanoutFill) {
            const std::size_t last = std::min(level.size(), first + kFanoutFill);
            auto inner = std::make_unique<Node>(false);
            int count = 0;
            for (std::size_t i = first; i < last; ++i) {
                count += level[i].second;
                inner->AppendChild(std::move(level[i].first), level[i].second);
            }
            upper.emplace_back(std::move(inner), count);
        }
        level = std::move(upper);
    }
    m_pRoot = std::move(level.front().first);
}

std::vector<CListItems::Item> CListItems::TakeAll()
{
    std::vector<Item> all;
    all.reserve(static_cast<std::size_t>(m_nCount));
    std::vector<Node*> pending;
    if (m_pRoot)
        pending.push_back(m_pRoot.get());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->leaf) {
            std::move(node->items.begin(), node->items.end(), std::back_inserter(all));
            continue;
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
    Clear();
    return all;
}

int CListItems::LowerBound(const std::string& text) const
{
    return Bound(text, false);
}

int CListItems::UpperBound(const std::string& text) const
{
    return Bound(text, true);
}

int CListItems::Bound(const std::string& text, bool upper) const
{
    if (m_nCount == 0)
        return 0;
    if (m_lastSearch.valid && m_lastSearch.text == text && (!upper || !m_lastSearch.found))
        return m_lastSearch.index; // without an equal item both bounds are the same
    // True for the items that stand before the bound.
    const auto before = [&text, upper](const std::string& item) {
        const int order = CompareNoCase(item, text);
        return upper ? order <= 0 : order < 0;
    };
    m_bound.leaf = nullptr;
    m_bound.path.clear();
    Node* node = m_pRoot.get();
    int rank = 0;
    ++m_nVisits;
    while (!node->leaf) {
        // The first child whose last item is not before the bound holds it.
        const auto low = static_cast<std::size_t>(
            std::partition_point(node->lasts.begin(), node->lasts.end(), before) -
            node->lasts.begin());
        if (low == node->children.size())
            return m_nCount; // only at the root: every item is before it
        rank = std::accumulate(node->counts.begin(),
                               node->counts.begin() + static_cast<std::ptrdiff_t>(low), rank);
        m_bound.path.emplace_back(node, low);
        node = node->children[low].get();
        ++m_nVisits;
    }
    const auto place =
        std::partition_point(node->items.begin(), node->items.end(),
                             [&before](const Item& item) { return before(item.text); });
    // The item at the bound is likely read next, or a new one inserted there.
    m_cache = {node, rank};
    const auto offset = static_cast<std::size_t>(place - node->items.begin());
    const int index = rank + static_cast<int>(offset);
    m_bound.leaf = node;
    m_bound.offset = offset;
    m_bound.index = index;
    if (!upper) {
        m_lastSearch.valid = true;
        m_lastSearch.found = place != node->items.end() && CompareNoCase(place->text, text) == 0;
        m_lastSearch.text = text;
        m_lastSearch.index = index;
    }
    return index;
}
