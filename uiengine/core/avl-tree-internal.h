// A height-balanced binary tree whose nodes the caller allocates: each node carries a balance
// mark ('B' balanced, 'L' left-heavy, 'R' right-heavy) and two child links, and is embedded at
// the start of the caller's item. The registered control types and a sheet's overrides use it.
#ifndef VELMAR_UIENGINE_CORE_AVL_TREE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_AVL_TREE_INTERNAL_H

struct AvlNode {
  char balance;
  AvlNode* left;
  AvlNode* right;
};

// Compares a key with a node's key: below 0, 0 or above 0.
using AvlCompare = int (*)(const void* key, const AvlNode* node);
// The key of a node, for comparing two nodes.
using AvlKeyOf = const void* (*)(const AvlNode* node);

AvlNode* AvlFind(AvlNode* root, const void* key, AvlCompare compare);
// Inserts `node` under `key`; false (and nothing changed) when the key is there already.
bool AvlInsert(AvlNode** root, AvlNode* node, const void* key, AvlCompare compare);
// Takes the node of `key` out of the tree and returns it; null when there is none.
AvlNode* AvlRemove(AvlNode** root, const void* key, AvlCompare compare);
// Visits every node in key order; `visit` may free the node it is given.
void AvlVisit(AvlNode* root, void (*visit)(AvlNode* node, void* context), void* context);
// The number of nodes, or -1 when the keys are out of order or a balance mark is wrong.
int AvlCheck(const AvlNode* root, AvlCompare compare, AvlKeyOf keyOf);

#endif
