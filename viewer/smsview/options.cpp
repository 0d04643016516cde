#include "options.hpp"

#include <vector>

namespace smsview {

namespace {

// Decimal digits only, leading zeros allowed; false for anything else or a
// value over `most`.
bool decimal(const std::string& text, long most, long& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > most) return false;
  }
  return true;
}

// A cell's number: decimal digits, any number of them; every number past
// 65535 is outside every map, and is kept as 65536.
bool cellNumber(const std::string& text, long& value) {
  const std::size_t digits = text.find_first_not_of("0123456789");
  if (text.empty() || digits != std::string::npos) return false;
  if (!decimal(text, 65535, value)) value = 65536;
  return true;
}

// "X,Y": two such numbers.
bool cell(const std::string& text, long& x, long& y) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return cellNumber(text.substr(0, comma), x) && cellNumber(text.substr(comma + 1), y);
}

Fault takeBase(const std::string& value, Options& o) {
  long n = 0;
  if (!decimal(value, firstTileNotLoaded - 1, n)) return fault(Why::badBase, "", value);
  o.base = int(n);
  return {};
}

Fault takeWidth(const std::string& value, Options& o) {
  long n = 0;
  if (!decimal(value, widestMap, n) || n == 0) return fault(Why::badWidth, "", value);
  o.width = int(n);
  o.widthText = value;
  return {};
}

Fault takeAt(const std::string& value, Options& o) {
  if (!cell(value, o.atX, o.atY)) return fault(Why::badAt, "", value);
  o.atText = value;
  return {};
}

// "A,B": the two pixel values (0 to 15) that a .1bpp file's 0 and 1 bits
// stand for, as tilemap names them.
Fault takeColors(const std::string& value, Options& o) {
  const std::size_t comma = value.find(',');
  long a = 0, b = 0;
  if (comma == std::string::npos || !decimal(value.substr(0, comma), 15, a) ||
      !decimal(value.substr(comma + 1), 15, b)) {
    return fault(Why::badColors, "", value);
  }
  o.color0 = int(a);
  o.color1 = int(b);
  return {};
}

// An option that takes the next argument; false when `a` is none of them.
bool withValue(const std::string& a) {
  return a == "--base" || a == "--width" || a == "--at" || a == "--screenshot" || a == "--rom" ||
         a == "--1bpp";
}

Fault take(const std::string& a, const std::string& value, Options& o) {
  if (a == "--base") return takeBase(value, o);
  if (a == "--width") return takeWidth(value, o);
  if (a == "--at") return takeAt(value, o);
  if (a == "--1bpp") return takeColors(value, o);
  if (a == "--screenshot") o.screenshot = value;
  if (a == "--rom") o.rom = value;
  return {};
}

}  // namespace

Fault parseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> operands;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (optionsDone || a.empty() || a[0] != '-') {
      operands.push_back(a);
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
      return {};
    } else if (a == "--version") {
      o.version = true;
      return {};
    } else if (a == "--gg") {
      o.gameGear = true;
    } else if (withValue(a)) {
      if (i + 1 >= argc) return fault(Why::needsValue, "", a);
      if (Fault f = take(a, argv[++i], o)) return f;
    } else {
      return fault(Why::unknownOption, "", a);
    }
  }
  if (operands.size() != 3) {
    Fault f = fault(Why::usage);
    f.number = long(operands.size());
    return f;
  }
  o.patterns = operands[0];
  o.palette = operands[1];
  o.names = operands[2];
  return {};
}

}  // namespace smsview
