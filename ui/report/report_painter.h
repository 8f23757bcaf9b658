// Painting a page of the page model.
#pragma once

#include "ui/report/page_model.h"

class QPainter;

// Paints page with painter, whose units are design pixels (96 per inch) from
// the top-left corner of the printable area. Each picture is decoded here,
// at the size it is drawn on the painter's device (at most 300 dots per
// inch), and dropped once drawn. A text cut off at its box is drawn without
// the characters that lie wholly beyond it.
void PaintReportPage(const ReportPage& page, QPainter& painter);
