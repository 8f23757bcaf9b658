// The inventory of the main window, its menu and the four edit dialogs:
// every named part, its caption and its size, against one table.
#include "app/journal_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/dialogs/edit_dialog.h"
#include "app/dialogs/edit_dialogs.h"
#include "app/forms/main_form.h"

using app_testing::JournalTest;

namespace {

// Leave out trailing members to check less: {"PicImage"} asks only that the part exists, {"OKBut",
// "OK"} adds the caption, and {"OptionsGB", nullptr, 271, 245} checks the size without the
// caption.
struct Part {
  const char* path;     // objectNames from the window down, '/'-separated
  const char* caption = nullptr;  // nullptr: not checked
  int width = 0;        // 0: not checked
  int height = 0;
};

// Each name is looked up at any depth below the part found before it, so a path may skip the
// widgets between. Paths are needed where a name occurs more than once: Type1Detail/CategoryCombo
// is the one in the journal pane. Object names are case-sensitive. A missing step gives null,
// which is carried to the end.
QObject* FindPath(QObject* root, const QString& path) {
  QObject* at = root;
  for (const QString& name : path.split('/')) {
    at = at == nullptr ? nullptr : at->findChild<QObject*>(name);
  }
  return at;
}

// Takes the first of these properties that the object has: text for labels, buttons and actions,
// title for group boxes and menus, else the window title. A property that exists but is empty ends
// the search with an empty caption. An object with none of them also gives an empty string, since
// an invalid QVariant converts to one.
QString CaptionOf(QObject* object) {
  for (const char* property : {"text", "title"}) {
    const QVariant value = object->property(property);
    if (value.isValid()) return value.toString();
  }
  return object->property("windowTitle").toString();
}

// ASSERT leaves this function alone, not the test that called it: after a missing part the rest of
// this list is not checked, but the caller goes on with its next check. Each part is traced by its
// path, so a failure names it.
void ExpectParts(QWidget& window, const std::vector<Part>& parts) {
  for (const Part& part : parts) {
    SCOPED_TRACE(part.path);
    QObject* object = FindPath(&window, QString::fromLatin1(part.path));
    ASSERT_NE(object, nullptr);
    if (part.caption != nullptr) {
      EXPECT_EQ(CaptionOf(object), QString::fromLatin1(part.caption));
    }
    if (part.width != 0) {
      auto* widget = qobject_cast<QWidget*>(object);
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->size(), QSize(part.width, part.height));
    }
  }
}

// The item must exist, since the lookup is used unchecked; the menu test calls this after
// comparing all item names.
bool MenuItemEnabled(const TMainForm& form, const char* name) {
  return form.menuBar()->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
}

