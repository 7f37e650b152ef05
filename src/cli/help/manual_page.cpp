/*
 * Turns a HelpDocument into man(7) source. RenderManualPage writes the title and name lines, then
 * RenderSection emits top-level sections as .SH and nested ones as .SS. All text passes through
 * Roff for escaping, and syntax lines and syntax terms go through RoffSyntax. RoffSyntax splits
 * them into runs of punctuation and words, setting placeholders italic and other words bold.
 * NextCodePoint lets IsPlaceholder and Heading treat each umlaut as one character.
 */
#include "cli/help/manual_page.h"

namespace quillav::cli {
namespace {

// Decodes one UTF-8 sequence at `i` and moves past it; a stray byte stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    // The lead byte gives the number of continuation bytes (0xF0 and up 3, 0xE0 2, 0xC0 1, lower
    // 0). The mask 0x3F >> length keeps its payload bits; for lead 0xC3 that is 0xC3 & 0x1F =
    // 0x03.
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = length == 0 ? lead : lead & (0x3F >> length);
    // Stops at the end of the text, so a truncated sequence yields the bits read so far without
    // reading past the end.
    for (int k = 0; k < length && i < text.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return code;
}

bool StartsWord(std::string_view text, std::size_t i) {
    // A hyphen counts as starting an option at the start of the text or after one of these
    // characters. So both hyphens of "[--name" become \-, while the one in "Update-Sicherung"
    // stays a plain hyphen.
    return i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '|' ||
           text[i - 1] == '(' || text[i - 1] == '"' || text[i - 1] == '-';
}

// Text for a line of roff: backslashes and a leading control character escaped; a minus sign
// where an option begins (or, in `literal` syntax, everywhere), so that it can be copied.
std::string Roff(std::string_view text, bool literal = false) {
    // A line starting with '.' or '\'' would be read as a roff request; a leading \& keeps it as
    // text.
    std::string out = text.starts_with('.') || text.starts_with('\'') ? "\\&" : "";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            out += "\\e";
        } else if (text[i] == '-' && (literal || StartsWord(text, i))) {
            out += "\\-";
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsPunctuation(char c) {
    return c == ' ' || c == '[' || c == ']' || c == '|' || c == '=' || c == ':' || c == ',' ||
           c == '.';
}

// A placeholder is written in capitals (ASCII or umlauts), digits allowed: NAME, SHA256.
bool IsPlaceholder(std::string_view word) {
    bool letter = false;
    for (std::size_t i = 0; i < word.size();) {
        const char32_t code = NextCodePoint(word, i);
        const bool capital =
            (code >= 'A' && code <= 'Z') || code == U'Ä' || code == U'Ö' || code == U'Ü';
        if (!capital && !(code >= '0' && code <= '9') && code != '_') {
            return false;
        }
        letter = letter || capital;
    }
    // At least one capital is required, so "256" is no placeholder but "SHA256" is; an empty word
    // returns false.
    return letter;
}

// Syntax: literal words bold, placeholders italic, brackets and separators roman.
std::string RoffSyntax(std::string_view syntax) {
    std::string out;
    for (std::size_t i = 0; i < syntax.size();) {
        std::size_t end = i;
        // A run grows while each character has the same punctuation class as its first.
        // "--name=NAME" becomes the word "--name" (bold), "=" (roman) and "NAME" (italic).
        while (end < syntax.size() && IsPunctuation(syntax[end]) == IsPunctuation(syntax[i])) {
            ++end;
        }
        const std::string_view part = syntax.substr(i, end - i);
        if (IsPunctuation(syntax[i])) {
            out += Roff(part);
        } else {
            // Words pass literal=true, so every hyphen inside them becomes \- and can be copied as
            // typed.
            out += (IsPlaceholder(part) ? "\\fI" : "\\fB") + Roff(part, true) + "\\fR";
        }
        i = end;
    }
    return out;
}

std::string Heading(std::string_view text) {
    std::string upper;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t code = NextCodePoint(text, i);
        if (code >= 'a' && code <= 'z') {
            upper += static_cast<char>(code - 'a' + 'A');
        } else if (code == U'ä' || code == U'ö' || code == U'ü') {
            // Only the three lowercase umlauts are raised; other non-ASCII characters are copied
            // unchanged.
            upper += code == U'ä' ? "Ä" : code == U'ö' ? "Ö" : "Ü";
        } else {
            upper += text.substr(start, i - start);
        }
    }
    // The quotes keep a heading with blanks as a single argument of .SH or .TH.
    return "\"" + Roff(upper) + "\"";
}

void RenderUsages(std::string& out, const std::vector<std::string>& usages,
                  std::string_view program) {
    for (std::size_t i = 0; i < usages.size(); ++i) {
        if (i > 0) {
            out += ".br\n";
        }
        // With no program the usage stands alone. An empty usage gives the bare program name, as
        // in quillav's single usage "".
        const std::string line = program.empty()     ? usages[i]
                                 : usages[i].empty() ? std::string(program)
                                                     : std::string(program) + " " + usages[i];
        out += RoffSyntax(line) + "\n";
    }
}

void RenderEntry(std::string& out, const HelpEntry& entry) {
    for (std::size_t i = 0; i < entry.terms.size(); ++i) {
        // .TQ adds each further spelling to the same tagged paragraph, so all terms share one
        // text.
        out += i == 0 ? ".TP\n" : ".TQ\n";
        out += entry.syntax ? RoffSyntax(entry.terms[i])
                            : "\\fB" + Roff(entry.terms[i], true) + "\\fR";
        out += "\n";
    }
    out += Roff(entry.text) + "\n";
}

void RenderSection(std::string& out, const HelpSection& section, bool top) {
    if (!section.heading.empty()) {
        // Top-level headings are upper-cased by Heading; subsection headings keep their case.
        out += top ? ".SH " + Heading(section.heading) : ".SS \"" + Roff(section.heading) + "\"";
        out += "\n";
    }
    if (!section.usages.empty()) {
        out += ".PP\n";
        RenderUsages(out, section.usages, "");
    }
    for (const std::string& paragraph : section.paragraphs) {
        out += ".PP\n" + Roff(paragraph) + "\n";
    }
    for (const HelpEntry& entry : section.entries) {
        RenderEntry(out, entry);
    }
    for (const HelpSection& subsection : section.subsections) {
        RenderSection(out, subsection, false);
    }
}

}  // namespace

std::string RenderManualPage(const HelpDocument& help, const ManualTitle& title) {
    std::string out = ".\\\" Made at build time from the help texts in src/cli/help.\n";
    out += ".TH " + Heading(help.program) + " 1 \"" + Roff(title.date) + "\" \"" +
           Roff(title.release) + "\" \"Quillaverendorix\"\n";
    // German words, English hyphenation patterns: better no hyphenation at all.
    out += ".nh\n.ad l\n";
    out += ".SH BEZEICHNUNG\n" + Roff(help.program, true) + " \\- " + Roff(help.summary) + "\n";
    if (!help.usages.empty()) {
        // Written only when there are usages; quillav's one empty usage still produces a synopsis
        // naming just the program.
        out += ".SH " + Heading("Übersicht") + "\n";
        RenderUsages(out, help.usages, help.program);
    }
    for (const HelpSection& section : help.sections) {
        RenderSection(out, section, true);
    }
    return out;
}

}  // namespace quillav::cli
