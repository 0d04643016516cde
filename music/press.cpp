// The run as one function: what main calls, and what a test or another
// program can call.
#include <vector>

#include "outputs.hpp"
#include "input_file.hpp"
#include "tunepress.hpp"

namespace {

// The output's faults as tunepress says them: a file that cannot be made
// is "Cannot open", one that cannot be written whole "Cannot write".
tune_failure output_fault(const common::Failure& f) {
  switch (f.step) {
    case common::Step::none:
      return {};
    case common::Step::sameAsInput:
      return {tune_fault::same_file, f.path};
    case common::Step::write:
    case common::Step::replace:
      return {tune_fault::cannot_write, f.path};
    default:
      return {tune_fault::cannot_open, f.path};
  }
}

struct piece {
  const unsigned char* data;
  std::size_t length;
};

tune_failure write_pieces(common::Outputs& outputs, const std::vector<piece>& pieces) {
  if (common::Failure f = outputs.open(0)) return output_fault(f);
  for (const piece& p : pieces) {
    if (common::Failure f = outputs.write(0, p.data, p.length)) return output_fault(f);
  }
  return output_fault(outputs.commit());
}

// The stream to write: the plain one in its three pieces, or the
// compressed one.
std::vector<piece> pieces_of(const sn7_stream& sn7, const std::vector<unsigned char>& compressed,
                             bool is_compressed) {
  if (is_compressed) return {{compressed.data(), compressed.size()}};
  return {{sn7.loop_word, sizeof sn7.loop_word},
          {sn7.codes.data.get(), sn7.codes_length},
          {&sn7_end_code, 1}};
}

}  // namespace

// The output is checked as soon as the input is open, but only its being
// the input itself is told at once: the input's own faults come first, the
// output's once the stream is made.
tune_failure press_tune(const char* vgm_path, const char* sn7_path, const press_options& options,
                        press_lengths& lengths) {
  common::Input input;
  if (common::openInput(vgm_path, input)) return {tune_fault::cannot_open, vgm_path};
  common::Outputs outputs("tunepress");
  outputs.add(sn7_path);
  const tune_failure prepared = output_fault(outputs.prepare({{vgm_path, input.id()}}));
  if (prepared.fault == tune_fault::same_file) return prepared;
  vgm_data vgm;
  if (tune_failure f = read_vgm(vgm_path, input.fd(), vgm)) return f;
  input.close();
  sn7_stream sn7;
  if (tune_failure f = convert_vgm(vgm_path, vgm, options, sn7)) return f;
  const bool compressed = wants_sn7z(sn7_path);
  std::vector<unsigned char> sn7z;
  if (compressed) {
    if (tune_failure f = compress_sn7(vgm_path, sn7, sn7z)) return f;
  }
  if (!check_console()) return {tune_fault::console_unwritable, ""};
  if (prepared) return prepared;
  const std::vector<piece> pieces = pieces_of(sn7, sn7z, compressed);
  if (tune_failure f = write_pieces(outputs, pieces)) return f;
  lengths.vgm = vgm.length;
  lengths.sn7 = 0;
  for (const piece& p : pieces) lengths.sn7 += p.length;
  return {};
}
