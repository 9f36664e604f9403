/*
 * Keeps name entries in an AVL tree whose nodes the caller owns: insertion and erasure recurse by
 * the comparator and relink each subtree on the way back, calling rebalance at every level so
 * heights and balance are restored bottom-up. The helpers in the anonymous namespace do the height
 * bookkeeping and rotations. resort relinks the nodes from a sorted list, and check recomputes
 * everything from scratch.
 */
#include "names/balanced_index.h"

#include <algorithm>

namespace vorn {
namespace {

// An empty subtree has height 0, so a leaf gets 1 and a missing child counts as 0 in a balance.
int height_of(const IndexNode* node) { return node != nullptr ? node->height : 0; }

void update_height(IndexNode& node) {
  node.height = static_cast<std::int8_t>(1 + std::max(height_of(node.left), height_of(node.right)));
}

// Positive means right-heavy: a node with only a right leaf has balance 1 - 0 = 1.
int balance_of(const IndexNode& node) { return height_of(node.right) - height_of(node.left); }

IndexNode* rotate_left(IndexNode& node) {
  IndexNode* top = node.right;
  node.right = top->left;
  top->left = &node;
  // The old parent now sits below top, so its height is updated first; top's height depends on it.
  update_height(node);
  update_height(*top);
  return top;
}

IndexNode* rotate_right(IndexNode& node) {
  IndexNode* top = node.left;
  node.left = top->right;
  top->right = &node;
  update_height(node);
  update_height(*top);
  return top;
}

// Restores the balance of a node whose subtrees differ by at most two: a single rotation, or a
// double one when the heavier child leans the other way.
IndexNode* rebalance(IndexNode& node) {
  update_height(node);
  const int balance = balance_of(node);
  if (balance > 1) {
    // Right-left case: with balances +2 at the node and -1 at its right child, a single left
    // rotation would leave -2, so the child is rotated right first.
    if (balance_of(*node.right) < 0) node.right = rotate_right(*node.right);
    return rotate_left(node);
  }
  if (balance < -1) {
    if (balance_of(*node.left) > 0) node.left = rotate_left(*node.left);
    return rotate_right(node);
  }
  return &node;
}

// Unlinks the leftmost node into `smallest` and returns the new subtree root, rebalancing each
// ancestor because its left side got shorter.
IndexNode* detach_smallest(IndexNode& node, IndexNode*& smallest) {
  if (node.left == nullptr) {
    smallest = &node;
    return node.right;
  }
  node.left = detach_smallest(*node.left, smallest);
  return rebalance(node);
}

void collect_nodes(IndexNode* node, std::vector<IndexNode*>& nodes) {
  if (node == nullptr) return;
  collect_nodes(node->left, nodes);
  nodes.push_back(node);
  collect_nodes(node->right, nodes);
}

std::size_t count_below(const IndexNode* node) {
  return node == nullptr ? 0 : 1 + count_below(node->left) + count_below(node->right);
}

// Height of the subtree as it really is, checking balance and stored heights on the way.
int checked_height(const IndexNode* node, IndexCheck& check) {
  if (node == nullptr) return 0;
  ++check.nodes;
  const int left = checked_height(node->left, check);
  const int right = checked_height(node->right, check);
  // Heights are counted here, not read from the nodes, so a wrong stored height cannot hide an
  // imbalance.
  if (right - left > 1 || left - right > 1) check.balanced = false;
  const int height = 1 + std::max(left, right);
  if (node->height != height) check.heights = false;
  return height;
}

}  // namespace

void BalancedIndex::insert(IndexNode& node) {
  // Resetting the links and height lets a node reused from the pool start as a fresh leaf.
  node.left = node.right = nullptr;
  node.height = 1;
  root_ = insert_below(root_, node);
  ++count_;
}

IndexNode* BalancedIndex::insert_below(IndexNode* node, IndexNode& fresh) {
  if (node == nullptr) return &fresh;
  // Entries that compare equal go right, so a newcomer lands after the equal ones already present.
  if (compare_(*fresh.entry, *node->entry) < 0) {
    node->left = insert_below(node->left, fresh);
  } else {
    node->right = insert_below(node->right, fresh);
  }
  return rebalance(*node);
}

bool BalancedIndex::erase(const NameEntry& entry) {
  bool erased = false;
  root_ = erase_below(root_, entry, erased);
  if (erased) --count_;
  return erased;
}

IndexNode* BalancedIndex::erase_below(IndexNode* node, const NameEntry& entry, bool& erased) {
  if (node == nullptr) return nullptr;
  // The node holding this very entry counts as found by address; otherwise the comparator steers
  // the search.
  const int order = node->entry == &entry ? 0 : compare_(entry, *node->entry);
  if (order < 0) {
    node->left = erase_below(node->left, entry, erased);
  } else if (order > 0) {
    node->right = erase_below(node->right, entry, erased);
  } else {
    erased = true;
    if (node->left == nullptr) return node->right;
    if (node->right == nullptr) return node->left;
    IndexNode* successor = nullptr;
    // With two children, the in-order successor, the smallest node on the right, is relinked into
    // the erased node's place.
    IndexNode* right = detach_smallest(*node->right, successor);
    successor->left = node->left;
    successor->right = right;
    return rebalance(*successor);
  }
  return rebalance(*node);
}

void BalancedIndex::clear() {
  root_ = nullptr;
  count_ = 0;
}

void BalancedIndex::resort() {
  std::vector<IndexNode*> nodes;
  nodes.reserve(count_);
  collect_nodes(root_, nodes);
  // The stable sort keeps entries that compare equal in their present in-order sequence; count_
  // stays, since the same nodes are relinked.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [this](const IndexNode* a, const IndexNode* b) { return compare_(*a->entry, *b->entry) < 0; });
  root_ = link_balanced(nodes.begin(), nodes.end());
}

void BalancedIndex::refresh_height(IndexNode& node) { update_height(node); }

std::vector<NameEntry*> BalancedIndex::in_order() const {
  std::vector<NameEntry*> entries;
  entries.reserve(count_);
  walk([&entries](NameEntry& entry) { entries.push_back(&entry); });
  return entries;
}

std::size_t BalancedIndex::reachable_nodes() const { return count_below(root_); }

IndexCheck BalancedIndex::check() const {
  IndexCheck check;
  checked_height(root_, check);
  const NameEntry* previous = nullptr;
  walk([&](const NameEntry& entry) {
    if (previous != nullptr && compare_(*previous, entry) >= 0) check.ordered = false;
    previous = &entry;
  });
  return check;
}

}  // namespace vorn
