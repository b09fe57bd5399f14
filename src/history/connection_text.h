#pragma once
// A shared history's connection text and the server's password, kept apart: the text is saved
// in the operator's choice and shown, the password goes to the desktop's keychain and is handed
// to libpq on its own.

#include <string>

namespace chromaflow {

struct ConnectionText {
  std::string text;      // the connection, byte for byte as given but for its password
  std::string password;  // the password it carried, as libpq reads it (unquoted, unescaped); empty for none
};

// Takes the password out of a connection text:
//   "postgresql://peintre:PASSWORD@atelier/base"  -> "postgresql://peintre@atelier/base"
//   "postgresql://peintre@atelier/base?password=PASSWORD&sslmode=require"
//                                                 -> "postgresql://peintre@atelier/base?sslmode=require"
//   "host=atelier password='PASS WORD' dbname=base" -> "host=atelier dbname=base"
// Every password the text carries goes, whether libpq can read the rest or not; the password
// given back is the one libpq would use (the last one given).
ConnectionText splitPassword(const std::string& connection);

// `message` (which may quote `text`) with the passwords of `text` shown as "***": those of a
// connection text (withoutPasswords), and the "user:PASSWORD@" of one mistyped into something
// else ("postgres:/peintre:PASSWORD@atelier/base"), so that a refusal quotes it safely too.
std::string shownWithoutPasswords(std::string message, const std::string& text);

}  // namespace chromaflow
