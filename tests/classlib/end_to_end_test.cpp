/*
 * Follows a user's edit through all layers: a simulated edit control, its field link, the data
 * source and the dataset, and back again to the text shown. Typing first asks the link for edit
 * state and then changes only the control's text. Posting makes the link write that text into the
 * field, which is also the moment when a bad value is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field_data_link.h"
#include "dataset_fixture.h"
#include "support/recording_link.h"

namespace {

// An edit control as the dialogs use it: a text bound to one field.
struct TScriptedEdit {
  // The callbacks are set before the link is attached, so that no notice is missed. They capture
  // this, so the object must stay where it was built and not be copied or moved.
  explicit TScriptedEdit(TDataSource* source, const std::string& field) {
    link.OnDataChange = [this] { text = link.Field() ? link.Field()->Text() : ""; };
    link.OnUpdateData = [this] { link.Field()->SetText(text); };
    link.SetFieldName(field);
    link.SetDataSource(source);
  }
  // The user types: the first change asks for edit state.
  void Type(const std::string& typed) {
    // A refusal leaves the shown text as it was, just as a real control would ignore the key.
    if (!link.Edit()) return;
    text = typed;
    link.Modified();
  }
  TFieldDataLink link;
  std::string text;
};

// A dialog's view of the journal: a data source and an edit bound to Name.
struct EditDialog {
  // Members are built in declaration order, so fx must come before the source that uses its root.
  // The dataset is attached last, when the edit is already listening.
  explicit EditDialog(int rows) : fx(rows) { source->SetDataSet(fx.data); }
  JournalFixture fx;
  TDataSource* source = new TDataSource(fx.root.get());
  TScriptedEdit edit{source, "Name"};
};

TEST(EndToEnd, AScriptedEditThroughAutoEditIsPostedAndShownByAGridLink) {
  EditDialog dialog(7);
  JournalFixture& fx = dialog.fx;
  TScriptedEdit& edit = dialog.edit;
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
  // Row indexes count from 0, so index 2 is the row reached by moving two on from Row1.
  EXPECT_EQ(fx.data->RowString(2, "Name"), "Tank cleaned");
  EXPECT_EQ(edit.text, "Tank cleaned");
  EXPECT_FALSE(edit.link.IsModified());

  TRecordingLink grid;
  grid.SetBufferCount(5);
  grid.SetDataSource(dialog.source);
  fx.data->First();
  // The link asks for five of the seven rows, and First puts the window at the top.
  EXPECT_EQ(grid.Rows("Name"), (std::vector<std::string>{"Row1", "Row2", "Tank cleaned", "Row4", "Row5"}));
}

TEST(EndToEnd, WithoutAutoEditTheFirstChangeDoesNotEdit) {
  EditDialog dialog(2);
  dialog.source->AutoEdit = false;
  dialog.fx.data->Open();
  dialog.edit.Type("ignored");
  EXPECT_EQ(dialog.fx.data->State(), dsBrowse);
  EXPECT_EQ(dialog.edit.text, "Row1");
}

TEST(EndToEnd, AReadOnlyFieldIsNotEditedThroughItsLink) {
  EditDialog dialog(1);
  dialog.fx.data->Open();
  dialog.fx.data->FieldByName("Name")->SetReadOnly(true);
  EXPECT_FALSE(dialog.edit.link.CanModify());
  dialog.edit.Type("x");
  EXPECT_EQ(dialog.fx.data->State(), dsBrowse);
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
  // Post makes the link write the text, and 31 cannot be a month. The dataset stays in edit state,
  // so the corrected text can be typed and posted without starting over.
  EXPECT_THROW(data->Post(), EConvertError);
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_TRUE(when.link.Field()->IsNull());
  when.Type("12/31/2024");
  data->Post();
  EXPECT_EQ(when.text, "12/31/2024");
}

}  // namespace
