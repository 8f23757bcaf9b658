#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field_data_link.h"
#include "dataset_fixture.h"
#include "recording_link.h"

namespace {

// An edit control as the dialogs use it: a text bound to one field.
struct TScriptedEdit {
  explicit TScriptedEdit(TDataSource* source, const std::string& field) {
    link.OnDataChange = [this] { text = link.Field() ? link.Field()->Text() : ""; };
    link.OnUpdateData = [this] { link.Field()->SetText(text); };
    link.SetFieldName(field);
    link.SetDataSource(source);
  }
  // The user types: the first change asks for edit state.
  void Type(const std::string& typed) {
    if (!link.Edit()) return;
    text = typed;
    link.Modified();
  }
  TFieldDataLink link;
  std::string text;
};

TEST(EndToEnd, AScriptedEditThroughAutoEditIsPostedAndShownByAGridLink) {
  JournalFixture fx{7};
  auto* source = new TDataSource(fx.root.get());
  source->SetDataSet(fx.data);
  TScriptedEdit edit(source, "Name");
  fx.data->Open();
  fx.data->MoveBy(2);
  EXPECT_EQ(edit.text, "Row3");
  EXPECT_FALSE(edit.link.FieldEditing());

  edit.Type("Tank cleaned");
  EXPECT_EQ(fx.data->State(), dsEdit);
  EXPECT_TRUE(edit.link.FieldEditing());
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row3");  // not written before the post
  fx.data->Post();
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(fx.data->RowString(2, "Name"), "Tank cleaned");
  EXPECT_EQ(edit.text, "Tank cleaned");
  EXPECT_FALSE(edit.link.IsModified());

  TRecordingLink grid;
  grid.SetBufferCount(5);
  grid.SetDataSource(source);
  fx.data->First();
  EXPECT_EQ(grid.Rows("Name"), (std::vector<std::string>{"Row1", "Row2", "Tank cleaned", "Row4", "Row5"}));
}

TEST(EndToEnd, WithoutAutoEditTheFirstChangeDoesNotEdit) {
  JournalFixture fx{2};
  auto* source = new TDataSource(fx.root.get());
  source->AutoEdit = false;
  source->SetDataSet(fx.data);
  TScriptedEdit edit(source, "Name");
  fx.data->Open();
  edit.Type("ignored");
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(edit.text, "Row1");
}

TEST(EndToEnd, ABadValueTypedIntoADateIsRefusedAtPostAndTheEditStays) {
  FormatSettingsGuard settings;
  TComponent root(nullptr);
  auto* data = new TArrayDataSet(&root, {{"Name", ftString, 20}, {"When", ftDate}});
  data->AddRow({Variant("a"), Variant::Null()});
  auto* source = new TDataSource(&root);
  source->SetDataSet(data);
  TScriptedEdit when(source, "When");
  data->Open();
  when.Type("31/12/2024");
  EXPECT_THROW(data->Post(), EConvertError);
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_TRUE(when.link.Field()->IsNull());
  when.Type("12/31/2024");
  data->Post();
  EXPECT_EQ(when.text, "12/31/2024");
}

TEST(EndToEnd, AReadOnlyFieldIsNotEditedThroughItsLink) {
  JournalFixture fx{1};
  auto* source = new TDataSource(fx.root.get());
  source->SetDataSet(fx.data);
  TScriptedEdit edit(source, "Name");
  fx.data->Open();
  fx.data->FieldByName("Name")->SetReadOnly(true);
  edit.link.SetFieldName("Qty");
  edit.link.SetFieldName("Name");
  EXPECT_FALSE(edit.link.CanModify());
  edit.Type("x");
  EXPECT_EQ(fx.data->State(), dsBrowse);
}

}  // namespace
