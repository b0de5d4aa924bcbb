/*
 * Registers tahoma.ttf and tahomabd.ttf from the folder only when no Tahoma family exists, then
 * queries the font database again for the answer.
 */
#include "app/gui/window_fonts.h"

#include <QFontDatabase>

namespace tavlin {

bool EnsureTahoma(const QString& folder) {
  if (QFontDatabase::hasFamily("Tahoma")) return true;
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"})
    QFontDatabase::addApplicationFont(folder + "/" + file);
  return QFontDatabase::hasFamily("Tahoma");
}

}  // namespace tavlin
