// Start-up, the main loop over the engine states, the completion of the
// engine's own moves and shutdown.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "interface/bench.h"
#include "interface/command.h"
#include "interface/game_output.h"
#include "interface/handlers.h"
#include "interface/protocol.h"
#include "interface/uci.h"
#include "knowledge/knowledge.h"
#include "knowledge/syzygy.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "app/app.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/platform.h"
#include "shell/settings.h"

// Resign after four bad scores in a row; offer or accept draws on drawish scores.
void decide_resign_and_draw() {
    int score = root_score;
    int threshold = engine_settings.resign_threshold;
    if (threshold < 0) resign_count = score < threshold ? resign_count + 1 : 0;
    if (resign_count >= 4) may_ponder = 0;
    if (book_move_played == 0 && score >= -1 && score <= 1)
        draw_count++;
    else
        draw_count = 0;
    offer_draw = 0;
    if (opponent_offers_draw && (draw_count >= 3 || (score < 0 && piece_mat[EVAL_LIGHT] < 1500))) offer_draw = 1;
    if (draw_count % 10 == 5) offer_draw = 1;
    opponent_offers_draw = 0;
}

// The clock after an own move: elapsed time and a 200 ms overhead off, the
// increment on (never beyond the longest clock kept).
void charge_clock() {
    const long left = time_left + start_time - clock_ms() + 1000L * time_control[tc_period].increment - 200;
    time_left = int(std::min(left, CLOCK_MAX_MS));
    moves_to_go--;
}

// Plays the move the search chose, or stops playing when it found none.
void complete_own_move() {
    decide_resign_and_draw();
    engine_state = STATE_IDLE;
    last_move = int(best_move);
    // The game history must keep room for the move.
    if (best_move == 0 || hply >= MAX_GAME_PLIES - 1) {
        show_prompt();
        computer_side = 0;
        return;
    }
    if (ics_mode) {
        if (hply <= 1) print_message(OUT_ALWAYS, 1, 0, "tellall Hi there, I'm The Morvik %s\n", version_string);
        print_kibitz();
    }
    if (!make_move(best_move)) {
        report_error(move_to_text(best_move), "Move is illegal");
        show_prompt();
        computer_side = 0;
        return;
    }
    charge_clock();
    if (protocol == PROTOCOL_CONSOLE) display_board();
    announce_move(best_move);
    ply = 0;
    generate_moves();
    check_game_end();
}

// Handles one command while an analysis waits, and the outside part of it
// when the analysis processor hands it on. Returns 0 to stop the engine.
static int analysis_command() {
    wait_for_command(0);
    command_pump();
    if (engine_state != STATE_ANALYZE_COMMAND) return 1;
    if (!command_pump()) return 0;
    if (engine_state == STATE_ANALYZE_COMMAND) engine_state = STATE_ANALYZE;
    return 1;
}

void main_loop() {
    for (;;) {
        // 1. Idle: the engine's turn, or pondering on the opponent's time
        if (engine_state == STATE_IDLE) {
            if (side == computer_side && !game_over) {
                engine_state = STATE_THINK;
                start_time = clock_ms();
                allocate_time();
                grant_first_iteration();
                hash_new_search();
            } else if (side == -computer_side && ponder_enabled && may_ponder && !game_over) {
                set_unlimited_search();
                int selected = select_ponder_move();
                if (selected || hply > 0) {
                    ply = 0;
                    generate_moves();
                    engine_state = STATE_PONDER;
                } else {
                    may_ponder = 1;
                }
            }
        }
        // 2. Analysis (re)starts on the current position
        if (engine_state == STATE_ANALYZE) set_unlimited_search();
        // 3. Idle: take a command or wait for one
        if (engine_state == STATE_IDLE) {
            event_clear(command_event);
            if (command_pending.load()) {
                may_ponder = 1;
                if (!command_pump()) return;
            } else {
                show_prompt();
                event_wait(command_event);
            }
            continue;
        }
        // 4. A search, then what follows it
        const bool limited = strength_begin();
        think();
        if (limited) strength_end();
        // UCI answers every search with its bestmove and plays nothing.
        if (protocol == PROTOCOL_UCI) {
            uci_search_ended();
            continue;
        }
        switch (engine_state) {
            case STATE_THINK:
                complete_own_move();
                break;
            case STATE_ANALYZE:
                if (!analysis_command()) return;
                break;
            case STATE_ANALYZE_COMMAND:
                if (!command_pump()) return;
                if (engine_state == STATE_ANALYZE_COMMAND) engine_state = STATE_ANALYZE;
                break;
            case STATE_PONDER:
                // The think driver ends every ponder search in the idle state.
                engine_state = STATE_IDLE;
                may_ponder = 0;
                break;
            default:
                break;
        }
    }
}

