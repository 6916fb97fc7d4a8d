// The items of a list box, each a text with an item data value, in a counted B+ tree: finding
// the item at an index, inserting or removing one, and (in a sorted list) finding where a text
// stands cost a few node visits, however many items the list holds (IMEI lists reach millions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CListItems {
public:
    struct Item {
        std::string text;
        long long data = 0;
    };

    CListItems();
    ~CListItems();
    CListItems(const CListItems&) = delete;
    CListItems& operator=(const CListItems&) = delete;

    int Count() const { return m_nCount; }
    // The item at an index from 0 to Count() - 1.
    const Item& At(int index) const;
    Item& At(int index);

    // Inserts before the item at `index` (Count() appends).
    void Insert(int index, Item item);
    void Erase(int index);
    void Clear();
    // Replaces every item, keeping the given order.
    void Assign(std::vector<Item> items);
    // Every item in order, moved out; the list is left empty.
    std::vector<Item> TakeAll();

    // For items in letter-case-insensitive order (CompareNoCase): the first index whose text
    // is not below `text` (lower) or is above it (upper); Count() when there is none.
    int LowerBound(const std::string& text) const;
    int UpperBound(const std::string& text) const;

    // Nodes of the tree visited so far: the work of the operations, which tests can weigh.
    std::uint64_t NodesVisited() const { return m_nVisits; }

private:
    struct Node;
    struct Place;

    // The inner nodes from the root down to a leaf, with the child taken in each.
    using Path = std::vector<std::pair<Node*, std::size_t>>;

    // From the root down to the leaf that holds the item at `index` (with `change` 1, the leaf
    // that takes a new item there), adding `change` to the count of each child taken.
    static Place Descend(Node* root, int index, int change, Path* path, std::uint64_t& visits);
    Place Locate(int index) const;
    // Where an item inserted at `index` goes, with the counts on the way there raised and
    // the way kept in m_path.
    Place InsertPlace(int index);
    int Bound(const std::string& text, bool upper) const;
    // Splits an overfull leaf and then each overfull node above it.
    void SplitUpwards(Path& path, Node* leaf, bool atEnd);
    void Invalidate()
    {
        m_cache.leaf = nullptr;
        m_lastSearch.valid = false;
        m_bound.leaf = nullptr;
    }

    std::unique_ptr<Node> m_pRoot;
    int m_nCount = 0;
    Path m_path; // of the last insert or erase, kept for its room
    mutable std::uint64_t m_nVisits = 0;
    // The leaf of the last lookup and its first index: a pass over the items in order finds
    // each leaf once.
    struct Cache {
        Node* leaf = nullptr;
        int start = 0;
    };
    mutable Cache m_cache;
    // The last lower bound found: the insert that follows a search for a missing text takes
    // its place without searching again.
    struct LastSearch {
        bool valid = false;
        bool found = false; // an item equal to the text stands at the bound
        std::string text;
        int index = 0;
    };
    mutable LastSearch m_lastSearch;
    // Where the last bound found stands and the way down to it: the insert of an item at the
    // bound of its own text (a sorted insert) descends once.
    struct BoundPlace {
        Node* leaf = nullptr;
        std::size_t offset = 0;
        int index = 0;
        Path path;
    };
    mutable BoundPlace m_bound;
};
