// Match figures (see stats.h).
#include "stats.h"

#include <cmath>
#include <limits>

namespace {

constexpr double PAIR_SCORE[5] = {0.0, 0.25, 0.5, 0.75, 1.0};  // per game

// Pairs, mean score per game and the variance of a pair's mean score.
struct Moments {
    double n = 0, mean = 0.5, variance = 0;
};

Moments moments(const Pentanomial& p) {
    Moments m;
    for (long c : p) m.n += double(c);
    if (m.n == 0) return m;
    double sum = 0;
    for (int i = 0; i < 5; i++) sum += double(p[i]) * PAIR_SCORE[i];
    m.mean = sum / m.n;
    double sq = 0;
    for (int i = 0; i < 5; i++) sq += double(p[i]) * (PAIR_SCORE[i] - m.mean) * (PAIR_SCORE[i] - m.mean);
    m.variance = sq / m.n;
    return m;
}

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

}  // namespace

double elo_of_score(double score) {
    if (score <= 0) return -std::numeric_limits<double>::infinity();
    if (score >= 1) return std::numeric_limits<double>::infinity();
    return -400.0 * std::log10(1.0 / score - 1.0);
}

double score_of_elo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

EloFigures elo_figures(const Pentanomial& p) {
    EloFigures f;
    Moments m = moments(p);
    f.score = m.mean;
    f.elo = elo_of_score(m.mean);
    if (m.n == 0) return f;
    const double error = std::sqrt(m.variance / m.n);
    f.low = elo_of_score(m.mean - 1.959963984540054 * error);
    f.high = elo_of_score(m.mean + 1.959963984540054 * error);
    f.los = error > 0 ? normal_cdf((m.mean - 0.5) / error) : (m.mean > 0.5 ? 1.0 : m.mean < 0.5 ? 0.0 : 0.5);
    return f;
}

double sprt_llr(const Pentanomial& p, double elo0, double elo1, SprtModel model) {
    Moments m = moments(p);
    // Too few pairs, or all alike: no evidence yet.
    if (m.n < 2 || m.variance <= 0) return 0;
    double s0, s1;
    if (model == SprtModel::Logistic) {
        s0 = score_of_elo(elo0);
        s1 = score_of_elo(elo1);
    } else {
        // Normalized Elo: 800 / ln 10 times the score excess per standard
        // deviation of a game's score (a pair's deviation times sqrt 2).
        const double per_game_sd = std::sqrt(2.0 * m.variance);
        const double scale = 800.0 / std::log(10.0);
        s0 = 0.5 + elo0 / scale * per_game_sd;
        s1 = 0.5 + elo1 / scale * per_game_sd;
    }
    return m.n * (s1 - s0) * (2.0 * m.mean - s0 - s1) / (2.0 * m.variance);
}

SprtBounds sprt_bounds(double alpha, double beta) {
    return {std::log(beta / (1.0 - alpha)), std::log((1.0 - beta) / alpha)};
}
