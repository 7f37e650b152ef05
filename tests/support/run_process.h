#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillav::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with extra environment variables (nullopt removes one) and
// returns its exit code and what it printed.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env = {},
                         const std::string& input = {});

}  // namespace quillav::test
