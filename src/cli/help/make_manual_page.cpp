// Build-time helper of the package: writes the manual page of one program from its help texts.
//   quillav_manual_page PROGRAM DATE "Quillaverendorix VERSION" OUTPUT

#include <fstream>
#include <iostream>

#include "cli/help/manual_page.h"
#include "cli/help/program_manuals.h"

int main(int argc, char** argv) {
    using namespace quillav::cli;
    if (argc != 5) {
        std::cerr << "Aufruf: quillav_manual_page PROGRAMM DATUM VERSION DATEI\n";
        return 2;
    }
    const auto manual = ProgramManual(argv[1]);
    if (!manual) {
        std::cerr << "quillav_manual_page: kein Handbuch für \"" << argv[1] << "\".\n";
        return 2;
    }
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out << RenderManualPage(*manual, {argv[2], argv[3]});
    out.close();
    if (!out) {
        std::cerr << "quillav_manual_page: \"" << argv[4] << "\" kann nicht geschrieben werden.\n";
        return 1;
    }
    return 0;
}
