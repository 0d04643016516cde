// One run of smsview: the inputs read, the ROM built, and what the command
// line asks for done with it. Every output is written only once all of
// them are ready, so a failed run writes nothing.
#pragma once

#include "fault.hpp"
#include "options.hpp"

namespace smsview {

Fault view(const Options& options);

}  // namespace smsview
