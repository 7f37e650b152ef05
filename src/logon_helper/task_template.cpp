/*
 * Reads the task template and parses it with pugixml, keeping its declaration, comments,
 * processing instructions and doctype. It sets the account in three elements and the command in a
 * fourth, then saves the result indented in the encoding detected at load. All four elements are
 * found before any is changed, so a missing one throws TemplateError with nothing edited. A
 * byte-order mark and a declaration are written back only when the source had them.
 */
#include "logon_helper/task_template.h"

#include <array>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <utility>

namespace quillav::logon {
namespace {

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw TemplateError("Die Aufgabenvorlage \"" + file.string() + "\" fehlt.");
    }
    // Read in binary, so the bytes, and any mark, reach the parser unchanged for encoding_auto to
    // judge.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWithByteOrderMark(const std::string& bytes) {
    static constexpr std::array<std::string_view, 3> kMarks = {"\xEF\xBB\xBF", "\xFF\xFE",
                                                               "\xFE\xFF"};
    for (const std::string_view mark : kMarks) {
        if (bytes.starts_with(mark)) {
            return true;
        }
    }
    return false;
}

pugi::xml_node FindElement(const pugi::xml_document& document, const char* parentPath,
                           const char* child, const std::filesystem::path& file) {
    // first_element_by_path yields an empty node for a missing path, and child() of an empty node
    // is empty too, so this single check covers parent and child.
    const pugi::xml_node node = document.first_element_by_path(parentPath).child(child);
    if (!node) {
        throw TemplateError("In der Aufgabenvorlage \"" + file.string() + "\" fehlt das Element " +
                            parentPath + "/" + child + ".");
    }
    return node;
}

void SetText(pugi::xml_node node, const std::string& text) {
    // Whatever the element held before (text, CDATA) gives way to the one new text.
    while (node.first_child()) {
        node.remove_child(node.first_child());
    }
    node.text().set(text.c_str());
}

}  // namespace

std::string EditTaskTemplate(const std::filesystem::path& source, const TaskFields& fields) {
    const std::string bytes = ReadWholeFile(source);
    pugi::xml_document document;
    constexpr unsigned kKeepEverything = pugi::parse_default | pugi::parse_declaration |
                                         pugi::parse_comments | pugi::parse_pi |
                                         pugi::parse_doctype;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), kKeepEverything, pugi::encoding_auto);
    if (!parsed) {
        throw TemplateError("Die Aufgabenvorlage \"" + source.string() +
                            "\" ist kein gültiges XML: " + parsed.description());
    }

    const std::array nodes = {
        FindElement(document, "/Task/RegistrationInfo", "Author", source),
        FindElement(document, "/Task/Triggers/LogonTrigger", "UserId", source),
        FindElement(document, "/Task/Principals/Principal", "UserId", source),
        FindElement(document, "/Task/Actions/Exec", "Command", source),
    };
    // The first three nodes take the account and the fourth the command, following the order the
    // array was filled in.
    for (std::size_t i = 0; i < 3; ++i) {
        SetText(nodes[i], fields.account);
    }
    SetText(nodes[3], fields.command);

    std::ostringstream out;
    unsigned format = pugi::format_indent;
    // Without this flag save would add a declaration the source never had.
    if (document.first_child().type() != pugi::node_declaration) {
        format |= pugi::format_no_declaration;
    }
    if (StartsWithByteOrderMark(bytes)) {
        format |= pugi::format_write_bom;
    }
    // parsed.encoding is the encoding found at load, so the output keeps the source's encoding.
    document.save(out, "  ", format, parsed.encoding);
    return std::move(out).str();
}

}  // namespace quillav::logon
