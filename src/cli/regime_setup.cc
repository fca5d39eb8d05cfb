#include "cli/regime_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "files/fileio.h"
#include "sources/line_source.h"

namespace zeeman {

namespace {

// The whole of a file, or the Error of its open or read.
Error ReadWhole(const std::string& name, std::string& out) {
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError(errno, "open", name);
  char buf[65536];
  for (;;) {
    const ssize_t n = ReadRetrying(fd, buf, sizeof buf);
    if (n < 0) {
      const int e = errno;
      close(fd);
      return SystemError(e, "read", name);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return {};
}

// "SPECIES=FILE": the species before the first '=' where it reads as one
// ("O 1"), else all of it is the file.
void SplitLevels(const std::string& arg, std::string& species, std::string& file) {
  const std::size_t eq = arg.find('=');
  const bool named = eq != std::string::npos && eq > 0 && eq <= 6 && arg[0] >= 'A' && arg[0] <= 'Z';
  species = named ? arg.substr(0, eq) : std::string();
  file = named ? arg.substr(eq + 1) : arg;
}

// The levels with energies of the list's lines, from a first pass.
void GatherList(const CommandLine& cmd, RegimeOptions& options) {
  if (cmd.file == "-" || !cmd.lines.empty()) return;
  ListOptions plain = ListOptionsOf(cmd);
  plain.regime.reset();
  plain.field_G.reset();
  FileSource in;
  if (!in.Open(cmd.file.c_str(), cmd.format, plain).ok() || !IsRegularFile(in.fd())) return;
  if (in.format() == ListFormat::kFixed) return;
  Line line;
  while (in.Next(line)) AddListLevels(line, options);
}

}  // namespace

Error PrepareRegime(CommandLine& cmd) {
  if (!cmd.regime) return {};
  auto options = std::make_shared<RegimeOptions>();
  options->mode = *cmd.regime;
  if (!cmd.levels.empty()) {
    std::string file, text;
    SplitLevels(cmd.levels, options->levels_species, file);
    if (Error e = ReadWhole(file, text); !e.ok()) return e;
    if (Error e = AddLevelsText(text, *options); !e.ok()) {
      e.file = file;
      return e;
    }
  }
  for (std::size_t i = 0; i < cmd.energies.size(); ++i) {
    if (Error e = AddEnergiesText(cmd.energies[i], *options); !e.ok()) {
      return ParseError("--energies '" + cmd.energies[i] + "': " + e.reason);
    }
  }
  GatherList(cmd, *options);
  cmd.regime_options = std::move(options);
  return {};
}

}  // namespace zeeman
