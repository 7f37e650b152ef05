/*
 * Drives RunLogonHelper through a HelperContext inside a temporary folder. The fixture lays out a
 * program folder that holds the shipped task template and creates neither the settings file nor
 * the config folder, so tests can check whether a call created them. Each test runs /create,
 * /delete or no action, then inspects the template, the settings store, the autostart entry and
 * the recorded program starts. Run fixes the account and records the program path instead of
 * starting a process.
 */
#include "logon_helper/logon_helper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "logon_rig.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace quillav::logon {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class LogonHelperTest : public ::testing::Test {
  protected:
    // The program folder name contains a blank, so paths with blanks pass through both the
    // template and the entry.
    LogonHelperTest() {
        std::filesystem::create_directories(ProgramFolder());
        WriteBytes(Template(), test::ShippedTemplate());
    }

    std::filesystem::path ProgramFolder() const { return dir_ / "Programme Q"; }
    std::filesystem::path Template() const { return ProgramFolder() / "quillavtask.xml"; }
    std::filesystem::path Settings() const { return dir_ / "settings.db"; }
    std::filesystem::path Config() const { return dir_ / "config"; }
    // The file name is the logon task name for "Test User", with its blank turned into an
    // underscore, placed in the autostart folder under the config folder.
    std::filesystem::path Entry() const {
        return Config() / "autostart" / "Quillaverendorix-Test_User.desktop";
    }

    int Run(std::vector<std::string> arguments) {
        HelperContext context;
        context.arguments = std::move(arguments);
        context.account = SessionAccount{"Test User", "OFFICE"};
        context.programFolder = ProgramFolder();
        context.settingsFile = Settings();
        context.configFolder = Config();
        context.startProgram = [this](const std::filesystem::path& program) {
            started_.push_back(program);
        };
        // Clears the previous run's messages so each check sees only the latest call's errors.
        errors_.str({});
        return RunLogonHelper(context, errors_);
    }

    void StoreAutoStart(bool value) {
        SettingsStore store(Settings());
        store.CreateKey(kProductKey).WriteBool("AutoStart", value);
    }

    // Separates "never written" (no file, no key or no value, all giving nullopt) from a stored
    // false.
    std::optional<bool> StoredAutoStart() {
        if (!std::filesystem::exists(Settings())) {
            return std::nullopt;
        }
        SettingsStore store(Settings());
        const auto key = store.OpenKey(kProductKey);
        if (!key || !key->ValueExists("AutoStart")) {
            return std::nullopt;
        }
        return key->ReadBool("AutoStart");
    }

    test::TempDir dir_;
    std::ostringstream errors_;
    std::vector<std::filesystem::path> started_;
};

TEST_F(LogonHelperTest, CreateWritesTheTemplateTheEntryAndAutoStartAndStartsTheProgramOnce) {
    // Runs once with no settings file and once with a store that already holds another value under
    // the product key, so AutoStart must be added in both cases. The end of each round restores
    // the starting state.
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists);
        if (storeExists) {
            SettingsStore store(Settings());
            store.CreateKey(kProductKey).WriteString("Other", "x");
        }
        ASSERT_EQ(Run({"/create"}), 0) << errors_.str();

        const std::string program = (ProgramFolder() / "quillav").string();
        const std::string xml = ReadBytes(Template());
        EXPECT_NE(xml.find("<Author>OFFICE\\Test User</Author>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("    <LogonTrigger>\n      <Enabled>true</Enabled>\n      "
                           "<UserId>OFFICE\\Test User</UserId>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<Principal id=\"Author\">\n      <UserId>OFFICE\\Test User</UserId>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<Command>\"" + program + "\"</Command>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::string::npos);
        EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Task"));

        const std::string entry = ReadBytes(Entry());
        EXPECT_NE(entry.find("\nExec=\"" + program + "\"\n"), std::string::npos) << entry;
        EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n"));
        EXPECT_EQ(StoredAutoStart(), true);
        // Exactly one start, of quillav in the program folder.
        EXPECT_EQ(started_, std::vector{ProgramFolder() / "quillav"});

        started_.clear();
        std::filesystem::remove(Entry());
        std::filesystem::remove(Settings());
        WriteBytes(Template(), test::ShippedTemplate());
    }
}

// With AutoStart stored as false, /create still returns 0 but writes nothing and starts nothing.
TEST_F(LogonHelperTest, CreateWithAutoStartFalseChangesNothing) {
    StoreAutoStart(false);
    ASSERT_EQ(Run({"/create"}), 0);
    EXPECT_EQ(ReadBytes(Template()), test::ShippedTemplate());
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_EQ(StoredAutoStart(), false);
    EXPECT_TRUE(started_.empty());
}

