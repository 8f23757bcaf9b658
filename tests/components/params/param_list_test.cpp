// The parameter list: lookups by name, copies and ownership.
#include <gtest/gtest.h>

#include <memory>

#include "components/params/varnel_params.h"
#include "platform/exceptions.h"

namespace {

// Checks how a list treats names, values and ownership of its parameters. Looking up a name
// ignores case and yields the first namesake, whereas AssignValues compares names exactly. A
// parameter's ParamList follows it as it is removed from one list and added to another.
TEST(ParamList, RepeatedNamesResolveToTheFirstParameter) {
  TVarnelParams params;
  TVarnelParam* a = params.CreateParam(ftInteger, "A", ptUnknown);
  params.CreateParam(ftInteger, "a", ptUnknown);
  // Index 1 holds "a", yet the result is the first parameter, because the item is resolved through
  // its name.
  EXPECT_EQ(params.GetItem(1), a);
  EXPECT_EQ(params.ParamByName("A"), a);
  try {
    params.ParamByName("B");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'B' not found");
  }
}

TEST(ParamList, AssignValuesTakesOnlyExactNamesakes) {
  TVarnelParams own, other;
  own.CreateParam(ftInteger, "Limit", ptUnknown)->SetAsInteger(1);
  own.CreateParam(ftInteger, "Kind", ptUnknown)->SetAsInteger(2);
  other.CreateParam(ftInteger, "limit", ptUnknown)->SetAsInteger(10);
  other.CreateParam(ftString, "Kind", ptUnknown)->SetAsString("x");
  // "limit" differs from "Limit" in case, so that value stays 1. Kind matches and takes over the
  // type as well, turning from integer to string.
  own.AssignValues(other);
  EXPECT_EQ(own.At(0)->AsInteger(), 1);
  EXPECT_EQ(own.At(1)->AsString(), "x");
  EXPECT_EQ(own.At(1)->DataType(), ftString);
}

TEST(ParamList, AssignCopiesEveryParameterAndTheCopyIsEqual) {
  TVarnelParams source, copy;
  source.CreateParam(ftInteger, "A", ptInput)->SetAsInteger(3);
  source.CreateParam(ftString, "B", ptUnknown)->Clear();
  copy.CreateParam(ftInteger, "gone", ptUnknown);
  // The old content goes first; a leftover "gone" would make the lists unequal.
  copy.Assign(&source);
  EXPECT_TRUE(copy.IsEqual(source));
  copy.At(0)->SetAsInteger(4);
  EXPECT_FALSE(copy.IsEqual(source));
  EXPECT_EQ(source.At(0)->AsInteger(), 3);
}

TEST(ParamList, AParameterLeavesItsListWhenFreedOrRemoved) {
  TVarnelParams params;
  TVarnelParam* a = params.CreateParam(ftInteger, "A", ptUnknown);
  TVarnelParam* b = params.CreateParam(ftInteger, "B", ptUnknown);
  delete a;
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(params.At(0), b);
  params.RemoveParam(b);
  // After RemoveParam the caller owns the parameter. The pointer holds it until release hands it
  // to the other list, so that it is freed only once.
  std::unique_ptr<TVarnelParam> owned(b);
  EXPECT_EQ(params.Count(), 0);
  EXPECT_EQ(b->ParamList(), nullptr);
  TVarnelParams other;
  other.AddParam(owned.release());
  EXPECT_EQ(b->ParamList(), &other);
}

}  // namespace
