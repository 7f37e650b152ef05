/*
 * Checks the help renderer. Usage lines go under one Aufruf label, paragraphs are wrapped at word
 * boundaries, and terms sit in a column with their text beside them, or below them when a term is
 * too wide. It also renders the overview and every command's help to check that no line exceeds 79
 * display columns.
 */
#include "cli/help/help_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_output.h"
#include "cli/help/cli_help.h"

namespace quillav::cli {
namespace {

TEST(HelpText, TermsInAColumnTextWrappedBesideThem) {
    // The first section has no title and holds one paragraph. The second, Angaben, holds three
    // definitions, and the last of them has two spellings.
    const HelpDocument help{
        "prog",
        "",
        {"EINS", "zwei [--drei]"},
        {{"",
          {},
          {"Ein Absatz, der länger ist als eine Zeile des Terminals und darum umbrochen "
           "wird, ohne ein Wort zu teilen."},
          {},
          {}},
         {"Angaben",
          {},
          {},
          {{{"--kurz"}, "steht neben dem Begriff"},
           {{"--ein-langer-begriff"}, "steht darunter"},
           {{"a", "b"}, "zwei Schreibweisen"}},
          {}}}};
    // Definition text starts in column 15. --ein-langer-begriff is too wide for that column, so
    // its text moves to the next line, and the terms a and b take one line each with the text
    // beside the last.
    EXPECT_EQ(RenderHelpText(help),
              "Aufruf: prog EINS\n"
              "        prog zwei [--drei]\n"
              "\n"
              "Ein Absatz, der länger ist als eine Zeile des Terminals und darum umbrochen\n"
              "wird, ohne ein Wort zu teilen.\n"
              "\n"
              "Angaben:\n"
              "  --kurz       steht neben dem Begriff\n"
              "  --ein-langer-begriff\n"
              "               steht darunter\n"
              "  a\n"
              "  b            zwei Schreibweisen\n");
}

void ExpectLinesFit(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(DisplayWidth(line), 79u) << line;
    }
}

TEST(HelpText, EveryHelpOfTheCommandLineFitsATerminal) {
    // The overview and each command's help pass through the same width check, with the command
    // name in the trace.
    ExpectLinesFit(RenderHelpText(CliOverview()));
    for (const CommandHelp& command : CliCommands()) {
        SCOPED_TRACE(command.name);
        ExpectLinesFit(RenderHelpText(CliCommandHelp(command)));
    }
}

}  // namespace
}  // namespace quillav::cli
