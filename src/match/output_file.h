// Files the programs write: recordings, JSON, frames. Opened without waiting, so that a pipe or
// a socket that nobody reads is an error at once, never a wait without end; opened without
// emptying, so that a run that fails before it writes leaves an older file as it was; and every
// write checked, so that a full disk is reported, never lost in silence.
#pragma once

#include <cstdio>
#include <string>

namespace skirmish {

// From now on a write to a pipe or socket whose reader has gone fails (EPIPE), to be reported
// like a full disk, instead of ending the program without a word. Every program calls it first.
void writeFailuresNotSignals();
// Opens `path` for writing (created if missing, its contents kept). nullptr with
// "cannot write WHAT PATH: why" in `error` (`what` names the file's kind, "the recording ").
std::FILE* openOutput(const std::string& path, std::string& error, const std::string& what = "");
// How firmly an output must be held. A recording must: on a file system that keeps no locks two
// writers could garble it, so it is not written there. Any other output (the JSON, a frame) is
// held where the file system keeps locks, and written as before where it keeps none.
enum class Hold { required, whereLocksAre };
// Holds what `openOutput` opened as this process's own until it is closed or the process ends
// (the operating system drops the hold then, however the process ended): a file that another
// game or runner writes or reads is refused at once, "cannot write WHAT PATH: another game or
// runner is writing it" (or "... is reading it"). Only regular files are held; a device or a
// pipe takes any number of writers.
bool holdOutput(std::FILE* f, const std::string& path, std::string& error,
                const std::string& what = "", Hold hold = Hold::required);
// Marks a file open for reading as being read until it is closed: no game or runner may write it
// meanwhile. Where the file system keeps no locks, or a writer has it already, it is read as
// before.
void shareInput(std::FILE* f);
// Empties what `openOutput` opened (a device has nothing to empty), ready to be written anew.
bool emptyOutput(std::FILE* f, const std::string& path, std::string& error,
                 const std::string& what = "");
// Flushes and closes; false with "cannot write WHAT PATH: why" when anything written was lost.
bool closeOutput(std::FILE* f, const std::string& path, std::string& error,
                 const std::string& what = "");
// "cannot write WHAT PATH: why" for the error number `err`.
std::string cannotWrite(const std::string& what, const std::string& path, int err);
// The same for standard output, at the end of a program.
bool flushStandardOutput(std::string& error);
// A program's whole answer (its --help, its --version) on standard output: the exit status, 0
// when all of it was written, else 1 after a line on standard error naming `program`.
int printAnswer(const char* program, const std::string& text);

}  // namespace skirmish
