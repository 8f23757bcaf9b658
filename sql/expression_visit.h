// One walk over an expression tree for every question the statement asks of
// its conditions and columns (does it read a column, which tables, does it
// hold an aggregate, ...). The walk keeps its own stack instead of
// recursing, so a tree of any depth or an IN list of any length is walked
// in constant stack space.
#pragma once

#include <type_traits>
#include <vector>

#include "engine/expr/expression_node.h"

// What the walk does after visiting a node.
enum class VisitStep {
  Operands,     // goes on into the node's Left and Right
  LeftOperand,  // goes on into the node's Left only
  SkipOperands, // leaves the node's operands out
  Stop,         // ends the walk
};

// Visits root and the nodes below it in prefix order, left before right;
// visit(node) returns the VisitStep for that node. Node is ExpressionNode or
// const ExpressionNode; the visitor may change a node's fields but not its
// Left and Right. A null root visits nothing.
// Returns true when visit stopped the walk.
template <class Node, class Visit>
  requires std::is_same_v<std::remove_const_t<Node>, ExpressionNode>
bool VisitExpression(Node* root, Visit&& visit) {
  std::vector<Node*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    const VisitStep step = visit(*n);
    if (step == VisitStep::Stop) return true;
    if (step == VisitStep::SkipOperands) continue;
    if (step == VisitStep::Operands && n->Right) pending.push_back(n->Right.get());
    if (n->Left) pending.push_back(n->Left.get());
  }
  return false;
}

// True when some node from root on satisfies test; the walk ends at the first.
template <class Test>
bool AnyExpressionNode(const ExpressionNode* root, Test&& test) {
  return VisitExpression(root, [&](const ExpressionNode& n) {
    return test(n) ? VisitStep::Stop : VisitStep::Operands;
  });
}
