// The glyphs of the settings dialog's four buttons, drawn by the program in
// the manner of the main window's pictures (no image files to ship).
#pragma once

#include <QIcon>

namespace tavlin::boizarvel_pictures {

// Connect: a plug apart (button up) and a plug in its socket (button down).
QIcon ConnectGlyph();
// Write into the unit: an arrow into a chip.
QIcon SaveGlyph();
// Read from the unit: an arrow out of a chip.
QIcon LoadGlyph();
// Set the unit's clock: a clock face.
QIcon SetTimeGlyph();

}  // namespace tavlin::boizarvel_pictures
