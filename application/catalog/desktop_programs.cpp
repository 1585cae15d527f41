/*
 * Finds the desktop programs that can open a type of file and builds the command lines to start
 * them with. desktopMimeTypeOf gives the type of a file, and desktopProgramsFor takes it, asks
 * xdg-mime for the default program and walks the data folders for other entries that list the
 * type. Each entry goes through parseDesktopEntry, which undoes the string escapes but leaves the
 * Exec value in one piece. desktopCommandLines later splits that value and puts the files in, so
 * the two steps must run in this order and once each.
 */
#include "application/catalog/desktop_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's text and must not outlive it. A trailing carriage return
// goes too, so lines ending in CR LF parse like others.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The escapes of a string value: \s \n \t \r and \\.
std::string unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (const char c = value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, so \" and \$ reach splitExec intact. Four
      // backslashes in a quoted Exec argument become two here and one in splitExec.
      default: out += '\\', out += c;
    }
  }
  return out;
}

// The arguments of an Exec key: blank-separated; a double-quoted argument
// holds blanks, and inside it \" \` \$ and \\ stand for the character.
std::optional<std::vector<std::string>> splitExec(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  // `started` tells an empty quoted argument from no argument: "" yields one empty string, while a
  // run of blanks yields nothing. Quotes may also sit inside a word: a"b c"d is the single
  // argument ab cd.
  bool quoted = false, started = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
        current += exec[++i];
      else if (c == '"')
        quoted = false;
      else
        current += c;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (started) args.push_back(std::move(current));
      current.clear();
      started = false;
    } else if (c == '"') {
      quoted = started = true;
    } else {
      current += c;
      started = true;
    }
  }
  // An unclosed quote makes the whole value unusable, and desktopCommandLines then returns no
  // lines.
  if (quoted) return std::nullopt;
  if (started) args.push_back(std::move(current));
  return args;
}

// An argument with its field codes replaced: %f and %u by `file`, %% by a
// percent sign, the others dropped.
std::string substituted(const std::string& arg, const std::string& file) {
  std::string out;
  for (size_t i = 0; i < arg.size(); ++i) {
    // A percent sign at the very end has no code after it and stays. With the file /a/b, --in=%f
    // becomes --in=/a/b, and 100%% becomes 100%.
    if (arg[i] != '%' || i + 1 == arg.size()) {
      out += arg[i];
      continue;
    }
    const char code = arg[++i];
    if (code == '%') out += '%';
    else if (code == 'f' || code == 'u') out += file;
  }
  return out;
}

// The standard output of a program started without a shell; nullopt when it
// could not run or did not end well.
std::optional<std::string> outputOf(std::vector<std::string> args) {
  int pipeFds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy made on
  // descriptor 1 stays open there.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, which therefore must not change until the spawn
  // is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to be closed before reading, or read would never report the end of
  // the output.
  close(pipeFds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    // The output is drained before waitpid, since a program that fills the pipe would block and
    // never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  close(pipeFds[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::string firstLine(const std::string& text) {
  return std::string(trimmed(std::string_view(text).substr(0, text.find('\n'))));
}

// The data folders in the order their entries take precedence.
std::vector<fs::path> dataFolders() {
  std::vector<fs::path> folders;
  // A variable that is set but empty counts as unset. Without either variable there is no user
  // folder, and the list starts with the shared ones.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) folders.emplace_back(home);
  else if (const char* user = std::getenv("HOME"); user && *user) folders.push_back(fs::path(user) / ".local/share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const size_t colon = list.find(':');
    // Empty parts are passed over: /a::/b gives /a and /b.
    if (const std::string_view one = list.substr(0, colon); !one.empty()) folders.emplace_back(std::string(one));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return folders;
}

}  // namespace

bool parseDesktopEntry(std::string_view text, DesktopEntry* out) {
  *out = DesktopEntry{};
  bool inGroup = false, seen = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Other groups can have keys of the same names, such as an Exec of their own, so keys count
      // only while this group is open.
      inGroup = line == "[Desktop Entry]";
      seen = seen || inGroup;
      continue;
    }
    // Only the first equals sign splits the line: Exec=app --x=1 gives the value app --x=1. A
    // translated key such as Name[de] matches none of the names below and is ignored.
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string value = unescaped(trimmed(line.substr(equals + 1)));
    if (key == "Name") out->name = value;
    else if (key == "Exec") out->exec = value;
    else if (key == "Type") out->application = value == "Application";
    else if (key == "Hidden") out->hidden = value == "true";
    else if (key == "MimeType") {
      std::string_view types = value;
      while (!types.empty()) {
        const size_t semicolon = types.find(';');
        // The list usually ends in a semicolon, and the empty piece after it is skipped.
        if (const std::string_view one = trimmed(types.substr(0, semicolon)); !one.empty())
          out->mimeTypes.emplace_back(one);
        types = semicolon == std::string_view::npos ? std::string_view() : types.substr(semicolon + 1);
      }
    }
  }
  return seen && !out->exec.empty();
}

