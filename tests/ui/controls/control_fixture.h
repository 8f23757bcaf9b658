// The shared builder of the data-aware control tests: an open in-memory
// dataset of two rows behind a data source, a shown form for the controls,
// the scripted interaction and the message guard, and the user's gestures.
//
// Row 1: Name "Anna", Category "Fish Health", When 2/29/2024, Qty 10, Done
// True, Details "first\r\nsecond", Pic a 4 x 3 bitmap. Row 2: "Bert",
// "Research", 3/1/2024, 20, False, "", no picture.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <string>

#include "support/qt/gestures.h"
#include "ui/support/guarded_screen.h"
#include "ui/support/memory_data.h"
#include "ui/support/pictures.h"

namespace control_test {

using testing_support::LoseFocus;
using testing_support::PressKey;
using testing_support::TypeKeys;

// The fixture's picture size in colour.
inline QImage SmallPicture(QColor colour) { return testing_support::FilledImage(4, 3, colour); }

struct ControlFixture : testing_support::GuardedScreen, testing_support::MemoryData<> {
  ControlFixture()
      : MemoryData({{"Name", ftString, 10},
                    {"Category", ftString, 40},
                    {"When", ftDate},
                    {"Qty", ftInteger},
                    {"Done", ftBoolean},
                    {"Details", ftMemo},
                    {"Pic", ftGraphic}}) {
    data->AddRow({Variant("Anna"), Variant("Fish Health"), Variant(738945), Variant(10), Variant(1),
                  Variant("first\r\nsecond"), Variant(EncodeBmp24(SmallPicture(Qt::red)).toStdString())});
    data->AddRow({Variant("Bert"), Variant("Research"), Variant(738946), Variant(20), Variant(0), Variant(""),
                  Variant::Null()});
    data->Open();
    form.resize(400, 300);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
  }

  TField* Field(const std::string& name) { return data->FieldByName(name); }
  int EditCalls() const {
    int n = 0;
    for (const std::string& entry : data->Log) n += entry == "InternalEdit" ? 1 : 0;
    return n;
  }

  QWidget form;  // the last to be built: its controls leave the source first
};

}  // namespace control_test
