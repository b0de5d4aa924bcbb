// Pictures of the main window, drawn by the program itself.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tavlin::pictures {

// Image1: 80 x 116 header decoration (a crane on black).
QPixmap HeaderPicture();
// SpeedButton_Upload / SpeedButton_Read glyphs, with a lit "down" state.
QIcon UploadGlyph();
QIcon ReadGlyph();
// BitBtn_vsIcon / vsList / vsReport glyphs.
QIcon IconViewGlyph();
QIcon ListViewGlyph();
QIcon ReportViewGlyph();
// ImageList_DirSmall / ImageList_DirLarge in one: picture 0 parent folder,
// 1 folder, 2 firmware file; each icon carries a 16 and a 32 px pixmap.
QIcon ListPicture(int picture);
// ImageList_Drivers: 0 fixed disk, 1 CD-ROM, 2 removable, 3 network,
// 4 folder; a null icon for anything else.
QIcon DrivePicture(int picture);

}  // namespace tavlin::pictures
