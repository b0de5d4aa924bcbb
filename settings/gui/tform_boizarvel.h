// The unit settings dialog: identification and clock of the running unit.
#pragma once

#include <QDialog>
#include <string>

#include "link/clock.h"

class TForm_BOIZarvel : public QDialog {
  Q_OBJECT

 public:
  // `port_spec`: "" finds the unit's port, "sim" the emulated unit, else a
  // device path. `clock` serves every pause and time-out of the link.
  TForm_BOIZarvel(const std::string& port_spec, tavlin::Clock& clock,
                  QWidget* parent = nullptr);
  ~TForm_BOIZarvel() override;
};
