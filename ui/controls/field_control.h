// FieldControl<Widget>: a Qt widget with a field binding: what every
// data-aware control shares. The binding writes on focus loss; the derived
// control gives the binding its parts (load, store, read-only) and reports
// the user's changes to it.
//
// Ownership: the binding is a member; the parts the derived control hands
// over may use the derived object (they run only after construction).
#pragma once

#include <QFocusEvent>

#include <utility>

#include "ui/controls/data_control.h"
#include "ui/controls/field_binding.h"

template <class Widget>
class FieldControl : public Widget, public DataControl {
 public:
  FieldBinding& Binding() override { return binding_; }

 protected:
  template <class... Args>
  explicit FieldControl(FieldBinding::Parts parts, Args&&... args)
      : Widget(std::forward<Args>(args)...), binding_(*this, std::move(parts)) {}

  void focusOutEvent(QFocusEvent* event) override {
    Widget::focusOutEvent(event);
    binding_.FocusLost(event->reason());
  }

  FieldBinding binding_;
};
