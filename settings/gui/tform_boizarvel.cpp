#include "settings/gui/tform_boizarvel.h"

TForm_BOIZarvel::TForm_BOIZarvel(const std::string&, tavlin::Clock&,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName("Form_BOIZarvel");
}

TForm_BOIZarvel::~TForm_BOIZarvel() = default;
