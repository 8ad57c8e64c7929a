// Shared set-up of the Syzygy tests: the folder of the reference tables and
// a fixture that drops every registered table after each test.
#pragma once

#include <filesystem>
#include <string>

#include "knowledge/syzygy.h"
#include "tb_fixture.h"

// The folder of the 3- and 4-man Syzygy tables of ../shared.
inline std::string syzygy_dir() {
    return std::filesystem::path(shared_file("syzygy/KQvK.rtbw")).parent_path().string();
}

class SyzygyTest : public TbTest {
protected:
    void TearDown() override {
        syzygy_init("", "");
        TbTest::TearDown();
    }
};
