// Shared set-up of the libFuzzer targets: the engine's tables built once,
// without threads, and the print queue emptied between inputs (no writer
// thread runs, so nothing else would empty it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "board/board.h"
#include "eval/eval.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Builds the board, evaluation and hash tables once per process, in the
// order of the engine's start-up (the default hash sizes are small).
inline void fuzz_engine_init() {
    static bool done = false;
    if (done) return;
    done = true;
    engine_settings.log_enabled = 0;
    init_engine_tables();
}

// Drops every queued message, as the writer would after printing them.
inline void fuzz_drain_output() { terminate_log(); }

// The fuzz input as text cut at `limit` characters and ended by a NUL.
inline std::string fuzz_text(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    return std::string(reinterpret_cast<const char*>(data), size < limit ? size : limit).c_str();
}
