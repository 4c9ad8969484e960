// A launcher test program linked with this runs in a working folder of its
// own: a test that leaves a file there (a set-up sidecar, a netplay settings
// file) fails, and what it left is removed so the next run starts from the
// same empty folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace {

std::set<std::string> entries() {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(".", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.insert(it->path().lexically_relative(".").string());
    return names;
}

class LeavesNoFiles : public ::testing::Environment {
public:
    void SetUp() override { before_ = entries(); }
    void TearDown() override {
        for (const std::string &name : entries()) {
            if (before_.count(name)) continue;
            ADD_FAILURE() << "a test left '" << name << "' in its working folder";
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        }
    }

private:
    std::set<std::string> before_;
};

const ::testing::Environment *const kGuard = ::testing::AddGlobalTestEnvironment(new LeavesNoFiles);

}  // namespace
