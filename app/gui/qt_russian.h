// Qt's own words (file dialog, standard buttons, edit menus) in Russian,
// from the translations the system ships with Qt.
#pragma once

class QCoreApplication;

namespace tavlin {

// Installs Qt's Russian translation into `app`; false when the system has
// none (the words then stay as Qt has them).
bool LoadQtRussian(QCoreApplication& app);

}  // namespace tavlin
