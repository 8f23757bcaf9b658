// Docking of controls in their parent, as the forms lay them out: a control
// docked to a side keeps its thickness and spans the room left on that side;
// a Client control fills what the docked ones leave. The parent's client area
// is its contentsRect(). Docking follows the parent's resizing and the
// showing, hiding and resizing of docked controls.
//
// Order: all Top controls from the top down, then Bottom from the bottom up,
// then Left, Right and Client, each in the order they were docked. Hidden
// controls take no room.
#pragma once

class QWidget;

enum class Align { None, Top, Bottom, Left, Right, Client };

// Docks child in its parent (Align::None undocks it, leaving it where it is).
// Requires: child has a parent.
void SetAlign(QWidget* child, Align align);

Align AlignOf(const QWidget* child);

// Lays the docked children of parent out again now.
void Realign(QWidget* parent);
