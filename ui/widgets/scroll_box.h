// ScrollBox: a sunken box whose controls (children of Content()) may extend
// beyond it; scroll bars appear when they do. The content grows with the
// controls placed on it and never shrinks below the visible area. One
// control may fill the rest: it keeps its left and top edge and takes the
// visible width (less its left margin on the right) and the visible height
// below it (less a margin), though never less than a least height.
#pragma once

#include <QScrollArea>

class ScrollBox : public QScrollArea {
 public:
  explicit ScrollBox(QWidget* parent = nullptr);

  // The parent of the box's controls; owned by the box.
  QWidget* Content() const { return content_; }
  // Sizes the content to hold every visible control.
  void FitContent();
  // control (a child of Content(), or null for none) fills the rest of the
  // visible area, at least least_height high.
  void SetFillRest(QWidget* control, int least_height);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Sizes the filling control to the visible area.
  void FillRest();

  QWidget* content_;
  QWidget* fill_ = nullptr;  // a child of content_; null for none
  int fill_least_height_ = 0;
  bool fitting_ = false;
};