void engine_startup(int argc, char** argv, bool read_input) {
    // 1-3. Clock, own path, no pondering
    clock_init();
    if (argc > 0 && argv[0]) std::snprintf(program_name, sizeof program_name, "%s", argv[0]);
    ponder_enabled = 0;
    // 4. Setup file (the working directory first, then the data folder)
    const char* own_path = argc > 0 ? argv[0] : nullptr;
    find_data_folder(own_path);
    read_setup(argc > 1 && argv[1] ? argv[1] : "morvik");
    // Log and learning files named after the engine's path go elsewhere when
    // its folder is not writable (a "learnfile" of the setup file stays).
    const bool learn_by_path = own_path && std::strcmp(program_name, own_path) == 0;
    const std::string own_files = own_files_path(own_path, engine_settings.log_enabled != 0, learn_by_path);
    if (learn_by_path) std::snprintf(program_name, sizeof program_name, "%s", own_files.c_str());
    // 5-6. Input thread, log and its writer
    if (read_input) start_input();
    open_log(own_path ? own_files.c_str() : nullptr);
    // 7. Banner
    print_banner();
    // 8. Phase limits
    init_phase_limits();
    // 9. Tablebases
    tb_init();
    if (engine_settings.syzygy_path[0]) syzygy_init(engine_settings.syzygy_path, "");
    // 10. Keys and hash tables
    init_zobrist();
    hash_alloc_all();
    set_search_threads(engine_settings.threads);
    // The search profile is fixed for the whole run.
    search_profile = engine_settings.search_profile;
    set_strength(engine_settings.elo);
    if (strength_elo > 0) strength_uci_elo = strength_elo;
    // A person meets other mistakes in every game.
    strength_seed ^= std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    print_message(OUT_USER, 1, 0, "Search profile: %s\n", profile_name(search_profile));
    // 11. Board tables, and the evaluation masks built from them
    init_geometry();
    init_eval_tables();
    nnue_startup();
    nnue_select(search_profile == PROFILE_MODERN);
    // 12-13. Book and learning
    book_load(engine_settings.book_base);
    learn_load(program_name);
    // 14. Attack tables and the start position
    init_attacks();
    new_game();
    // 15. The engine plays Black
    computer_side = BLACK;
    last_move = -1;
}

int command_line_bench(int argc, char** argv) {
    long level = 0;
    if (argc > 2) {
        char* end = nullptr;
        level = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end || level < 0 || level > MAXPLY - 6) {
            std::fprintf(stderr, "bench: the level is a number from 0 to %d, not %s\n", MAXPLY - 6, argv[2]);
            return 2;
        }
    }
    // The engine's path names the log as usual; the setup file follows the level.
    char base[] = "morvik";
    char* args[] = {argv[0], argc > 3 ? argv[3] : base, nullptr};
    engine_startup(2, args, false);
    computer_side = 0;
    run_benchmark(int(level));
    const long nps = bench_time > 0 ? long(double(bench_nodes) * 1000.0 / double(bench_time)) : 0;
    print_message(OUT_ALWAYS, 1, 1, "\nNodes searched: %ld\nNodes/second: %ld\n%ld nodes %ld nps\n", bench_nodes, nps,
                  bench_nodes, nps);
    // A measurement leaves no learning files behind.
    engine_settings.learning = 0;
    engine_shutdown();
    return 0;
}

void engine_shutdown() {
    if (engine_settings.learning & 2) {
        print_message(OUT_USER, 1, 0, "Saving learned positions ... ");
        // A failed save has printed its own message; the log records it too.
        if (learn_save(program_name) == 0)
            print_message(OUT_USER, 1, 1, "done.\n");
        else
            print_message(OUT_LOG, 1, 1, "failed.\n");
    }
    hash_free();
    stop_input();
    terminate_log();
}

// Every table of the engine in start-up order, without the setup file, the
// threads, the log or the knowledge files: for tests and side programs.
void init_engine_tables() {
    clock_init();
    init_phase_limits();
    init_zobrist();
    hash_alloc_all();
    init_geometry();
    init_eval_tables();
    nnue_startup();
    init_attacks();
    new_game();
}
