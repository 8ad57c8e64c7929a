// Shared set-up of the tablebase tests: the engine's tables, a captured
// console, the build's 3-man tables and temporary table directories.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "knowledge/knowledge.h"
#include "knowledge/tb_format.h"
#include "knowledge/tb_verify.h"
#include "search/search_fixture.h"
#include "tb_sanitized.h"

// Why the board's value disagrees with its successors ("" when it agrees).
inline std::string tb_one_ply_problem_text() {
    const char* p = tb_one_ply_problem();
    return p ? p : "";
}

// A fresh temporary directory, removed with its owner.
struct TempDir {
    std::string path;
    explicit TempDir(const char* tag) {
        path = (std::filesystem::temp_directory_path() /
                (std::string("morvik-tb-") + tag + "-" + std::to_string(getpid())))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Fixture with the engine ready and the kit reset after each test.
class TbTest : public SearchTest {
protected:
    void TearDown() override {
        tb_max_men = 0;
        tb_kit_init("");
        SearchTest::TearDown();
    }
};
