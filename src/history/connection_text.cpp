#include "history/connection_text.h"

#include <libpq-fe.h>

#include "history/postgres_job_store.h"

#include <cstring>
#include <optional>
#include <vector>

namespace chromaflow {
namespace {

// libpq's own blanks between "key=value" words.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The password libpq reads from the whole text; nothing when it cannot read the text.
std::optional<std::string> libpqPassword(const std::string& connection) {
  char* error = nullptr;
  PQconninfoOption* words = PQconninfoParse(connection.c_str(), &error);
  PQfreemem(error);
  if (!words) return std::nullopt;
  std::string password;
  for (PQconninfoOption* word = words; word->keyword; ++word)
    if (std::strcmp(word->keyword, "password") == 0 && word->val) password = word->val;
  PQconninfoFree(words);
  return password;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URI's "%40" as "@"; a "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size()) {
      const int high = hexDigit(text[at + 1]), low = hexDigit(text[at + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    decoded += text[at];
  }
  return decoded;
}

std::size_t uriPrefix(const std::string& connection) {
  for (const char* prefix : {"postgresql://", "postgres://"})
    if (connection.rfind(prefix, 0) == 0) return std::strlen(prefix);
  return 0;
}

// "postgresql://user:password@host/base?key=value&...", read as libpq reads it: the user's part
// runs up to the first "@" before any "/", its password from its first ":".
ConnectionText splitUri(const std::string& connection, std::size_t start) {
  ConnectionText split{connection, {}};
  std::size_t at = start;
  while (at < split.text.size() && split.text[at] != '@' && split.text[at] != '/') ++at;
  std::size_t hostStart = start;
  if (at < split.text.size() && split.text[at] == '@') {
    const std::size_t colon = split.text.find(':', start);
    if (colon < at) {
      split.password = percentDecoded(split.text.substr(colon + 1, at - colon - 1));
      split.text.erase(colon, at - colon);
      at = colon;
    }
    hostStart = at + 1;
  }
  // The words after "?": every "password=" one goes, the others stay as they were written.
  const std::size_t query = split.text.find('?', hostStart);
  if (query == std::string::npos) return split;
  std::vector<std::string> kept;
  bool removed = false;
  for (std::size_t word = query + 1;;) {
    std::size_t end = split.text.find('&', word);
    if (end == std::string::npos) end = split.text.size();
    const std::string raw = split.text.substr(word, end - word);
    const std::size_t equals = raw.find('=');
    if (equals != std::string::npos && percentDecoded(raw.substr(0, equals)) == "password") {
      split.password = percentDecoded(raw.substr(equals + 1));
      removed = true;
    } else {
      kept.push_back(raw);
    }
    if (end == split.text.size()) break;
    word = end + 1;
  }
  if (!removed) return split;
  split.text.erase(query);
  for (std::size_t i = 0; i < kept.size(); ++i) split.text += (i ? "&" : "?") + kept[i];
  return split;
}

// libpq's "key = value" words, a value quoted ('...') or not, "\" escaping the next character.
ConnectionText splitWords(const std::string& connection) {
  ConnectionText split;
  struct Word {
    std::size_t start, end;
    bool password;
  };
  std::vector<Word> words;
  const std::size_t size = connection.size();
  std::size_t at = 0;
  for (;;) {
    while (at < size && blank(connection[at])) ++at;
    if (at >= size) break;
    const std::size_t start = at;
    while (at < size && connection[at] != '=' && !blank(connection[at])) ++at;
    const std::string key = connection.substr(start, at - start);
    while (at < size && blank(connection[at])) ++at;
    if (at >= size || connection[at] != '=') break;  // not libpq's words from here on: left as they are
    ++at;
    while (at < size && blank(connection[at])) ++at;
    std::string value;
    if (at < size && connection[at] == '\'') {
      // A quote never closed runs to the end of the text.
      for (++at; at < size && connection[at] != '\''; ++at) {
        if (connection[at] == '\\' && at + 1 < size) ++at;
        value += connection[at];
      }
      if (at < size) ++at;
    } else {
      for (; at < size && !blank(connection[at]); ++at) {
        if (connection[at] == '\\' && at + 1 < size) ++at;
        value += connection[at];
      }
    }
    words.push_back({start, at, key == "password"});
    if (key == "password") split.password = value;
  }
  // A password word goes with the blanks up to the next word; the last one with the blanks
  // before it, so that nothing is left hanging either side.
  std::vector<bool> gone(size, false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].password) continue;
    std::size_t from = words[i].start, to = words[i].end;
    if (i + 1 < words.size()) {
      to = words[i + 1].start;
    } else {
      std::size_t kept = i;
      while (kept > 0 && words[kept - 1].password) --kept;
      if (kept > 0) from = words[kept - 1].end;
    }
    for (std::size_t byte = from; byte < to; ++byte) gone[byte] = true;
  }
  for (std::size_t byte = 0; byte < size; ++byte)
    if (!gone[byte]) split.text += connection[byte];
  return split;
}

}  // namespace

ConnectionText splitPassword(const std::string& connection) {
  const std::size_t prefix = uriPrefix(connection);
  ConnectionText split = prefix ? splitUri(connection, prefix) : splitWords(connection);
  // libpq's reading of the password, when it can read the text, is the one it would use.
  if (!split.password.empty() || split.text != connection)
    if (const auto password = libpqPassword(connection)) split.password = *password;
  return split;
}

std::string shownWithoutPasswords(std::string message, const std::string& text) {
  message = withoutPasswords(std::move(message), text);
  const std::size_t at = text.find('@');
  const std::size_t colon = at == std::string::npos ? std::string::npos : text.rfind(':', at);
  if (colon == std::string::npos || colon + 1 == at) return message;
  const std::string userPart = text.substr(colon, at - colon + 1);  // ":PASSWORD@"
  for (std::size_t found = message.find(userPart); found != std::string::npos;
       found = message.find(userPart, found + 5))
    message.replace(found, userPart.size(), ":***@");
  return message;
}

}  // namespace chromaflow
