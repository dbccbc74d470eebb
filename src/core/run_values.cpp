#include "core/run_values.hpp"

#include <charconv>
#include <cmath>

namespace core {

const IndexedArray<const char*, 1, 8> PhaseNames{{"T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"}};
const IndexedArray<const char*, 1, 4> QLabelTable{{"t", "1", "1/t", "1/tt"}};
const IndexedArray<float, 1, 8> DefaultAxialRatio{
    {4.236f, 8.472f, 12.708f, 16.944f, 21.18f, 25.416f, 29.652f, 33.888f}};

std::string ValueRange::Refusal(long value) const {
    return std::string(name) + " " + std::to_string(value) + " is not in " + std::to_string(low) + ".." +
           std::to_string(high);
}

std::string RunInputProblem(const RunInput& input) {
    if (!PhaseRange.Contains(input.phase)) return PhaseRange.Refusal(input.phase);
    const long count = static_cast<long>(input.vectors.size());
    if (!VectorCountRange.Contains(count)) return VectorCountRange.Refusal(count);
    for (const ReciprocalVector& v : input.vectors) {
        if (!QRange.Contains(v.q)) return QRange.Refusal(v.q);
        if (!PRange.Contains(v.p)) return PRange.Refusal(v.p);
    }
    if (!(input.axialRatio > 0.0f) || !std::isfinite(input.axialRatio)) return "c/a is not a positive number";
    return {};
}

bool ParseWholeNumber(const std::string& word, long& value) {
    if (word.empty()) {  // the file ended before the number
        value = 0;
        return true;
    }
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (*begin == '+') ++begin;
    long number = 0;
    const auto [rest, error] = std::from_chars(begin, end, number);
    if (error != std::errc{} || rest != end || begin == end || number < -32768 || number > 32767)
        return false;
    value = number;
    return true;
}

int PhaseNumberOf(const std::string& name) {
    for (int phase = 1; phase <= 8; ++phase) {
        const std::string known = PhaseNames[phase];
        if (name.size() == known.size() && (name[0] == 'T' || name[0] == 't') &&
            name.substr(1) == known.substr(1))
            return phase;
    }
    return 0;
}

int QNumberOf(const std::string& symbol) {
    for (int q = 1; q <= 4; ++q)
        if (symbol == QLabelTable[q]) return q;
    return 0;
}

std::string RunInputFromValues(const std::string& phaseText, const std::vector<GivenVector>& vectors,
                               RunInput& input) {
    int phase = PhaseNumberOf(phaseText);
    if (phase == 0) {
        long number = 0;
        if (phaseText.empty() || !ParseWholeNumber(phaseText, number))
            return "phase is neither T2..T16 nor a whole number: \"" + phaseText + "\"";
        if (!PhaseRange.Contains(number)) return PhaseRange.Refusal(number);
        phase = static_cast<int>(number);
    }
    const long count = static_cast<long>(vectors.size());
    if (!VectorCountRange.Contains(count)) return VectorCountRange.Refusal(count);
    RunInput checked{phase, DefaultAxialRatio[phase], {}};
    for (const GivenVector& v : vectors) {
        const int q = QNumberOf(v.q);
        if (q == 0) return "q \"" + v.q + "\" is not one of t, 1, 1/t, 1/tt";
        long p = 0;
        if (v.p.empty() || !ParseWholeNumber(v.p, p)) return "p is not a whole number: \"" + v.p + "\"";
        if (!PRange.Contains(p)) return PRange.Refusal(p);
        checked.vectors.push_back({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)});
    }
    input = checked;
    return {};
}

}  // namespace core
