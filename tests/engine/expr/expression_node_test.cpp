/*
 * Expression trees own their nodes through Left and Right, and these tests hold copying and
 * freeing to that: the owned nodes are new, while SourceTable and Parent are carried over as plain
 * pointers. The same calls then run on chains 200,000 levels deep, and the value area is checked
 * apart for byte order and termination.
 */
#include "engine/expr/expression_node.h"

#include <gtest/gtest.h>

#include "expression_test_support.h"

namespace {

using namespace exprtest;

TEST(ExpressionNode, CopyIsDeepAndKeepsReferences) {
  int table = 0;
  ExpressionPtr tree = Pred(opIn, Col("i"), Vec(Int(1), Str("x", '"'), Null()));
  tree->Left->SourceTable = &table;
  tree->Left->Parent = tree.get();
  ExpressionPtr copy = CopyExpression(tree.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Left.get(), tree->Left.get());
  EXPECT_EQ(copy->Left->SourceTable, &table);
  EXPECT_EQ(copy->Left->Parent, tree.get());  // references copied as they are
  EXPECT_EQ(copy->Left->ColumnName, "i");
  EXPECT_EQ(GetValueI32(*copy->Right), 1);
  EXPECT_EQ(GetValueText(*copy->Right->Right), "x");
  EXPECT_EQ(copy->Right->Right->QuoteChar, '"');
  EXPECT_EQ(copy->Right->Right->Right->IsNull, 1);
  tree.reset();  // the copy owns its own nodes
  EXPECT_EQ(copy->Right->Right->Text, "x");
  EXPECT_EQ(CopyExpression(nullptr), nullptr);
}

TEST(ExpressionNode, HugeTreesCopyAndFreeWithoutRecursion) {
  // A right-leaning chain of 200,000 ORs and a left-leaning one.
  ExpressionPtr right = Bool(true), left = Bool(true);
  // Every pass wraps the earlier tree in one more operator, so each chain ends with 200,000
  // operators above its starting constant; following Right through the copy counts 200,001.
  for (int i = 0; i < 200'000; ++i) {
    right = Bin(opOr, Bool(false), std::move(right));
    left = Bin(opOr, std::move(left), Bool(false));
  }
  ExpressionPtr copy = CopyExpression(right.get());
  int depth = 0;
  for (const ExpressionNode* n = copy.get(); n; n = n->Right.get()) ++depth;
  EXPECT_EQ(depth, 200'001);
  FreeExpression(copy.release());
  right.reset();
  left.reset();
  FreeExpression(nullptr);
}

TEST(ExpressionNode, ValueAreaIsLittleEndianAndTextIsBounded) {
  ExpressionValue v;
  SetValueI32(v, 0x01020304);
  EXPECT_EQ(v.Value[0], 0x04);
  EXPECT_EQ(v.Value[3], 0x01);
  // Only 255 of the 300 characters fit, since index 255 must hold the terminator.
  SetValueText(v, std::string(300, 'a'));
  EXPECT_EQ(GetValueText(v).size(), 255u);
  EXPECT_EQ(v.Value[255], 0);
  // Going from 255 characters to 3 needs a new terminator at index 3, or the old letters would
  // still count as text.
  SetValueText(v, GetValueText(v).substr(2, 3));  // overlapping source
  EXPECT_EQ(GetValueText(v), "aaa");
  EXPECT_EQ(v.Value[3], 0);
}

}  // namespace
