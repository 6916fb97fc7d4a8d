#include "wizard/base/ListItems.h"

#include "wizard/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A leaf splits above kLeafMax items, an inner node above kFanoutMax children; a tree built
// at once fills them to three quarters, leaving room for later inserts.
constexpr std::size_t kLeafMax = 64;
constexpr std::size_t kFanoutMax = 64;
constexpr std::size_t kLeafFill = kLeafMax * 3 / 4;
constexpr std::size_t kFanoutFill = kFanoutMax * 3 / 4;

} // namespace

struct CListItems::Child {
    std::unique_ptr<Node> node;
    int count = 0;    // items below
    std::string last; // the text of the last item below, for the searches of sorted lists
};

struct CListItems::Node {
    bool leaf = true;
    std::vector<Item> items;     // a leaf's items
    std::vector<Child> children; // an inner node's children
};

struct CListItems::Place {
    Node* leaf;
    std::size_t offset;
};

namespace {

template <class Node> const std::string& LastText(const Node& node)
{
    return node.leaf ? node.items.back().text : node.children.back().last;
}

} // namespace

CListItems::CListItems() = default;
CListItems::~CListItems() = default;

CListItems::Place CListItems::Descend(Node* root, int index, int change, Path* path,
                                      std::uint64_t& visits)
{
    Node* node = root;
    int rest = index;
    ++visits;
    while (!node->leaf) {
        std::size_t child = 0;
        if (change > 0) { // an index one past a child's items goes to its end
            while (child + 1 < node->children.size() && rest > node->children[child].count)
                rest -= node->children[child++].count;
        } else {
            while (rest >= node->children[child].count)
                rest -= node->children[child++].count;
        }
        node->children[child].count += change;
        if (path != nullptr)
            path->emplace_back(node, child);
        node = node->children[child].node.get();
        ++visits;
    }
    return {node, static_cast<std::size_t>(rest)};
}

CListItems::Place CListItems::Locate(int index) const
{
    if (m_cache.leaf != nullptr && index >= m_cache.start &&
        index - m_cache.start < static_cast<int>(m_cache.leaf->items.size()))
        return {m_cache.leaf, static_cast<std::size_t>(index - m_cache.start)};
    const Place place = Descend(m_root.get(), index, 0, nullptr, m_nVisits);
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

void CListItems::Insert(int index, Item item)
{
    if (!m_root)
        m_root = std::make_unique<Node>();
    Invalidate();
    // An insert at the end splits off the last entry only: a list filled in order keeps its
    // nodes full.
    const bool atEnd = index == m_nCount;
    Path& path = m_path;
    path.clear();
    const Place place = Descend(m_root.get(), index, 1, &path, m_nVisits);
    Node* node = place.leaf;
    const auto rest = static_cast<int>(place.offset);
    node->items.insert(node->items.begin() + rest, std::move(item));
    ++m_nCount;
    // A new last item of the leaf is the new last text of the nodes that end with it.
    if (static_cast<std::size_t>(rest) + 1 == node->items.size()) {
        for (auto step = path.rbegin(); step != path.rend(); ++step) {
            auto& [parent, child] = *step;
            parent->children[child].last = LastText(*parent->children[child].node);
            if (child + 1 != parent->children.size())
                break;
        }
    }
    if (node->items.size() > kLeafMax)
        SplitUpwards(path, node, atEnd);
    else
        m_cache = {node, index - rest}; // the new item is likely read next
}

void CListItems::SplitUpwards(Path& path, Node* node, bool atEnd)
{
    const auto overfull = [](const Node* n) {
        return n->leaf ? n->items.size() > kLeafMax : n->children.size() > kFanoutMax;
    };
    while (overfull(node)) {
        auto sibling = std::make_unique<Node>();
        sibling->leaf = node->leaf;
        int moved = 0;
        if (node->leaf) {
            const std::size_t keep = atEnd ? node->items.size() - 1 : node->items.size() / 2;
            sibling->items.assign(std::make_move_iterator(node->items.begin() + keep),
                                  std::make_move_iterator(node->items.end()));
            node->items.erase(node->items.begin() + keep, node->items.end());
            node->items.shrink_to_fit();
            moved = static_cast<int>(sibling->items.size());
        } else {
            const std::size_t keep = atEnd ? node->children.size() - 1 : node->children.size() / 2;
            for (auto child = node->children.begin() + keep; child != node->children.end();
                 ++child) {
                moved += child->count;
                sibling->children.push_back(std::move(*child));
            }
            node->children.erase(node->children.begin() + keep, node->children.end());
        }
        std::string siblingLast = LastText(*sibling);
        if (path.empty()) { // the root splits: the tree grows by one level
            auto root = std::make_unique<Node>();
            root->leaf = false;
            std::string rootLast = LastText(*m_root);
            root->children.push_back({std::move(m_root), m_nCount - moved, std::move(rootLast)});
            root->children.push_back({std::move(sibling), moved, std::move(siblingLast)});
            m_root = std::move(root);
            return;
        }
        const auto [parent, child] = path.back();
        path.pop_back();
        parent->children[child].count -= moved;
        parent->children[child].last = LastText(*node);
        parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(child) + 1,
                                {std::move(sibling), moved, std::move(siblingLast)});
        node = parent;
    }
}

