// Match figures: Elo with its 95 % interval, likelihood of superiority and the
// sequential test, all from the pentanomial counts of game pairs (one opening
// played with both colours), whose variance carries the pairing's correlation.
#pragma once

#include <array>
#include <string>

// Pairs by the first engine's pair score: [0] 0, [1] 0.5, [2] 1, [3] 1.5, [4] 2.
using Pentanomial = std::array<long, 5>;

struct EloFigures {
    double elo = 0, low = 0, high = 0;  // 95 % interval
    double los = 0.5;                   // probability that the first engine is stronger
    double score = 0.5;                 // mean score per game
};

// Elo difference of a score in (0, 1); +-inf outside.
double elo_of_score(double score);
double score_of_elo(double elo);

EloFigures elo_figures(const Pentanomial& p);

// Log-likelihood ratio of the generalized SPRT (normal approximation) for
// H1: elo = elo1 against H0: elo = elo0. Logistic bounds are ordinary Elo;
// normalized bounds are scaled by the per-game standard deviation.
enum class SprtModel { Logistic, Normalized };
double sprt_llr(const Pentanomial& p, double elo0, double elo1, SprtModel model);

struct SprtBounds {
    double lower, upper;  // accept H0 at or below lower, H1 at or above upper
};
SprtBounds sprt_bounds(double alpha, double beta);
