#pragma once
// The main window as the README shows it: the settings of a first start, after a Check All
// over locations of known dates and sizes, one of them out of reach. Rendered the same on
// every run, so the picture kept in the tree can be checked to be current.

#include <QImage>

namespace tavrel::testing {

// Where the picture is kept in the source tree.
inline constexpr const char* kReadmePicture = "docs/images/main-window.png";

// A null image when the window never became active.
QImage renderReadmeWindow();

}  // namespace tavrel::testing
