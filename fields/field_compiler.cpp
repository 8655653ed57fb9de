// Build tool: turns one readable description text into its .DAT file of
// 45-byte entries. Usage: field_compiler TEXT OUTPUT RECORD-SIZE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "field_text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: field_compiler TEXT OUTPUT RECORD-SIZE\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  const unsigned long recordSize = std::strtoul(argv[3], nullptr, 10);

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const FieldTextResult parsed = ParseFieldText(text.str(), input, uint32_t(recordSize));
  if (!parsed.error.empty()) {
    std::cerr << parsed.error << "\n";
    return 1;
  }

  // Written aside and renamed, so a failed build never leaves half a file
  // that a later build would take as up to date.
  const std::string temporary = output + ".part";
  const std::string bytes = EncodeFieldFile(parsed.fields);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::cerr << output << ": cannot be written\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be written\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
