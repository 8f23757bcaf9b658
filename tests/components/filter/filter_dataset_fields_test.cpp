// The compiler reading a dataset's fields: their own spelling goes into the
// blob, and only data and internal calculated fields may be used.
#include <memory>

#include "classlib/dataset/integer_field.h"
#include "filter_test_support.h"
#include "support/array_dataset.h"

namespace {

using namespace filter_test;

// Runs the filter compiler on a dataset's own field objects instead of field definitions. The
// fixture gives an unopened dataset one data field and one calculated field; one test looks for
// the data field's name in the blob, the other expects the calculated field to be refused.
class FilterDataSetFields : public ::testing::Test {
 protected:
  FilterDataSetFields() {
    data_ = new TArrayDataSet(root_.get(), {{"Qty", ftInteger}});
    auto* qty = new TIntegerField(root_.get());
    qty->SetFieldName("Qty");
    qty->SetDataSet(data_);
    auto* twice = new TIntegerField(root_.get());
    twice->SetFieldName("Twice");
    // The kind is set before the field joins the dataset, so it is attached as a calculated field
    // from the start.
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(data_);
  }

  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* data_;  // owned by root_
};

TEST_F(FilterDataSetFields, NamesTheFieldAsTheDataSetSpellsIt) {
  TDataSetFilterFields fields(*data_);
  TExprParser parser(fields, "qty > 1", {});
  // The blob holds zero bytes, so the string is built from pointer and size.
  const std::string blob(reinterpret_cast<const char*>(parser.FilterData()),
                         static_cast<size_t>(parser.DataSize()));
  // The explicit length 4 keeps the terminator in the search, so "Qty" must be there as a whole
  // name and not in the lower case of the text.
  EXPECT_NE(blob.find(std::string("Qty\0", 4)), std::string::npos);
}

TEST_F(FilterDataSetFields, RefusesACalculatedField) {
  TDataSetFilterFields fields(*data_);
  try {
    TExprParser parser(fields, "Twice = 2", {});
    // Reached only when the constructor accepts the text.
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'Twice' cannot be used in a filter expression");
  }
}

}  // namespace
