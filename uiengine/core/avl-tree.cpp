// The balanced tree's insert and remove, with the single and double rotations that keep every
// node's two subtrees within one level of each other.
#include "uiengine/core/avl-tree-internal.h"

#include <algorithm>

namespace {

// Keeps a search tree height-balanced while nodes are linked in and taken out. Insert and remove
// recurse through the address of each parent's child link, so a rotation writes the new subtree
// root straight into the parent. On the way back a grew or shrunk flag tells each ancestor whether
// the height below it changed, and once it is cleared no further marks are touched. The Left and
// Right helpers mirror each other. Nodes are neither allocated nor freed here, and the compare
// function must order keys the same way throughout.
void RightRotate(AvlNode** link) {
  AvlNode* node = *link;
  AvlNode* left = node->left;
  node->left = left->right;
  left->right = node;
  *link = left;
}

void LeftRotate(AvlNode** link) {
  AvlNode* node = *link;
  AvlNode* right = node->right;
  node->right = right->left;
  right->left = node;
  *link = right;
}

// The marks after a double rotation, from the mark of the node that became the subtree's root.
void MarksAfterDoubleRotation(AvlNode* top) {
  // The new root's former subtrees were handed to its two children. If it was 'R', its shorter
  // left subtree went to the left child, which is now left-heavy. Its own mark is reset last
  // because both lines read it.
  top->left->balance = top->balance == 'R' ? 'L' : 'B';
  top->right->balance = top->balance == 'L' ? 'R' : 'B';
  top->balance = 'B';
}

// The left subtree of *link grew by one level; *grew tells whether *link's subtree did.
void LeftGrew(AvlNode** link, bool* grew) {
  AvlNode* node = *link;
  if (node->balance == 'R') {
    // The shorter side caught up, so the height is unchanged and the ancestors need no adjustment.
    node->balance = 'B';
    *grew = false;
  } else if (node->balance == 'B') {
    // The subtree is now one level higher, so *grew stays true for the parent.
    node->balance = 'L';
  } else {
    // The left side is now two levels higher. Inserting 3, 2, 1 leaves child 2 marked 'L', and one
    // right rotation puts 2 on top.
    if (node->left->balance == 'L') {
      RightRotate(link);
      node->balance = 'B';
      (*link)->balance = 'B';
    } else {
      // The child leans the other way, as after 3, 1, 2: rotating 1 to the left first brings 2 up,
      // and the second rotation makes it the root.
      LeftRotate(&node->left);
      RightRotate(link);
      MarksAfterDoubleRotation(*link);
    }
    *grew = false;
  }
}

void RightGrew(AvlNode** link, bool* grew) {
  AvlNode* node = *link;
  if (node->balance == 'L') {
    node->balance = 'B';
    *grew = false;
  } else if (node->balance == 'B') {
    node->balance = 'R';
  } else {
    if (node->right->balance == 'R') {
      LeftRotate(link);
      node->balance = 'B';
      (*link)->balance = 'B';
    } else {
      RightRotate(&node->right);
      LeftRotate(link);
      MarksAfterDoubleRotation(*link);
    }
    *grew = false;
  }
}

// The left subtree of *link lost a level; *shrunk tells whether *link's subtree did.
void LeftShrunk(AvlNode** link, bool* shrunk) {
  AvlNode* node = *link;
  if (node->balance == 'L') {
    // The higher side lost its level, so the whole subtree is lower and *shrunk stays true.
    node->balance = 'B';
  } else if (node->balance == 'B') {
    node->balance = 'R';
    *shrunk = false;
  } else {
    AvlNode* right = node->right;
    // With a balanced right child the height survives the rotation. For example, left height 0 and
    // right height 2 give 3 before and after, so the ancestors are left alone.
    if (right->balance == 'B') {
      LeftRotate(link);
      node->balance = 'R';
      right->balance = 'L';
      *shrunk = false;
    } else if (right->balance == 'R') {
      // Here the rotation does lower the subtree, for example from 3 levels to 2, so *shrunk stays
      // true.
      LeftRotate(link);
      node->balance = 'B';
      right->balance = 'B';
    } else {
      RightRotate(&node->right);
      LeftRotate(link);
      MarksAfterDoubleRotation(*link);
    }
  }
}

void RightShrunk(AvlNode** link, bool* shrunk) {
  AvlNode* node = *link;
  if (node->balance == 'R') {
    node->balance = 'B';
  } else if (node->balance == 'B') {
    node->balance = 'L';
    *shrunk = false;
  } else {
    AvlNode* left = node->left;
    if (left->balance == 'B') {
      RightRotate(link);
      node->balance = 'L';
      left->balance = 'R';
      *shrunk = false;
    } else if (left->balance == 'L') {
      RightRotate(link);
      node->balance = 'B';
      left->balance = 'B';
    } else {
      LeftRotate(&node->left);
      RightRotate(link);
      MarksAfterDoubleRotation(*link);
    }
  }
}

bool InsertAt(AvlNode** link, AvlNode* node, const void* key, AvlCompare compare, bool* grew) {
  if (!*link) {
    // Links and mark are set here, so the caller need not initialize them.
    node->left = node->right = nullptr;
    node->balance = 'B';
    *link = node;
    *grew = true;
    return true;
  }
  int order = compare(key, *link);
  // The flag is still false and no link was written, so a duplicate leaves the tree as it was.
  if (order == 0) return false;
  bool inserted = InsertAt(order < 0 ? &(*link)->left : &(*link)->right, node, key, compare, grew);
  if (inserted && *grew) (order < 0 ? LeftGrew : RightGrew)(link, grew);
  return inserted;
}

AvlNode* RemoveLeftmost(AvlNode** link, bool* shrunk) {
  if ((*link)->left) {
    AvlNode* leftmost = RemoveLeftmost(&(*link)->left, shrunk);
    if (*shrunk) LeftShrunk(link, shrunk);
    return leftmost;
  }
  // The leftmost node has no left child, so its right subtree, possibly empty, can take its place.
  AvlNode* leftmost = *link;
  *link = leftmost->right;
  *shrunk = true;
  return leftmost;
}

AvlNode* RemoveAt(AvlNode** link, const void* key, AvlCompare compare, bool* shrunk) {
  if (!*link) return nullptr;
  int order = compare(key, *link);
  if (order != 0) {
    AvlNode* removed = RemoveAt(order < 0 ? &(*link)->left : &(*link)->right, key, compare, shrunk);
    if (removed && *shrunk) (order < 0 ? LeftShrunk : RightShrunk)(link, shrunk);
    return removed;
  }
  AvlNode* node = *link;
  // With at most one child, that child or null moves up into the link.
  if (!node->left || !node->right) {
    *link = node->left ? node->left : node->right;
    *shrunk = true;
    return node;
  }
  // The next node in key order replaces the removed one. It must be unlinked before node->right is
  // copied, since unlinking may change that link, even when the successor is the right child
  // itself. It inherits the old mark, which RightShrunk then corrects if the right side became
  // lower.
  AvlNode* successor = RemoveLeftmost(&node->right, shrunk);
  successor->left = node->left;
  successor->right = node->right;
  successor->balance = node->balance;
  *link = successor;
  if (*shrunk) RightShrunk(link, shrunk);
  return node;
}

// The height of a subtree, or -1 when it is not sound; *count adds its nodes, *last its last key.
int CheckAt(const AvlNode* node, AvlCompare compare, AvlKeyOf keyOf, const AvlNode** last,
            int* count) {
  if (!node) return 0;
  int left = CheckAt(node->left, compare, keyOf, last, count);
  if (left < 0) return -1;
  // Keys must rise strictly in key order, so equal neighbours fail too.
  if (*last && compare(keyOf(*last), node) >= 0) return -1;
  *last = node;
  ++*count;
  int right = CheckAt(node->right, compare, keyOf, last, count);
  if (right < 0) return -1;
  char mark = left == right ? 'B' : left > right ? 'L' : 'R';
  if (mark != node->balance || left - right > 1 || right - left > 1) return -1;
  return std::max(left, right) + 1;
}

}  // namespace

AvlNode* AvlFind(AvlNode* root, const void* key, AvlCompare compare) {
  while (root) {
    int order = compare(key, root);
    if (order == 0) return root;
    root = order < 0 ? root->left : root->right;
  }
  return nullptr;
}

bool AvlInsert(AvlNode** root, AvlNode* node, const void* key, AvlCompare compare) {
  bool grew = false;
  return InsertAt(root, node, key, compare, &grew);
}

AvlNode* AvlRemove(AvlNode** root, const void* key, AvlCompare compare) {
  bool shrunk = false;
  return RemoveAt(root, key, compare, &shrunk);
}

void AvlVisit(AvlNode* root, void (*visit)(AvlNode* node, void* context), void* context) {
  if (!root) return;
  AvlVisit(root->left, visit, context);
  // Read before the visit, because the visitor may free the node.
  AvlNode* right = root->right;
  visit(root, context);
  AvlVisit(right, visit, context);
}

int AvlCheck(const AvlNode* root, AvlCompare compare, AvlKeyOf keyOf) {
  const AvlNode* last = nullptr;
  int count = 0;
  // An empty tree is sound and counts 0.
  return CheckAt(root, compare, keyOf, &last, &count) < 0 ? -1 : count;
}
