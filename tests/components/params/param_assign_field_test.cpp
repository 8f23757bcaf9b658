// A parameter taking its value from a dataset's field (a detail query's
// parameters from its master's row).
#include <gtest/gtest.h>

#include <memory>

#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/integer_field.h"
#include "components/params/varnel_param.h"
#include "support/array_dataset.h"

namespace {

// Checks value transfer in both directions between a parameter and a dataset's field. Assign on
// the parameter takes the field's name, type and current value; Assign on the field takes the
// parameter's value, null included. The rows come from an in-memory dataset, so moving to another
// row changes what the next Assign reads.
TEST(ParamAssignField, TakesTypeValueAndNameAndALongMemoBecomesAString) {
  auto root = std::make_unique<TComponent>(nullptr);
  auto* data = new TArrayDataSet(root.get(), {{"Qty", ftInteger}, {"Notes", ftMemo}});
  auto* qty = new TIntegerField(root.get());
  qty->SetFieldName("Qty");
  qty->SetDataSet(data);
  auto* notes = new TMemoField(root.get());
  notes->SetFieldName("Notes");
  notes->SetSize(300);
  notes->SetDataSet(data);
  data->AddRow({Variant(5), Variant("long notes")});
  data->AddRow({Variant::Null(), Variant("x")});
  data->Open();

  TVarnelParam p;
  p.Assign(qty);
  EXPECT_EQ(p.Name(), "Qty");
  EXPECT_EQ(p.DataType(), ftInteger);
  EXPECT_EQ(p.AsInteger(), 5);
  EXPECT_TRUE(p.Bound());
  EXPECT_FALSE(p.IsNull());
  p.Assign(notes);
  EXPECT_EQ(p.DataType(), ftString);
  EXPECT_EQ(p.AsString(), "long notes");

  data->Next();
  // The parameter keeps its own value and has to be assigned again after the move. A null taken
  // from a field still counts as bound.
  p.Assign(qty);
  EXPECT_TRUE(p.IsNull());
  EXPECT_TRUE(p.Bound());
}

TEST(ParamAssignField, ANullParameterLeavesTheFieldNullNotZero) {
  auto root = std::make_unique<TComponent>(nullptr);
  auto* data = new TArrayDataSet(root.get(), {{"Qty", ftInteger}});
  data->AddRow({Variant(5)});
  data->Open();
  data->Edit();
  TField* qty = data->FieldByName("Qty");
  TVarnelParam p;
  p.SetAsInteger(8);
  qty->Assign(&p);
  EXPECT_EQ(qty->AsInteger(), 8);
  p.Clear();
  // The field holds 8 at this point, so the null has to replace a real value.
  qty->Assign(&p);
  EXPECT_TRUE(qty->IsNull());
}

}  // namespace
