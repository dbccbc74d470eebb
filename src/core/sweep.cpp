#include "core/sweep.hpp"

#include <cstdint>

#include "base/dos_path.hpp"
#include "core/run_values.hpp"

namespace core {
namespace {

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

std::string SweepRequestProblem(const SweepRequest& request) {
    for (const int phase : request.phases)
        if (!IsValidPhase(phase)) return PhaseRange.Refusal(phase);
    for (const int q : request.qs)
        if (!IsValidQ(q)) return QRange.Refusal(q);
    if (!PRange.Contains(request.pMin)) return PRange.Refusal(request.pMin);
    if (request.pMax != 0 && !PRange.Contains(request.pMax)) return PRange.Refusal(request.pMax);
    if (request.pMax != 0 && request.pMax < request.pMin) return "p runs from its least to its largest value";
    return {};
}

std::vector<RunInput> SweepInputs(const SweepRequest& request) {
    std::vector<int> phases = request.phases;
    std::vector<int> qs = request.qs;
    if (phases.empty()) phases = {1, 2, 3, 4, 5, 6, 7, 8};
    if (qs.empty()) qs = {1, 2, 3, 4};
    std::vector<RunInput> inputs;
    for (const int phase : phases) {
        const int pMax = request.pMax != 0 ? request.pMax : MaxWindowP(phase);
        for (const int q : qs)
            for (int p = request.pMin; p <= pMax; ++p)
                inputs.push_back({phase,
                                  DefaultAxialRatio[phase],
                                  {{static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)}}});
    }
    return inputs;
}

std::string SweepRequestFromText(const std::string& phases, const std::string& qs, const std::string& p,
                                 SweepRequest& request) {
    request = {};
    if (phases != "all") {
        for (const std::string& name : Split(phases)) {
            const PhaseOrRefusal phase = PhaseOfName(name);
            if (phase.phase == 0) return phase.refusal;
            request.phases.push_back(phase.phase);
        }
    }
    if (!qs.empty()) {
        for (const std::string& symbol : Split(qs)) {
            const int q = QNumberOf(symbol);
            if (q == 0) return "q \"" + base::EchoedValue(symbol) + "\" is not one of t, 1, 1/t, 1/tt";
            request.qs.push_back(q);
        }
    }
    if (!p.empty()) {
        const std::size_t dots = p.find("..");
        std::int64_t low = 0;
        std::int64_t high = 0;
        const bool read = dots == std::string::npos ? ParseWholeNumber(p, low) && (high = low, true)
                                                    : ParseWholeNumber(p.substr(0, dots), low) &&
                                                          ParseWholeNumber(p.substr(dots + 2), high);
        if (!read) return "p takes MIN..MAX or one number, e.g. 1..8, not \"" + base::EchoedValue(p) + "\"";
        if (!PRange.Contains(low)) return PRange.Refusal(low);
        if (!PRange.Contains(high)) return PRange.Refusal(high);
        request.pMin = static_cast<int>(low);
        request.pMax = static_cast<int>(high);
    }
    return SweepRequestProblem(request);
}

}  // namespace core
