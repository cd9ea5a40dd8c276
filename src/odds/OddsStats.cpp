// The figures of a set of runs, and the JSON of one run's result.
#include <algorithm>
#include <cmath>

#include "ai/ColorByGroup.h"
#include "ai/GroupRelations.h"
#include "odds/OddsJob.h"

namespace {
using json = nlohmann::json;

// Reads a list of counts that must have exactly `size` entries, one per group for its callers.
// After a false return `out` may hold the entries before the bad one, so it must not be used.
bool IntList(const json& v, size_t size, std::vector<int>& out) {
    if (!v.is_array() || v.size() != size) return false;
    out.clear();
    for (const json& n : v) {
        // Tested as long long before the get<int>, so a number too large for int is refused and
        // not narrowed.
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 100000) return false;
        out.push_back(n.get<int>());
    }
    return true;
}
}  // namespace

// The Wilson score interval of a win share, which keeps a sensible width at the extremes: 0 wins
// of 20 with z = 1.96 gives 0 to about 0.16, where the plain normal interval would shrink to
// nothing. Without runs it returns a default interval before the division by n.
WilsonInterval Wilson(int wins, int n, double z) {
    if (n <= 0) return {};
    const double p = static_cast<double>(wins) / n;
    const double z2n = z * z / n;
    const double denom = 1 + z2n;
    const double centre = (p + z2n / 2) / denom;
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / denom;
    // Rounding can push an end just past 0 or 1: with no wins `centre` and `half` are equal on
    // paper.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

Color OddsGroupColour(int group) {
    if (group >= 0 && group <= 2) return ColorByGroup::Factors(group);
    // Groups without a tint of their own: colours far from red, green and blue.
    static const Color palette[] = {{1.0f, 0.6f, 0.1f}, {0.75f, 0.35f, 1.0f}, {0.1f, 0.85f, 0.9f},
                                    {1.0f, 0.9f, 0.2f}, {1.0f, 0.45f, 0.75f}, {0.85f, 0.85f, 0.85f}};
    // Groups 3 to 8 take the six colours in turn and 9 starts again with the first, since (9 - 3)
    // % 6 is 0. Negative numbers are sorted out first because their remainder could be a negative
    // index.
    return group < 0 ? palette[5] : palette[(group - 3) % 6];
}

// Gives "5 Rifleman" for one kind and "3 Brawler + 2 Pistol" for two.
std::string OddsGroupLabel(const OddsGroup& group) {
    std::string out;
    for (const OddsFighters& f : group.fighters) {
        if (!out.empty()) out += " + ";
        out += std::to_string(f.count) + " " + f.npc;
    }
    return out;
}

namespace {
std::string GroupName(int group) {
    const auto& names = GroupRelations::GroupNames();
    if (group >= 0 && static_cast<size_t>(group) < names.size()) return names[static_cast<size_t>(group)];
    return "Group " + std::to_string(group);
}
}  // namespace

nlohmann::json OddsRun::ToJson() const {
    json curveJson = json::array();
    for (const auto& sample : curve) curveJson.push_back(sample);
    // Negative `winner` and `timeToWin` stand for "none" and go out as null; FromJson turns null
    // back into -1. "sampleSeconds" is written for other readers, as FromJson does not take it.
    return {{"odds", 1},
            {"seed", seed},
            {"winner", winner < 0 ? json(nullptr) : json(winner)},
            {"undecided", undecided},
            {"placed", placed},
            {"survivors", survivors},
            {"seconds", seconds},
            {"timeToWin", timeToWin < 0 ? json(nullptr) : json(timeToWin)},
            {"sampleSeconds", kOddsSampleSeconds},
            {"curve", curveJson}};
}

// Checks the members in turn and names the first bad one. `groups` is the number of groups in the
// spec, and each per-group list must have that length. `out` changes only when the whole result is
// good.
bool OddsRun::FromJson(const nlohmann::json& v, size_t groups, OddsRun& out, std::string& error) {
    auto bad = [&](const char* member) {
        error = std::string("the worker's result has no valid \"") + member + "\"";
        return false;
    };
    if (!v.is_object() || !v.contains("odds")) return bad("odds");
    OddsRun r;
    // The parser stores only non-negative integers as unsigned, so this refuses a negative seed as
    // well as a fraction.
    if (!v.contains("seed") || !v["seed"].is_number_unsigned()) return bad("seed");
    r.seed = v["seed"].get<uint32_t>();
    if (!v.contains("winner") || !(v["winner"].is_null() || v["winner"].is_number_integer())) return bad("winner");
    r.winner = v["winner"].is_null() ? -1 : v["winner"].get<int>();
    if (!v.contains("undecided") || !v["undecided"].is_boolean()) return bad("undecided");
    r.undecided = v["undecided"].get<bool>();
    if (!v.contains("placed") || !IntList(v["placed"], groups, r.placed)) return bad("placed");
    if (!v.contains("survivors") || !IntList(v["survivors"], groups, r.survivors)) return bad("survivors");
    if (!v.contains("seconds") || !v["seconds"].is_number()) return bad("seconds");
    r.seconds = v["seconds"].get<double>();
    if (!v.contains("timeToWin") || !(v["timeToWin"].is_null() || v["timeToWin"].is_number())) return bad("timeToWin");
    r.timeToWin = v["timeToWin"].is_null() ? -1 : v["timeToWin"].get<double>();
    if (!v.contains("curve") || !v["curve"].is_array()) return bad("curve");
    for (const json& sample : v["curve"]) {
        std::vector<int> s;
        if (!IntList(sample, groups, s)) return bad("curve");
        r.curve.push_back(std::move(s));
    }
    out = std::move(r);
    return true;
}

OddsResult Summarise(const OddsSpec& spec, std::vector<OddsRun> runs, int asked) {
    // Runs may come in any order; sorting by seed gives the same result, with the same order of
    // `perRun` and `failedSeeds`, each time.
    std::sort(runs.begin(), runs.end(), [](const OddsRun& a, const OddsRun& b) { return a.seed < b.seed; });
    OddsResult r;
    r.runs = asked;
    const size_t groups = spec.groups.size();
    // The longest curve among the runs that did not fail; the mean curves below are made this
    // long.
    size_t samples = 0;
    for (const OddsRun& run : runs) {
        if (run.failed) {
            ++r.failed;
            r.failedSeeds.push_back(run.seed);
            continue;
        }
        ++r.completed;
        // `undecided` is tested first, so such a run is not counted under `noneStanding` as well.
        if (run.undecided) ++r.undecided;
        else if (run.winner < 0) ++r.noneStanding;
        samples = std::max(samples, run.curve.size());
    }
    for (size_t g = 0; g < groups; ++g) {
        OddsGroupFigures f;
        f.group = spec.groups[g].group;
        f.label = GroupName(f.group) + ": " + OddsGroupLabel(spec.groups[g]);
        f.colour = OddsGroupColour(f.group);
        double survivors = 0, timeToWin = 0;
        // Curves of 3 and 5 samples are averaged over 5: for k = 3 and 4 the shorter run adds its
        // survivor count.
        f.meanCurve.assign(samples, 0.0);
        for (const OddsRun& run : runs) {
            if (run.failed) continue;
            const int last = g < run.survivors.size() ? run.survivors[g] : 0;
            survivors += last;
            // `winner` is a group number, not an index: with groups 2 and 5, the second one wins
            // when `winner` is 5.
            if (run.winner == f.group) {
                ++f.wins;
                timeToWin += run.timeToWin;
            }
            // A run that ended early holds its last count to the end of the chart.
            for (size_t k = 0; k < samples; ++k)
                f.meanCurve[k] += k < run.curve.size() && g < run.curve[k].size() ? run.curve[k][g] : last;
        }
        // Undecided runs and those with nobody left stay in the divisor, so the rates may add up
        // to less than 1: 6 and 3 wins in 10 runs give 0.6 and 0.3.
        if (r.completed > 0) {
            f.winRate = static_cast<double>(f.wins) / r.completed;
            f.meanSurvivors = survivors / r.completed;
            for (double& m : f.meanCurve) m /= r.completed;
        }
        f.interval = Wilson(f.wins, r.completed);
        // Averaged over this group's wins only. Without a win the field keeps its default, and
        // ToJson writes a negative one as null.
        if (f.wins > 0) f.meanTimeToWin = timeToWin / f.wins;
        r.groups.push_back(std::move(f));
    }
    r.perRun = std::move(runs);
    return r;
}

nlohmann::json OddsResult::ToJson() const {
    json groupsJson = json::array();
    for (const OddsGroupFigures& f : groups)
        groupsJson.push_back({{"group", f.group},
                              {"label", f.label},
                              {"wins", f.wins},
                              {"winRate", f.winRate},
                              {"interval", json::array({f.interval.low, f.interval.high})},
                              {"meanSurvivors", f.meanSurvivors},
                              {"meanTimeToWin", f.meanTimeToWin < 0 ? json(nullptr) : json(f.meanTimeToWin)}});
    return {{"runs", runs},           {"completed", completed}, {"undecided", undecided},
            {"noneStanding", noneStanding}, {"failed", failed}, {"failedSeeds", failedSeeds},
            {"groups", groupsJson}};
}
