#pragma once

#include <string>
#include <vector>

namespace quillav::cli {

// A term and what it means: a command, an option, a file, an exit code.
struct HelpEntry {
    std::vector<std::string> terms;  // several spellings of one thing, each on its own line
    std::string text;
    // Syntax: literal words with PLACEHOLDERS in capitals (commands, options). Otherwise the
    // term is a name taken as it stands (a file, a variable, a number).
    bool syntax = true;
};

struct HelpSection {
    std::string heading;  // as a terminal shows it ("Befehle"); a manual page capitalises it
    std::vector<std::string> usages;  // syntax lines without the program's name
    std::vector<std::string> paragraphs;
    std::vector<HelpEntry> entries;
    std::vector<HelpSection> subsections;
};

// One program's help: what the terminal shows for --help, and the source of its manual page.
struct HelpDocument {
    std::string program;
    std::string summary;              // one line: what the program does
    std::vector<std::string> usages;  // syntax lines without the program's name
    std::vector<HelpSection> sections;
};

}  // namespace quillav::cli
