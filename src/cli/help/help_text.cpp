/*
 * Turns a HelpDocument into terminal text. RenderHelpText writes the usage lines, then each
 * section after a blank line. RenderSection indents a section's content two blanks under its
 * heading and recurses into subsections, while RenderEntry and Wrap fill lines up to kWidth
 * columns. Widths come from DisplayWidth rather than byte counts, so multi-byte characters such as
 * umlauts are counted by their display width.
 */
#include "cli/help/help_text.h"

#include <sstream>

#include "cli/cli_output.h"

namespace quillav::cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kTermColumn = 13;  // where an entry's text begins, relative to its indent

// Appends `text` word by word; the first line continues `line` (already `column` wide), the
// others begin with `indent` blanks.
void Wrap(std::string& out, std::string_view text, std::size_t column, std::size_t indent) {
    std::istringstream words{std::string(text)};
    std::string word;
    bool lineHasWord = false;
    while (words >> word) {
        const std::size_t width = DisplayWidth(word);
        // A new line starts only when the line already holds a word, so a word wider than kWidth
        // stands alone instead of leaving an empty line. Example: at column 75 a 4-wide word needs
        // 75+1+4=80 > 79, so it moves to the next line.
        if (lineHasWord && column + 1 + width > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineHasWord = false;
        }
        if (lineHasWord) {
            out += ' ';
            ++column;
        }
        out += word;
        column += width;
        lineHasWord = true;
    }
    // The newline is written even for empty text, so every entry and paragraph ends its line.
    out += '\n';
}

void RenderEntry(std::string& out, const HelpEntry& entry, std::size_t indent) {
    const std::size_t textColumn = indent + kTermColumn;
    for (std::size_t i = 0; i < entry.terms.size(); ++i) {
        out.append(indent, ' ');
        out += entry.terms[i];
        const std::size_t column = indent + DisplayWidth(entry.terms[i]);
        const bool last = i + 1 == entry.terms.size();
        // The last term shares its line with the text only if at least two blanks remain before
        // textColumn. At indent 2, textColumn is 15, so an 11-wide term (ending at 13) fits, while
        // a 12-wide one ends at 14 and gets a line of its own like every earlier term.
        if (last && column + 2 <= textColumn) {
            out.append(textColumn - column, ' ');
            Wrap(out, entry.text, textColumn, textColumn);
            return;
        }
        out += '\n';
    }
    // Reached when the last term was too wide, or when there are no terms at all; the text then
    // starts its own line at textColumn.
    out.append(textColumn, ' ');
    Wrap(out, entry.text, textColumn, textColumn);
}

void RenderSection(std::string& out, const HelpSection& section, std::size_t indent) {
    if (!section.heading.empty()) {
        out.append(indent, ' ');
        out += section.heading + ":\n";
        indent += 2;
    }
    for (const std::string& usage : section.usages) {
        out.append(indent, ' ');
        out += usage + '\n';
    }
    for (std::size_t i = 0; i < section.paragraphs.size(); ++i) {
        // Paragraphs are separated from each other and from usage lines above them by a blank
        // line, but never from the heading.
        if (i > 0 || !section.usages.empty()) {
            out += '\n';
        }
        out.append(indent, ' ');
        Wrap(out, section.paragraphs[i], indent, indent);
    }
    for (const HelpEntry& entry : section.entries) {
        RenderEntry(out, entry, indent);
    }
    for (const HelpSection& subsection : section.subsections) {
        out += '\n';
        RenderSection(out, subsection, indent);
    }
}

}  // namespace

std::string RenderHelpText(const HelpDocument& help) {
    std::string out;
    const std::string lead = "Aufruf: ";
    for (std::size_t i = 0; i < help.usages.size(); ++i) {
        // Only the first usage carries the lead; later ones are indented by its width so the
        // program names line up.
        out += i == 0 ? lead : std::string(lead.size(), ' ');
        out += help.program + ' ' + help.usages[i] + '\n';
    }
    for (const HelpSection& section : help.sections) {
        out += '\n';
        RenderSection(out, section, 0);
    }
    return out;
}

}  // namespace quillav::cli
