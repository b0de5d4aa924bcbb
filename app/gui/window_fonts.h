// The windows are designed in Tahoma at fixed pixel sizes. Where the system
// has no Tahoma, its stand-in is wider and cuts the designed texts, so the
// program brings the Tahoma-compatible faces the system's Wine fonts
// package ships (with Cyrillic) as its own fonts.
#pragma once

#include <QString>

namespace tavlin {

// Folder of the Wine fonts package.
inline constexpr const char* kWineFontsDir = "/usr/share/wine/fonts";

// Loads tahoma.ttf and tahomabd.ttf from `folder` when the system has no
// Tahoma. True when a Tahoma family is available afterwards.
bool EnsureTahoma(const QString& folder = QString::fromUtf8(kWineFontsDir));

}  // namespace tavlin
