/*
 * Docks child widgets to the sides of their parent. A child's side is stored as a dynamic property
 * on the child, and the parent's Arranger, made at the first docking, is found through a property
 * on the parent. SetAlign writes the side, registers the child and lays out at once. After that
 * the Arranger's event filter repeats the layout when the parent or a docked child is resized,
 * shown or hidden.
 */
#include "ui/widgets/align.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace {

constexpr char kAlignProperty[] = "zelvoAlign";
constexpr char kArrangerProperty[] = "zelvoArranger";

// Lays out the docked children of one parent. Owned by that parent (a child
// QObject), so it dies with it.
// Invariants:
//   1. docked_ holds each docked child once, in docking order; entries may
//      turn null when a child is deleted.
//   2. It filters the events of its parent and of every docked child.
class Arranger : public QObject {
 public:
  explicit Arranger(QWidget* parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
  }

  void Dock(QWidget* child) {
    // A child docked again, even to another side, keeps its first place in the order.
    for (const auto& docked : docked_) {
      if (docked == child) return;
    }
    docked_.emplace_back(child);
    child->installEventFilter(this);
  }

  void Arrange() {
    // setGeometry on a docked child can send a resize event straight back through eventFilter; the
    // flag stops that from starting a nested layout.
    if (arranging_) return;
    arranging_ = true;
    QRect room = parent_->contentsRect();
    for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
      for (const auto& child : docked_) {
        // An undocked child stays in docked_ but has the side None, which no pass asks for.
        if (child == nullptr || child->isHidden() || AlignOf(child) != pass) continue;
        Place(child, pass, room);
      }
    }
    arranging_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        if (watched == parent_ || AlignOf(static_cast<QWidget*>(watched)) != Align::None) {
          Arrange();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void Place(QWidget* child, Align align, QRect& room) {
    switch (align) {
      case Align::Top:
        child->setGeometry(room.left(), room.top(), room.width(), child->height());
        room.setTop(room.top() + child->height());
        break;
      case Align::Bottom:
        // QRect::bottom() is the last row inside, hence the + 1: in rows 0 to 99 a child 20 high
        // starts at 80, and the room then ends at 79.
        child->setGeometry(room.left(), room.bottom() + 1 - child->height(), room.width(),
                           child->height());
        room.setBottom(room.bottom() - child->height());
        break;
      case Align::Left:
        child->setGeometry(room.left(), room.top(), child->width(), room.height());
        room.setLeft(room.left() + child->width());
        break;
      case Align::Right:
        child->setGeometry(room.right() + 1 - child->width(), room.top(), child->width(),
                           room.height());
        room.setRight(room.right() - child->width());
        break;
      case Align::Client:
        child->setGeometry(room);
        break;
      case Align::None:
        break;
    }
  }

  QWidget* parent_;  // owns this object
  std::vector<QPointer<QWidget>> docked_;
  bool arranging_ = false;
};

Arranger* ArrangerOf(QWidget* parent, bool create) {
  auto* arranger = static_cast<Arranger*>(parent->property(kArrangerProperty).value<QObject*>());
  if (arranger == nullptr && create) {
    arranger = new Arranger(parent);
    parent->setProperty(kArrangerProperty, QVariant::fromValue<QObject*>(arranger));
  }
  return arranger;
}

}  // namespace

void SetAlign(QWidget* child, Align align) {
  // Written before the layout below, which reads it through AlignOf.
  child->setProperty(kAlignProperty, static_cast<int>(align));
  QWidget* parent = child->parentWidget();
  // Undocking creates no arranger: without one there is nothing to lay out.
  Arranger* arranger = ArrangerOf(parent, align != Align::None);
  if (arranger == nullptr) return;
  if (align != Align::None) arranger->Dock(child);
  arranger->Arrange();
}

Align AlignOf(const QWidget* child) {
  const QVariant value = child->property(kAlignProperty);
  return value.isValid() ? static_cast<Align>(value.toInt()) : Align::None;
}

void Realign(QWidget* parent) {
  if (Arranger* arranger = ArrangerOf(parent, false)) arranger->Arrange();
}
