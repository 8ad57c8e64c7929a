// The top of the engine: start-up, the main loop over the engine states,
// the completion of the engine's own moves and shutdown.
#pragma once

// Start-up in its fixed order; argv[0] is the engine's path, argv[1] the setup
// base name. Without `read_input` no input thread reads standard input.
void engine_startup(int argc, char** argv, bool read_input = true);
// "morvik bench [level [base]]": the benchmark at the level (0 when not
// given) with the setup file <base>.ini (morvik.ini), its summary with the
// node total and speed, and the exit status (0, or 2 for a bad level).
int command_line_bench(int argc, char** argv);
// Runs until a command processor asks the engine to stop.
void main_loop();
// Saves learning, frees the tables, closes the log.
void engine_shutdown();
// Every table of the engine, without files, threads or log: for tests and tools.
void init_engine_tables();

void decide_resign_and_draw();
// After an own-move search: decide, play, charge the clock, announce.
void complete_own_move();
// Charges the engine's clock for the move just played.
void charge_clock();
