// A height-balanced binary search tree of name entries (an AVL tree: the heights of the two
// subtrees of every node differ by at most one), kept so by single and double rotations on
// insertion and deletion. Lookups by address or text are logarithmic because the views look
// up names for every line they show. The nodes belong to the caller's pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "names/name_entry.h"

namespace vorn {

struct IndexNode {
  NameEntry* entry = nullptr;
  IndexNode* left = nullptr;
  IndexNode* right = nullptr;
  std::int8_t height = 1;
};

// What a walk of the whole tree finds, for the self-check and the tests.
struct IndexCheck {
  std::size_t nodes = 0;
  bool balanced = true;   // every balance factor is -1, 0 or +1
  bool ordered = true;    // the in-order walk is strictly ascending
  bool heights = true;    // every stored height is right
};

class BalancedIndex {
 public:
  using Compare = int (*)(const NameEntry&, const NameEntry&);

  explicit BalancedIndex(Compare compare) : compare_(compare) {}

  // Links `node` (its entry set) in order; the entry must not be in the tree yet.
  void insert(IndexNode& node);
  // Unlinks the node of `entry` (found by the order); false when it is not there.
  bool erase(const NameEntry& entry);
  // Forgets every node (the pool releases them).
  void clear();
  // The entries in order, rebuilt into a perfectly balanced tree: after addresses were changed
  // in place, so that the order holds again.
  void resort();
  // Replaces the tree by the nodes of [first, last) (nodes or pointers to them), which are
  // already in the index's order, linked as a perfectly balanced tree: linear, where inserting
  // them one by one would search and rebalance for each.
  template <std::random_access_iterator Nodes>
  void assign_sorted(Nodes first, Nodes last) {
    root_ = link_balanced(first, last);
    count_ = static_cast<std::size_t>(last - first);
  }

  // The entry for which `probe(entry)` is 0; the probe answers like a comparison of the key
  // searched with the entry.
  template <typename Probe>
  NameEntry* find(Probe probe) const {
    for (const IndexNode* node = root_; node != nullptr;) {
      const int order = probe(*node->entry);
      if (order == 0) return node->entry;
      node = order < 0 ? node->left : node->right;
    }
    return nullptr;
  }

  // Visits every entry in order.
  template <typename Visit>
  void walk(Visit visit) const {
    std::vector<const IndexNode*> path;
    const IndexNode* node = root_;
    while (node != nullptr || !path.empty()) {
      for (; node != nullptr; node = node->left) path.push_back(node);
      node = path.back();
      path.pop_back();
      visit(*node->entry);
      node = node->right;
    }
  }

  std::vector<NameEntry*> in_order() const;
  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  IndexCheck check() const;
  // The nodes reached from the root, counted afresh (the stored count is not looked at).
  std::size_t reachable_nodes() const;

 private:
  static IndexNode& node_of(IndexNode& node) { return node; }
  static IndexNode& node_of(IndexNode* node) { return *node; }
  static void refresh_height(IndexNode& node);

  // The middle node becomes the root of each part, so the heights of two sides differ by at
  // most one all the way down.
  template <std::random_access_iterator Nodes>
  static IndexNode* link_balanced(Nodes first, Nodes last) {
    if (first == last) return nullptr;
    const Nodes middle = first + (last - first) / 2;
    IndexNode& node = node_of(*middle);
    node.left = link_balanced(first, middle);
    node.right = link_balanced(middle + 1, last);
    refresh_height(node);
    return &node;
  }

  IndexNode* insert_below(IndexNode* node, IndexNode& fresh);
  IndexNode* erase_below(IndexNode* node, const NameEntry& entry, bool& erased);

  Compare compare_;
  IndexNode* root_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace vorn