void CListItems::Erase(int index)
{
    Invalidate();
    Path& path = m_path;
    path.clear();
    const Place place = Descend(m_root.get(), index, -1, &path, m_nVisits);
    Node* node = place.leaf;
    node->items.erase(node->items.begin() + static_cast<std::ptrdiff_t>(place.offset));
    --m_nCount;
    // Empty nodes go; a root left with one child gives way to it.
    const auto empty = [](const Node* n) {
        return n->leaf ? n->items.empty() : n->children.empty();
    };
    while (empty(node) && !path.empty()) {
        const auto [parent, child] = path.back();
        path.pop_back();
        parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(child));
        node = parent;
    }
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        auto& [parent, child] = *step;
        parent->children[child].last = LastText(*parent->children[child].node);
    }
    while (!m_root->leaf && m_root->children.size() == 1)
        m_root = std::move(m_root->children.front().node);
    if (!m_root->leaf && m_root->children.empty())
        m_root = std::make_unique<Node>();
}

void CListItems::Clear()
{
    Invalidate();
    m_root.reset();
    m_nCount = 0;
}

void CListItems::Assign(std::vector<Item> items)
{
    Clear();
    if (items.empty())
        return;
    m_nCount = static_cast<int>(items.size());
    std::vector<Child> level;
    for (std::size_t first = 0; first < items.size(); first += kLeafFill) {
        const std::size_t last = std::min(items.size(), first + kLeafFill);
        auto leaf = std::make_unique<Node>();
        leaf->items.assign(std::make_move_iterator(items.begin() + first),
                           std::make_move_iterator(items.begin() + last));
        std::string lastText = leaf->items.back().text;
        level.push_back({std::move(leaf), static_cast<int>(last - first), std::move(lastText)});
    }
    items = {};
    while (level.size() > 1) {
        std::vector<Child> upper;
        for (std::size_t first = 0; first < level.size(); first += kFanoutFill) {
            const std::size_t last = std::min(level.size(), first + kFanoutFill);
            auto inner = std::make_unique<Node>();
            inner->leaf = false;
            int count = 0;
            for (std::size_t i = first; i < last; ++i) {
                count += level[i].count;
                inner->children.push_back(std::move(level[i]));
            }
            std::string lastText = inner->children.back().last;
            upper.push_back({std::move(inner), count, std::move(lastText)});
        }
        level = std::move(upper);
    }
    m_root = std::move(level.front().node);
}

std::vector<CListItems::Item> CListItems::TakeAll()
{
    std::vector<Item> all;
    all.reserve(static_cast<std::size_t>(m_nCount));
    std::vector<Node*> pending;
    if (m_root)
        pending.push_back(m_root.get());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->leaf) {
            std::move(node->items.begin(), node->items.end(), std::back_inserter(all));
            continue;
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->node.get());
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
    Node* node = m_root.get();
    int rank = 0;
    ++m_nVisits;
    while (!node->leaf) {
        // The first child whose last item is not before the bound holds it.
        std::size_t low = 0;
        std::size_t high = node->children.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(node->children[middle].last))
                low = middle + 1;
            else
                high = middle;
        }
        if (low == node->children.size())
            return m_nCount; // only at the root: every item is before it
        for (std::size_t child = 0; child < low; ++child)
            rank += node->children[child].count;
        node = node->children[low].node.get();
        ++m_nVisits;
    }
    const auto place =
        std::partition_point(node->items.begin(), node->items.end(),
                             [&before](const Item& item) { return before(item.text); });
    // The item at the bound is likely read next.
    m_cache = {node, rank};
    const int index = rank + static_cast<int>(place - node->items.begin());
    if (!upper) {
        m_lastSearch.valid = true;
        m_lastSearch.found = place != node->items.end() && CompareNoCase(place->text, text) == 0;
        m_lastSearch.text = text;
        m_lastSearch.index = index;
    }
    return index;
}
