#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav::test {

// quillav-cli run as a process of its own, in German, with a private settings file, data
// folder and temporary folder.
class CliProcessTest : public ::testing::Test {
  protected:
    TempDir dir_;
    std::filesystem::path settings_ = dir_ / "settings.db";

    ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), QUILLAV_CLI_PATH);
        return RunProcess(args,
                          {{"QUILLAV_SETTINGS", settings_.string()},
                           {"XDG_DATA_HOME", (dir_ / "data").string()},
                           {"TMPDIR", dir_.Path().string()},
                           {"LANG", "de_DE.UTF-8"},
                           {"LC_ALL", std::nullopt}},
                          input);
    }
};

}  // namespace quillav::test