TEST_F(LogonHelperTest, AUtf16TemplateWithByteOrderMarkStaysUtf16) {
    std::string ascii = test::ShippedTemplate();
    // The declaration is switched to UTF-16 to match the bytes. After /create the file must still
    // begin with the UTF-16 LE mark, have an even size and decode to the rewritten XML.
    ascii.replace(ascii.find("UTF-8"), 5, "UTF-16");
    WriteBytes(Template(), test::Utf16LeWithMark(ascii));

    ASSERT_EQ(Run({"/create"}), 0) << errors_.str();
    const std::string bytes = ReadBytes(Template());
    ASSERT_TRUE(bytes.starts_with("\xFF\xFE")) << "byte-order mark";
    ASSERT_EQ(bytes.size() % 2, 0u);
    std::string decoded;
    // The text is ASCII, so each UTF-16 LE unit is the character byte followed by zero. Taking
    // every even byte after the two-byte mark decodes it, and the assertion catches any non-zero
    // high byte.
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        ASSERT_EQ(bytes[i + 1], '\0') << "at " << i;
        decoded += bytes[i];
    }
    EXPECT_TRUE(decoded.starts_with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")) << decoded;
    EXPECT_NE(decoded.find("<Author>OFFICE\\Test User</Author>"), std::string::npos) << decoded;
}

TEST_F(LogonHelperTest, DeleteRemovesTheEntryAndLeavesTemplateAndAutoStart) {
    ASSERT_EQ(Run({"/create"}), 0);
    const std::string xml = ReadBytes(Template());
    // /delete removes only the entry; the rewritten template and the stored AutoStart stay as
    // /create left them.
    ASSERT_TRUE(std::filesystem::exists(Entry()));

    ASSERT_EQ(Run({"/delete"}), 0) << errors_.str();
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_EQ(ReadBytes(Template()), xml);
    EXPECT_EQ(StoredAutoStart(), true);
    EXPECT_EQ(Run({"/delete"}), 0) << "a missing entry is no error";
}

TEST_F(LogonHelperTest, NoActionChangesNothingNotEvenTheStore) {
    // Wrong case and unrelated arguments give no action, which still exits with 0 and must not
    // create even the settings file or the config folder.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"/Create"}, {"x"}}) {
        EXPECT_EQ(Run(arguments), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(Settings()));
    EXPECT_FALSE(std::filesystem::exists(Config()));
    EXPECT_EQ(ReadBytes(Template()), test::ShippedTemplate());
}

TEST_F(LogonHelperTest, AMissingOrBrokenTemplateFailsWithAMessageAndWritesNothing) {
    std::string noCommand = test::ShippedTemplate();
    // 10 is the length of "</Command>", so the erase removes the whole command element.
    noCommand.erase(noCommand.find("<Command>"),
                    noCommand.find("</Command>") + 10 - noCommand.find("<Command>"));
    // The cases are a missing file, an empty file, a cut-off file, a template without a command,
    // and a task without trigger and principal.
    const std::optional<std::string> templates[] = {
        std::nullopt, "", "<Task><RegistrationInfo>", noCommand,
        "<Task><RegistrationInfo><Author/></RegistrationInfo></Task>"};
    for (const auto& content : templates) {
        SCOPED_TRACE(content.value_or("(missing)"));
        std::filesystem::remove(Template());
        if (content) {
            WriteBytes(Template(), *content);
        }
        EXPECT_NE(Run({"/create"}), 0);
        // Every broken case fails before anything is written. The message names the task template,
        // the template keeps its bytes, and no store, config folder or program start appears.
        EXPECT_NE(errors_.str().find("Aufgabenvorlage"), std::string::npos) << errors_.str();
        EXPECT_EQ(content.has_value(), std::filesystem::exists(Template()));
        if (content) {
            EXPECT_EQ(ReadBytes(Template()), *content);
        }
        EXPECT_FALSE(std::filesystem::exists(Settings()));
        EXPECT_FALSE(std::filesystem::exists(Config()));
        EXPECT_TRUE(started_.empty());
    }
}

TEST_F(LogonHelperTest, AReadOnlyProgramFolderKeepsItsTemplateAndTheUserGetsTheCopy) {
    // The superuser ignores permission bits, so a read-only folder would not block the write.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write everywhere";
    }
    ::chmod(ProgramFolder().c_str(), 0555);
    const int code = Run({"/create"});
    ::chmod(ProgramFolder().c_str(), 0755);
    // Permissions were restored before this assertion, which can return early, so the temporary
    // folder can still be removed.
    ASSERT_EQ(code, 0) << errors_.str();
    EXPECT_EQ(ReadBytes(Template()), test::ShippedTemplate());
    // The template in the read-only folder stays as shipped. The rewritten copy goes into a vendor
    // and product subfolder of the config folder, and the entry is still created.
    const std::string copy =
        ReadBytes(Config() / "KELTRA" / "Quillaverendorix" / "quillavtask.xml");
    EXPECT_NE(copy.find("<Author>OFFICE\\Test User</Author>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Entry()));
}

}  // namespace
}  // namespace quillav::logon