TEST_F(JournalTest, TheMainWindowHasEveryPartWithItsCaptionAndSize) {
  TMainForm form;
  // Layouts settle the sizes when the window is shown, so this comes before the size checks.
  form.show();
  EXPECT_EQ(form.objectName(), "MainForm");
  EXPECT_EQ(form.windowTitle(), "Zelvo Care & Maintenance Software");
  EXPECT_EQ(form.centralWidget()->size(), QSize(634, 481));
  ExpectParts(form, {
      {"Type1But", "Journal", 47, 42},      {"Type2But", "Activities", 47, 42},
      {"Type3But", "Photos", 47, 42},       {"Type4But", "Internet", 47, 42},
      {"Type5But", "Color ID", 47, 42},     {"Type6But", "Feeding", 47, 42},
      {"Type7But", "Personality", 47, 42},  {"Type8But", "Health", 47, 42},
      {"Type9But", "Definitions", 47, 42},
      {"ActionLabel", "Click One of the Buttons Above to Begin"},
      {"ModeLabel", "Program Options"},     {"NextActionLabel", "Introduction Window"},
      {"NewBut", "New"},                    {"EditBut", "Edit"},
      {"DeleteBut", "Delete"},              {"ReportsBut", "Reports"},
      {"GraphsBut", "Graphs"},              {"ExitBut", "Exit"},
      {"OptionsGB", nullptr, 271, 245},     {"PicImage"},
      {"DirectoryLabel"},                   {"InitialLoadCB"},
      {"FunctionPad"},
      {"Type1Header/Heading", "Journal Entries"},  {"Type1Grid"}, {"Type1Splitter"}, {"Type1Detail"},
      {"Type2Header/Heading", "Activity Entries"}, {"Type2Grid"}, {"Type2Splitter"}, {"Type2Detail"},
      {"Type3Header/Heading", "Photos"},           {"Type3Grid"}, {"Type3Splitter"}, {"Type3Detail"},
      {"Type4Header/Heading", "Internet Links"},   {"Type4Grid"}, {"Type4Splitter"}, {"Type4Detail"},
      {"Type1Detail/JournalNameLabel", "Entry Title"}, {"Type1Detail/JournalNameEdit"},
      {"Type1Detail/CategoryLabel", "Category"},       {"Type1Detail/CategoryCombo"},
      {"Type1Detail/JournalDateLabel", "Date"},        {"Type1Detail/JournalDateEdit"},
      {"Type1Detail/DetailsLabel", "Journal Details"}, {"Type1Detail/DetailsMemo"},
      {"Type2Detail/ActivityNameLabel", "Activity"},   {"Type2Detail/ActivityNameEdit"},
      {"Type2Detail/CategoryCombo"},                   {"Type2Detail/ActivityDateEdit"},
      {"Type2Detail/DueDateLabel", "Due Date"},        {"Type2Detail/DueDateEdit"},
      {"Type2Detail/DoneCheckBox", "Activity Completed"},
      {"Type2Detail/DetailsLabel", "Activity Details"},
      {"Type3Detail/ResourceNameLabel", "Photo Name"}, {"Type3Detail/PhotoDateLabel", "Date"},
      {"Type3Detail/DetailsLabel", "Photo Description:"}, {"Type3Detail/PicImage"},
      {"Type4Detail/LinkNameLabel", "Link Name"},      {"Type4Detail/URLLabel", "Link URL"},
      {"Type4Detail/CategoryCombo"},
      {"Type4Detail/DetailsLabel", "Link Description:"}, {"Type4Detail/picImage"},
      {"Info1Heading", "Color and Identification"}, {"Image1"}, {"Memo1"},
      {"Info2Heading", "Feeding Habits"},           {"Image2"}, {"Memo2"},
      {"Info3Heading", "Personality Traits"},       {"Image3"}, {"Memo3"},
      {"Info4Heading", "Health Tips"},              {"Image4"}, {"Memo4"},
      {"Info5Heading", "Definitions"},              {"Image5"}, {"Memo5"},
  });
  const char* pages[] = {"Journal",        "Activities",         "Photos",
                         "Internet",       "Color ID",           "Feeding Habits",
                         "Personality Traits", "Health Tips",    "Definitions"};
  auto* pad = form.findChild<QTabWidget*>("FunctionPad");
  // Exactly nine, so that each index below is valid and no extra page goes unnoticed.
  ASSERT_EQ(pad->count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pad->tabText(i), pages[i]);
}

TEST_F(JournalTest, TheMainMenuHasItsItemsInOrder) {
  TMainForm form;
  struct Menu {
    const char* name;
    const char* title;
    std::vector<std::pair<const char*, const char*>> items;
  };
  // Object names and titles need not match in meaning: Recipients2 is the item for Journal
  // Entries. Tests find items by object name, so both are fixed here. The ampersand marks the
  // mnemonic letter and is part of the text that Qt returns.
  const Menu menus[] = {
      {"File1", "&File",
       {{"NewMenuBut", "&New"}, {"EditMenuBut", "&Edit"}, {"DeleteMenuBut", "&Delete"},
        {"ExitMenuBut", "E&xit"}}},
      {"Views1", "&Views",
       {{"Recipients2", "&Journal Entries"}, {"AccountTransactions1", "&Activity Entries"},
        {"Transactions1", "&Photo Album"}, {"InternetLinks1", "Internet &Links"},
        {"ColorID1", "&Color ID"}, {"FeedingHabits1", "&Feeding Habits"},
        {"PersonalityTraits1", "Pe&rsonality Traits"}, {"Health1", "&Health"},
        {"TankMaintenance1", "&Definitions"}}},
      {"Help1", "&Help",
       {{"UserGuide1", "&User Guide"}, {"TechnicalSupport1", "Helpdesk/&Technical Support"},
        {"About1", "&About..."}}},
  };
  const QList<QAction*> bar = form.menuBar()->actions();
  ASSERT_EQ(bar.size(), 3);
  for (int m = 0; m < 3; ++m) {
    const Menu& menu = menus[m];
    SCOPED_TRACE(menu.name);
    QMenu* shown = bar[m]->menu();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), menu.name);
    EXPECT_EQ(shown->title(), menu.title);
    const QList<QAction*> items = shown->actions();
    // Separators are actions too, so the count also rules those out; it keeps both index uses in
    // the loop in range.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menu.items.size()));
    for (size_t i = 0; i < menu.items.size(); ++i) {
      EXPECT_EQ(items[i]->objectName(), menu.items[i].first);
      EXPECT_EQ(items[i]->text(), menu.items[i].second);
    }
  }
  // New is always enabled; Edit and Delete follow their buttons.
  EXPECT_TRUE(MenuItemEnabled(form, "NewMenuBut"));
  // No view has been chosen on this new form, so there is no record to edit or delete.
  EXPECT_FALSE(MenuItemEnabled(form, "EditMenuBut"));
  EXPECT_FALSE(MenuItemEnabled(form, "DeleteMenuBut"));
}

