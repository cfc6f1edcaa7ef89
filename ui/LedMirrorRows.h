#pragma once

#include <functional>
#include <string>

#include "server/MirrorRows.h"
#include "ui/LedLabel.h"

namespace kelvo {

// The two rows of the main window that mirror the customer display: LED characters, 19 cells a
// row, lit in lime on the dark olive of unlit segments and black, at their places on the picture
// of a display. They show the texts exactly as received, unconverted. The window that shows them
// paints them and hears of every change through OnRowChanged.
class LedMirrorRows : public MirrorRows {
 public:
  LedMirrorRows();
  LedMirrorRows(const LedMirrorRows&) = delete;
  LedMirrorRows& operator=(const LedMirrorRows&) = delete;

  void ShowRows(const TwoRows& rows) override {
    row1_.SetCaption(MirrorCaption(rows.layout, rows.row1));
    row2_.SetCaption(MirrorCaption(rows.layout, rows.row2));
  }

  const LedLabel& Row1() const { return row1_; }
  const LedLabel& Row2() const { return row2_; }

  // Runs after a row must be painted again, with that row.
  std::function<void(const LedLabel& row)> OnRowChanged;

 private:
  void SetUp(LedLabel& row);

  LedLabel row1_{39, 41};
  LedLabel row2_{39, 73};
};

}  // namespace kelvo
