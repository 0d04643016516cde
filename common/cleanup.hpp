// What a run leaves behind if a signal ends it part way: temporary files
// beside the outputs, temporary folders, and helper programs (emulators)
// with their process groups. While any is registered, SIGINT, SIGTERM and
// SIGHUP remove them and then end the run as the signal would, except a
// signal that was ignored when the program started (nohup, a background
// job): that one stays ignored.
//
// The handler may only call async-signal-safe functions, so the registry is
// kept in fixed memory and holds folder descriptors and short names.
#pragma once

#include <sys/types.h>
#include <signal.h>

#include <string>

namespace common {

// SIGPIPE ignored, so that writing to a pipe whose reader has gone is a
// failed write (EPIPE) that the program reports, never a silent end. Called
// first thing in every program's main.
void ignoreBrokenPipe();

// While one of these lives, SIGINT, SIGTERM, SIGHUP and SIGPIPE wait: a
// batch of renames runs whole, and a signal takes effect after it.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A temporary file `name` (at most 255 bytes) in the folder open on
// `folder`. Returns a slot, or -1 when the registry is full. Call with
// SignalsHeld in force around making the file, so no signal comes between.
int registerTemporary(int folder, const std::string& name);
void forgetTemporary(int slot);

// A temporary folder, removed with everything in it.
int registerFolder(const std::string& path);
void forgetFolder(int slot);

// A helper's process group, killed (SIGKILL) when a signal ends the run.
int registerProcessGroup(pid_t group);
void forgetProcessGroup(int slot);

// Whether `signal` was ignored when the program started; helpers get it
// ignored too, and the rest back at their defaults.
bool ignoredAtStart(int signal);

// Removes a folder and what it holds (a few levels deep), with system calls
// only: safe inside a signal handler too.
void removeTree(const char* path);

}  // namespace common
