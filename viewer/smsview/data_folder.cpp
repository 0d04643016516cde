/*
 * Finds the program's own files and checks them before use: findDataFolder gives the folder that
 * the other two functions then look in.
 */
#include "data_folder.hpp"

#include "program_files.hpp"
#include "input_file.hpp"
#include "rom.hpp"

namespace smsview {

const char codeName[] = "smsview-rom.bin";

namespace {

constexpr std::size_t mostCodeBytes = 0x8000;

}  // namespace

Fault findDataFolder(std::string& folder) {
  const std::string here = common::programFolder();
  folder = common::findDataFolder(here, SMSVIEW_DATA_FROM_BIN, codeName);
  return folder.empty() ? fault(Why::codeMissing, here) : Fault{};
}

Fault readCode(const std::string& folder, std::vector<uint8_t>& code) {
  const std::string path = folder + "/" + codeName;
  // Any failed read counts as damage, a file over 32 KB (0x8000 bytes) included; only a complete
  // one goes on to checkCode.
  if (common::readFile(path, mostCodeBytes, code)) return fault(Why::codeDamaged, path);
  return checkCode(code, path);
}

Fault checkPlugin(const std::string& folder) {
  const std::string path = folder + "/mame/smsshot/init.lua";
  return common::isRegularFile(path) ? Fault{} : fault(Why::pluginMissing, path);
}

}  // namespace smsview