std::vector<std::vector<std::string>> desktopCommandLines(std::string_view exec, const std::vector<std::string>& files) {
  const std::optional<std::vector<std::string>> args = splitExec(exec);
  if (!args || args->empty()) return {};
  bool list = false, single = false;
  for (const std::string& a : *args) {
    // %F and %U count only as whole arguments, while %f and %u are also found inside a longer one.
    list = list || a == "%F" || a == "%U";
    single = single || a.find("%f") != std::string::npos || a.find("%u") != std::string::npos;
  }
  std::vector<std::vector<std::string>> lines;
  auto lineFor = [&](const std::string& file, bool withAll) {
    std::vector<std::string> line;
    for (const std::string& a : *args) {
      if (a == "%F" || a == "%U") {
        if (withAll) line.insert(line.end(), files.begin(), files.end());
        continue;
      }
      // An argument that consisted only of dropped codes disappears, but one written as "" in the
      // Exec value is kept.
      if (std::string s = substituted(a, file); !s.empty() || a.empty()) line.push_back(std::move(s));
    }
    return line;
  };
  // A list code wins over a single one: all files go into one line, and a %f beside it gets the
  // first file. With no files the program is still started once, without any.
  if (list) {
    lines.push_back(lineFor(files.empty() ? std::string() : files.front(), true));
  } else if (single) {
    // One line per file: three files give three command lines, and no files give none.
    for (const std::string& f : files) lines.push_back(lineFor(f, false));
  } else {
    // No code takes a file, so the files go at the end: viewer with a and b becomes viewer a b.
    std::vector<std::string> line = lineFor(std::string(), false);
    line.insert(line.end(), files.begin(), files.end());
    lines.push_back(std::move(line));
  }
  // A line needs a program name in front; an Exec value of "" would give an empty one.
  std::erase_if(lines, [](const std::vector<std::string>& l) { return l.empty() || l.front().empty(); });
  return lines;
}

std::string desktopMimeTypeOf(const std::string& path) {
  // The path is an argument of its own and passes no shell, so blanks in it need no quoting.
  const std::optional<std::string> out = outputOf({"xdg-mime", "query", "filetype", path});
  return out ? firstLine(*out) : std::string();
}

std::vector<DesktopProgram> desktopProgramsFor(const std::string& mimeType, size_t limit) {
  if (mimeType.empty() || limit == 0) return {};
  std::string fallback;
  if (const std::optional<std::string> out = outputOf({"xdg-mime", "query", "default", mimeType})) fallback = firstLine(*out);
  std::set<std::string> seen;
  std::vector<DesktopProgram> programs;
  std::optional<DesktopProgram> chosen;  // the default's entry, also when it does not list the type
  for (const fs::path& folder : dataFolders()) {
    const fs::path applications = folder / "applications";
    std::error_code ec;
    if (!fs::is_directory(applications, ec)) continue;
    for (fs::recursive_directory_iterator it(applications, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
      if (ec) break;
      if (it->path().extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      std::string id = fs::relative(it->path(), applications, ec).string();
      // The id is the path below the applications folder with dashes for slashes:
      // office/writer.desktop becomes office-writer.desktop, the form in which `fallback` is
      // compared.
      std::replace(id.begin(), id.end(), '/', '-');
      // The id is noted before the entry is parsed, so a hidden or unusable entry in an earlier
      // folder also masks later ones of the same id.
      if (!seen.insert(id).second) continue;  // an earlier folder's entry of that id stands
      std::ifstream in(it->path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      DesktopEntry entry;
      if (!parseDesktopEntry(text, &entry) || !entry.application || entry.hidden) continue;
      DesktopProgram program{id, entry.name.empty() ? id : entry.name, entry.exec};
      if (id == fallback) chosen = program;
      else if (std::find(entry.mimeTypes.begin(), entry.mimeTypes.end(), mimeType) != entry.mimeTypes.end())
        programs.push_back(std::move(program));
    }
  }
  if (chosen) programs.push_back(std::move(*chosen));
  std::stable_sort(programs.begin(), programs.end(), [&](const DesktopProgram& a, const DesktopProgram& b) {
    // The default goes first and so survives even a limit of 1. The others follow by name in byte
    // order, capitals before small letters, and equal names keep the order in which they were
    // found.
    if ((a.id == fallback) != (b.id == fallback)) return a.id == fallback;
    return a.name < b.name;
  });
  if (programs.size() > limit) programs.resize(limit);
  return programs;
}
