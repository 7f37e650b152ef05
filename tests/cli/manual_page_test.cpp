/*
 * Tests RenderManualPage, which turns a program's help description into a roff manual page, and
 * ProgramManual, which looks up that description by program name. Page wraps one HelpSection in a
 * fixed program "prog" with a fixed date and version, so each test can search the rendered text
 * for a single expected fragment. The checks cover escaping of text that roff would read as a
 * request, bold and italic markup of entry terms, the title and heading lines, and a check that
 * the package's manuals render only known request lines.
 */
#include "cli/help/manual_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/help/program_manuals.h"

namespace quillav::cli {
namespace {

using ::testing::HasSubstr;

std::string Page(HelpSection section) {
    // The second brace group gives the date and version that the .TH line carries.
    return RenderManualPage({"prog", "tut etwas", {}, {section}}, {"2026-12-13", "Test 1.0"});
}

// Outside text must never turn into a request, and an option must keep its minus signs.
TEST(ManualPage, EscapesWhatRoffWouldTakeAsCommands) {
    const std::string page = Page({"Beschreibung",
                                   {},
                                   {".beginnt mit Punkt", "'beginnt mit Apostroph", "C:\\Pfad",
                                    "Backup-Auftrag mit --option und -h"},
                                   {},
                                   {}});
    // A leading dot or apostrophe would make roff read the line as a request, so a zero-width \&
    // goes before it. A backslash becomes \e, and every minus sign becomes \-.
    EXPECT_THAT(page, HasSubstr("\n.PP\n\\&.beginnt mit Punkt\n"));
    EXPECT_THAT(page, HasSubstr("\n.PP\n\\&'beginnt mit Apostroph\n"));
    EXPECT_THAT(page, HasSubstr("\n.PP\nC:\\ePfad\n"));
    EXPECT_THAT(page, HasSubstr("\n.PP\nBackup-Auftrag mit \\-\\-option und \\-h\n"));
}

TEST(ManualPage, SyntaxInBoldPlaceholdersInItalics) {
    struct Case {
        HelpEntry entry;
        std::string roff;
    };
    // Literal words such as commands, options and paths come out bold (\fB), and capitalised
    // placeholders come out italic (\fI). Brackets, "=", "..." and ", " stay roman. With the third
    // field false, the capitalised QUILLAV_SETTINGS is set bold instead of italic.
    const std::vector<Case> cases = {
        {{{"--edit NAME"}, ""}, "\\fB\\-\\-edit\\fR \\fINAME\\fR"},
        {{{"trust HOST[:PORT]"}, ""}, "\\fBtrust\\fR \\fIHOST\\fR[:\\fIPORT\\fR]"},
        {{{"NAME=WERT ..."}, ""}, "\\fINAME\\fR=\\fIWERT\\fR ..."},
        {{{"--password-stdin, -p"}, ""}, "\\fB\\-\\-password\\-stdin\\fR, \\fB\\-p\\fR"},
        {{{"SCHLÜSSEL"}, ""}, "\\fISCHLÜSSEL\\fR"},
        {{{"QUILLAV_SETTINGS"}, "", false}, "\\fBQUILLAV_SETTINGS\\fR"},
        {{{"~/.config/x-y"}, "", false}, "\\fB~/.config/x\\-y\\fR"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(Page({"Angaben", {}, {}, {c.entry}, {}}), HasSubstr("\n.TP\n" + c.roff + "\n"))
            << c.entry.terms[0];
    }
}

TEST(ManualPage, TitleNameAndCapitalisedHeadings) {
    const std::string page = Page({"Rückgabewerte", {}, {"0"}, {}, {}});
    // The .TH line carries the upper-cased, quoted program name and section 1.
    EXPECT_THAT(page, HasSubstr("\n.TH \"PROG\" 1 \"2026-12-13\" \"Test 1.0\""));
    EXPECT_THAT(page, HasSubstr("\n.SH BEZEICHNUNG\nprog \\- tut etwas\n"));
    // A heading with a non-ASCII letter is still upper-cased, so "Rückgabewerte" becomes
    // "RÜCKGABEWERTE", and it is quoted. The BEZEICHNUNG heading is not quoted.
    EXPECT_THAT(page, HasSubstr("\n.SH \"RÜCKGABEWERTE\"\n"));
}

// Every line that begins with a dot is one of the few requests the renderer writes: no text of
// the three manuals slipped through unescaped.
TEST(ManualPage, ThePackagesManualsHoldOnlyKnownRequests) {
    // The allowed prefixes are the comment request .\" plus the title, section, subsection,
    // paragraph, tagged-paragraph, break, no-hyphenation and left-adjust requests.
    const std::vector<std::string> requests = {".\\\" ", ".TH ", ".SH ", ".SS ", ".PP",
                                               ".TP",    ".TQ",  ".br",  ".nh",  ".ad l"};
    for (const char* program : {"quillav", "quillav-cli", "Ombrelquist"}) {
        const auto manual = ProgramManual(program);
        ASSERT_TRUE(manual) << program;
        std::istringstream lines(RenderManualPage(*manual, {"2026-12-13", "Quillaverendorix"}));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with('.') || line.starts_with('\'')) {
                EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                                        [&](const auto& r) { return line.starts_with(r); }))
                    << program << ": " << line;
            }
        }
    }
    // A program name that has no manual yields an empty result.
    EXPECT_FALSE(ProgramManual("quillav-gui"));
}

}  // namespace
}  // namespace quillav::cli
