/*
 * Starts a program with its standard streams redirected, then feeds its input and collects its
 * outputs in a single poll loop until both outputs have ended, and only then reaps it. The input
 * comes either through a pipe or from a temporary file that the program reads by itself.
 * Descriptors are set to -1 once closed, and the loop relies on that to know which streams are
 * still in use.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace jkspecies::testing_support {

namespace {

// Both ends are close-on-exec, so the program keeps only the copies that dup2 makes. If it
// inherited the write end of its own input, it would never see that input end.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd = fds[0];
    writeEnd = fds[1];
  }
};

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// `input` in a file of its own, already removed from its directory, read from
// its start.
int fileHolding(const std::string& input) {
  char path[] = "/tmp/jkspecies-input-XXXXXX";
  const int fd = mkostemp(path, O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot make an input file");
  // The open descriptor keeps the file alive without a name; its space is freed when the last
  // descriptor closes.
  unlink(path);
  // write() may take only part of the bytes, so each round goes on from what has been written.
  for (std::size_t written = 0; written < input.size();) {
    const ssize_t count = write(fd, input.data() + written, input.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      close(fd);
      throw std::runtime_error("cannot write the input file");
    }
    written += static_cast<std::size_t>(count);
  }
  // The program's descriptor is a duplicate and shares this offset: left at the end, it would read
  // as empty input.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    throw std::runtime_error("cannot rewind the input file");
  }
  return fd;
}

// Runs `binary` with standard input from `inputFile` when it is open, or else
// from a pipe fed with `input`.
ProgramRun runWith(const std::string& binary, int inputFile, const std::string& input,
                   const std::vector<std::string>& arguments, ErrorStream errorStream) {
  Pipe in, out, err;
  if (inputFile >= 0) {
    closeFd(in.writeEnd);
    closeFd(in.readEnd);
    // The file takes the place of the pipe's read end and is closed with it after the spawn, so
    // the caller gives up `inputFile`.
    in.readEnd = inputFile;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.readEnd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDOUT_FILENO);
  switch (errorStream) {
    case ErrorStream::kOwnPipe:
      posix_spawn_file_actions_adddup2(&actions, err.writeEnd, STDERR_FILENO);
      break;
    case ErrorStream::kWithOutput:
      posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDERR_FILENO);
      break;
    case ErrorStream::kFull:
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case ErrorStream::kClosed:
      posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
      break;
  }
  // Without a pipe of its own for errors, the loop has only standard output to wait for, and
  // run.errors stays empty.
  if (errorStream != ErrorStream::kOwnPipe) closeFd(err.readEnd);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in.readEnd);
  // A pipe ends only when every write end is closed. If this process kept its copies, the reads
  // below would never return 0 and the loop would not finish.
  closeFd(out.writeEnd);
  closeFd(err.writeEnd);
  if (spawned != 0) throw std::runtime_error("cannot start " + binary);

  // Feed the input while draining both outputs, so that neither side blocks.
  signal(SIGPIPE, SIG_IGN);
  ProgramRun run;
  std::size_t written = 0;
  if (input.empty()) closeFd(in.writeEnd);
  // A blocking write of more than the pipe holds would wait for the program
  // to read, while the program may be waiting for its output to be read.
  if (in.writeEnd >= 0) fcntl(in.writeEnd, F_SETFL, fcntl(in.writeEnd, F_GETFL) | O_NONBLOCK);
  std::array<char, 65536> buffer;
  while (out.readEnd >= 0 || err.readEnd >= 0) {
    // poll() skips entries whose descriptor is negative and sets their revents to 0, so closed
    // streams can stay in the array.
    std::array<pollfd, 3> fds{};
    fds[0] = {out.readEnd, POLLIN, 0};
    fds[1] = {err.readEnd, POLLIN, 0};
    fds[2] = {in.writeEnd, POLLOUT, 0};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (fds[2].revents != 0) {
      const ssize_t count = write(in.writeEnd, input.data() + written, input.size() - written);
      if (count > 0) written += static_cast<std::size_t>(count);
      const bool full = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      // A full pipe is tried again in a later round. When all is written, the close tells the
      // program that its input has ended; a program that stopped reading gives EPIPE, and the rest
      // of the input is dropped.
      if ((count < 0 && !full) || written == input.size()) closeFd(in.writeEnd);
    }
    for (int stream = 0; stream < 2; ++stream) {
      // A hang-up counts too, not only POLLIN: read() then delivers what is left in the pipe, and
      // at last 0, which closes the stream.
      if (fds[static_cast<std::size_t>(stream)].revents == 0) continue;
      int& fd = stream == 0 ? out.readEnd : err.readEnd;
      std::string& sink = stream == 0 ? run.output : run.errors;
      const ssize_t count = read(fd, buffer.data(), buffer.size());
      if (count > 0) {
        sink.append(buffer.data(), static_cast<std::size_t>(count));
      } else {
        closeFd(fd);
      }
    }
  }
  // Still open when the program ended its outputs before taking all of its input.
  closeFd(in.writeEnd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by SIGSEGV, signal 11, gives 139, as a shell reports it.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

ProgramRun runProgram(const std::string& binary, const std::string& input,
                      const std::vector<std::string>& arguments, ErrorStream errorStream) {
  return runWith(binary, -1, input, arguments, errorStream);
}

ProgramRun runProgramOnFile(const std::string& binary, const std::string& input,
                            const std::vector<std::string>& arguments) {
  // The empty text closes nothing more: the file already stands in for the pipe, so the loop only
  // drains outputs.
  return runWith(binary, fileHolding(input), "", arguments, ErrorStream::kOwnPipe);
}

}  // namespace jkspecies::testing_support
