// Every test of the model runs with an empty folder standing in for the
// executable's, so that sidecars the model looks up or saves there never
// leak between tests running side by side.
#include <gtest/gtest.h>

#include "launcher/model/launcher_sidecars.h"
#include "tests/launcher/model/model_test_util.h"

namespace {

class IsolatedExeDir : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<lm_test::TempDir>();
        g_lm_exe_dir_override = dir_->path.c_str();
    }
    void TearDown() override {
        g_lm_exe_dir_override = nullptr;
        dir_.reset();
    }

private:
    std::unique_ptr<lm_test::TempDir> dir_;
};

const ::testing::Environment *const kIsolatedExeDir =
    ::testing::AddGlobalTestEnvironment(new IsolatedExeDir);

}  // namespace
