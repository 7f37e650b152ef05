/*
 * Shared file helpers for the logon tests: reading and writing raw bytes, reading the shipped
 * template from the path named by QUILLAV_TASK_TEMPLATE, and turning ASCII into UTF-16 LE with a
 * mark.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillav::test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement; an open failure is
    // not reported.
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ShippedTemplate() {
    return ReadBytes(QUILLAV_TASK_TEMPLATE);
}

// ASCII text as UTF-16 LE with a byte-order mark.
inline std::string Utf16LeWithMark(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        // A zero after each byte gives correct UTF-16 LE only for ASCII input.
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace quillav::test
