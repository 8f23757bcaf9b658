// The picture's clipboard (copy, cut, paste) and the combo box's fixed list
// that also takes typed text.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "classlib/dataset/field.h"
#include "control_fixture.h"
#include "ui/controls/data_combo_box.h"
#include "ui/controls/data_image.h"

using control_test::ControlFixture;
using control_test::LoseFocus;
using control_test::PressKey;
using control_test::SmallPicture;
using control_test::TypeKeys;

namespace {

// Reads four bytes at the given offset as a little-endian number, so 07 00 00 00 gives 7. Each
// char goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread its
// sign over the higher bits. The last byte is widened to uint32_t before its shift by 24, which
// could overflow an int. The caller must make sure that at + 3 lies within the string.
uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
         static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

}  // namespace

TEST(DataImageClipboard, CopyPutsThePictureOnTheClipboardAndChangesNothing) {
  ControlFixture fx;
  auto* image = new DataImage(&fx.form);
  image->Binding().Bind(fx.source, "Pic");
  // The clipboard outlives a single test, so it is emptied first; the red 4 x 3 image found below
  // can then only come from this copy.
  QGuiApplication::clipboard()->clear();
  image->CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(fx.EditCalls(), 0);
}

TEST(DataImageClipboard, CutEmptiesTheFieldAndCancelBringsThePictureBack) {
  ControlFixture fx;
  auto* image = new DataImage(&fx.form);
  image->Binding().Bind(fx.source, "Pic");
  // Kept as stored bytes, so that the check after Cancel compares the whole bitmap and not just
  // its size.
  const std::string before = fx.Field("Pic")->AsString();
  QGuiApplication::clipboard()->clear();
  image->CutToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
  EXPECT_EQ(fx.data->State(), dsEdit);
  EXPECT_EQ(fx.Field("Pic")->AsString(), "");
  EXPECT_TRUE(image->Picture().isNull());
  fx.data->Cancel();
  EXPECT_EQ(fx.Field("Pic")->AsString(), before);
  EXPECT_FALSE(image->Picture().isNull());
}

TEST(DataImageClipboard, PasteStoresTheClipboardsImageAsA24BitBitmap) {
  ControlFixture fx;
  auto* image = new DataImage(&fx.form);
  image->Binding().Bind(fx.source, "Pic");
  // The half-transparent ARGB source differs from the stored format, so the paste has to convert
  // it rather than pass it through.
  QImage pasted(7, 5, QImage::Format_ARGB32);
  pasted.fill(QColor(10, 200, 30, 128));
  QGuiApplication::clipboard()->setImage(pasted);
  image->PasteFromClipboard();
  const std::string stored = fx.Field("Pic")->AsString();
  // A bitmap's file header (14 bytes) and info header (40) make 54. This is an ASSERT because the
  // reads below index into those headers: width at 18, height at 22, bits per pixel at 28,
  // compression at 30.
  ASSERT_GE(stored.size(), 54u);
  EXPECT_EQ(stored.substr(0, 2), "BM");
  EXPECT_EQ(U32(stored, 18), 7u);
  EXPECT_EQ(U32(stored, 22), 5u);
  EXPECT_EQ(static_cast<uint8_t>(stored[28]), 24);
  EXPECT_EQ(U32(stored, 30), 0u) << "no compression";
  EXPECT_EQ(image->Picture().size(), QSize(7, 5));
  fx.data->Post();
  EXPECT_EQ(fx.data->RowBlob(0, "Pic"), stored);
}

TEST(DataImageClipboard, PasteWithoutAnImageOnTheClipboardChangesNothing) {
  ControlFixture fx;
  auto* image = new DataImage(&fx.form);
  image->Binding().Bind(fx.source, "Pic");
  // Setting text replaces whatever the clipboard held, including an image left by another test.
  QGuiApplication::clipboard()->setText("no picture");
  image->PasteFromClipboard();
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(image->Picture().size(), QSize(4, 3));
}

TEST(DataComboBoxList, StoresTypedTextCutToTheFieldsSizeAndChosenItems) {
  ControlFixture fx;
  auto* combo = new DataComboBox(&fx.form);
  combo->SetItems({"Fish Health", "Feeding Habits", "Breeding Habits"});
  combo->Binding().Bind(fx.source, "Category");
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "Fish Health");

  // Selecting the shown item first makes the typed text replace "Fish Health" instead of joining
  // it.
  combo->lineEdit()->selectAll();
  const QString typed = QString(45, QLatin1Char('k'));
  TypeKeys(combo->lineEdit(), typed);
  LoseFocus(combo);
  // Category is a string field of size 40, so 45 typed characters lose their last five.
  EXPECT_EQ(fx.Field("Category")->AsString(), std::string(40, 'k'));

  combo->setCurrentIndex(0);
  PressKey(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentText(), "Feeding Habits");
  LoseFocus(combo);
  EXPECT_EQ(fx.Field("Category")->AsString(), "Feeding Habits");
  // The typing already put the row into edit state, so the later choice from the list adds no
  // second Edit.
  EXPECT_EQ(fx.EditCalls(), 1);
}
