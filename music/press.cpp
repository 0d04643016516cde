// The run as one function: what main calls, and what a test or another
// program can call.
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

tune_failure write_sn7(common::Outputs& outputs, const sn7_stream& sn7) {
  if (common::Failure f = outputs.open(0)) return output_fault(f);
  const struct {
    const unsigned char* data;
    std::size_t length;
  } pieces[] = {{sn7.loop_word, sizeof sn7.loop_word},
                {sn7.codes.data.get(), sn7.codes_length},
                {&sn7_end_code, 1}};
  for (const auto& piece : pieces) {
    if (common::Failure f = outputs.write(0, piece.data, piece.length)) return output_fault(f);
  }
  return output_fault(outputs.commit());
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
  if (!check_console()) return {tune_fault::console_unwritable, ""};
  if (prepared) return prepared;
  if (tune_failure f = write_sn7(outputs, sn7)) return f;
  lengths.vgm = vgm.length;
  lengths.sn7 = sizeof sn7.loop_word + sn7.codes_length + 1;
  return {};
}
