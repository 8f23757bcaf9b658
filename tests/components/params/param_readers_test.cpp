// The narrower readers of a parameter's value.
#include <gtest/gtest.h>

#include "components/params/varnel_param.h"
#include "platform/exceptions.h"

namespace {

// Reads one parameter through the narrower getters after each change; a value that does not fit is
// refused and not cut, so -2 is a smallint but no word, and 65535 the reverse.
TEST(ParamReaders, NarrowReadersGiveTheValueOrRefuseOneOutsideTheirKind) {
  TVarnelParam p;
  p.SetName("n");
  p.SetAsInteger(-2);
  EXPECT_EQ(p.AsSmallInt(), -2);
  EXPECT_THROW(p.AsWord(), EDatabaseError);
  p.SetAsInteger(65535);
  EXPECT_EQ(p.AsWord(), 65535);
  EXPECT_THROW(p.AsSmallInt(), EDatabaseError);
  p.SetAsCurrency(2.5);
  EXPECT_EQ(p.AsCurrency(), 2.5);
  p.SetAsTime(0.5);
  EXPECT_EQ(p.AsTime(), 0.5);
  p.SetAsDate(36526);
  EXPECT_EQ(p.AsDate(), 36526);
}

}  // namespace
