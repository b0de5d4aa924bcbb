// Writes the five example firmware files into the folder given as the only
// argument (the current folder when none is given).
#include <iostream>
#include <string>

#include "firmware/example_images.h"
#include "firmware/utf8_path.h"

int main(int raw_argc, char** raw_argv) {
  tavlin::Utf8Arguments args(raw_argc, raw_argv);
  const int argc = args.argc();
  char** argv = args.argv();
  if (argc > 2) {
    std::cerr << "Использование: tavlin-make-examples [ПАПКА]\n";
    return 2;
  }
  const std::string folder = argc == 2 ? argv[1] : ".";
  std::string error;
  if (!tavlin::WriteExampleFiles(folder, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const tavlin::ExampleFile& ex : tavlin::ExampleFiles()) {
    std::cout << folder << "/" << ex.file_name << "\n";
  }
  return 0;
}