TEST_F(JournalTest, TheEditDialogsHaveTheirPartsAndGiveTheFocusToTheirFirstField) {
  // view goes to MakeEditDialog, first is the object name of the field that must have the focus,
  // and parts adds to the frame that all four dialogs share.
  struct Dialog {
    int view;
    const char* name;
    const char* caption;
    int width, height;
    const char* first;
    std::vector<Part> parts;
  };
  // Type0 is the mode set on each dialog below and belongs to none of the views 1 to 4, so the
  // label must show what SetMode was given.
  const std::vector<Part> frame = {{"Header/Heading"}, {"OKBut", "OK"}, {"CancelBut", "Cancel"},
                                   {"StatusBar1"}, {"ModeLabel", "Type0"}};
  const Dialog dialogs[] = {
      {1, "Type1EditForm", "Edit Journal Entry", 406, 412, "JournalNameEdit",
       {{"Header/Heading", "Enter/Edit Journal Entry"}, {"JournalNameLabel", "Entry Title"},
        {"CategoryLabel", "Category"}, {"CategoryCombo"}, {"JournalDateLabel", "Date"},
        {"JournalDateEdit"}, {"DetailsLabel", "Journal Details"}, {"DetailsMemo"}}},
      {2, "Type2EditForm", "Edit Activity Entry", 405, 475, "ActivityNameEdit",
       {{"Header/Heading", "Enter/Edit Activity Entry"}, {"ActivityNameLabel", "Activity"},
        {"CategoryLabel", "Category"}, {"ActivityDateLabel", "Date"},
        {"DueDateLabel", "Due Date"}, {"DoneCheckBox", "Activity Completed"},
        {"DetailsLabel", "Activity Details"}}},
      {3, "Type3EditForm", "Edit Photo Information", 610, 510, "ResourceNameEdit",
       {{"Header/Heading", "Enter/Edit Photo and Information"}, {"ResourceNameLabel", "Photo Name"},
        {"PhotoDateLabel", "Date"}, {"DetailsLabel", "Photo Description:"},
        {"Pic", nullptr, 314, 271}, {"CopyBut", "Copy"}, {"CutBut", "Cut"},
        {"PasteBut", "Paste"}}},
      {4, "Type4EditForm", "Edit Internet Link", 495, 501, "LinkNameEdit",
       {{"Header/Heading", "Enter/Edit Internet Link Information"},
        {"LinkNameLabel", "Link Name"}, {"URLLabel", "Link URL"}, {"ConnectBut", "Browse"},
        {"CategoryLabel", "Category"}, {"DetailsLabel", "Link Description:"}, {"pic"},
        {"CopyBut", "Copy"}, {"CutBut", "Cut"}, {"PasteBut", "Paste"}}},
  };
  // Declared before the dialogs, so it outlives them. Each dialog is its child in Qt but is freed
  // by the unique_ptr at the end of its round; a QObject that is deleted takes itself out of its
  // parent, so it is not freed twice.
  TMainForm owner;
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    std::unique_ptr<EditDialog> dialog = MakeEditDialog(d.view, &owner);
    dialog->SetMode(QStringLiteral("Type0"));
    dialog->show();
    EXPECT_EQ(dialog->objectName(), d.name);
    EXPECT_EQ(dialog->windowTitle(), d.caption);
    EXPECT_EQ(dialog->size(), QSize(d.width, d.height));
    EXPECT_EQ(dialog->parent(), &owner);
    ExpectParts(*dialog, frame);
    ExpectParts(*dialog, d.parts);
    // Both sides are true for the photo dialog and false for the others: the photo dialog must
    // have no CategoryCombo, the other three must have one.
    EXPECT_EQ(d.view == 3, dialog->findChild<QWidget*>("CategoryCombo") == nullptr);
    // focusWidget of a window tells which child would get the keyboard, even if the window is not
    // active, so the check does not depend on the window system.
    ASSERT_NE(dialog->focusWidget(), nullptr);
    EXPECT_EQ(dialog->focusWidget()->objectName(), d.first);
  }
}

}  // namespace
