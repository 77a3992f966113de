#pragma once
// The faces the window layout was measured with, mapped onto installed faces of the same
// kind and metrics: Liberation Sans is metric-compatible with Arial, and close to the
// classic sans serif dialog face at these sizes.

#include <QFont>

namespace tavrel {

QFont sansSerifFont(int pixelSize, bool bold = false);  // "MS Sans Serif"
QFont arialFont(int pixelSize, bool bold = false);      // "Arial"

}  // namespace tavrel
