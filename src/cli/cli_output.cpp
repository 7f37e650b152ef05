/*
 * Lays out command-line text in aligned columns. Widths are measured in UTF-8 characters, so cells
 * containing umlauts pad to the same visual width as plain ASCII cells.
 */
#include "cli/cli_output.h"

#include <algorithm>

namespace quillav::cli {

std::size_t DisplayWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "ü" is two bytes but
        // counts as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string FormatColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length, so the width list grows to the longest row seen; a missing
        // cell simply adds nothing to that column.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += row[i];
            if (i + 1 < row.size()) {
                // The last cell of a row is never padded. For rows {"ab","x"} and {"ü","y"} column
                // 0 is 2 wide, so "ü" gets 2 - 1 + 2 = 3 spaces before "y".
                text.append(widths[i] - DisplayWidth(row[i]) + 2, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace quillav::cli
