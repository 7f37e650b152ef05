#pragma once

#include <string>

namespace quillav {

class ZipError;

// The German text of a libzip failure for the report, with libzip's code (and the system's
// errno where there is one) in brackets for support: "Falsches Kennwort (libzip-Fehler 27)".
std::string ZipErrorText(const ZipError& error);

}  // namespace quillav
