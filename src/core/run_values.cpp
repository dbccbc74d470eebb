#include "core/run_values.hpp"

#include <charconv>
#include <cmath>

#include "base/dos_path.hpp"

namespace core {

const IndexedArray<const char*, 1, 8> PhaseNames{{"T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"}};
const IndexedArray<const char*, 1, 4> QLabelTable{{"t", "1", "1/t", "1/tt"}};
const IndexedArray<float, 1, 8> DefaultAxialRatio{
    {4.236f, 8.472f, 12.708f, 16.944f, 21.18f, 25.416f, 29.652f, 33.888f}};

std::string ValueRange::Refusal(std::int64_t value) const {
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

bool ParseWholeNumber(std::string_view word, std::int64_t& value) {
    const char* begin = word.data();
    const char* const end = word.data() + word.size();
    // from_chars takes a "-" but no "+"; "+-1" is no number.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') return false;
    }
    std::int64_t number = 0;
    const auto [rest, error] = std::from_chars(begin, end, number);
    if (error != std::errc{} || rest != end) return false;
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

PhaseOrRefusal PhaseOfName(std::string_view text) {
    for (int phase = 1; phase <= 8; ++phase)
        if (text == PhaseNames[phase]) return {phase, {}};
    std::string refusal = "phase \"" + base::EchoedValue(text) + "\" is not a phase: write one of ";
    for (int phase = 1; phase <= 8; ++phase)
        refusal += std::string(phase > 1 ? ", " : "") + PhaseNames[phase];
    // What was most likely meant: the name in another case, or the number a parameter file writes.
    std::int64_t number = 0;
    if (const int meant = PhaseNumberOf(std::string(text)); meant != 0)
        refusal += std::string(" (with a capital T: ") + PhaseNames[meant] + ")";
    else if (ParseWholeNumber(text, number) && PhaseRange.Contains(number))
        refusal += " (a parameter file's phase " + std::to_string(number) + " is " +
                   PhaseNames[static_cast<int>(number)] + ")";
    return {0, refusal};
}

int QNumberOf(const std::string& symbol) {
    for (int q = 1; q <= 4; ++q)
        if (symbol == QLabelTable[q]) return q;
    return 0;
}

namespace {

// A given value as a reason shows it: a text quoted, as it came, a value of another kind as its
// caller shows it; either with its unprintable bytes escaped.
std::string Shown(const GivenValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return "\"" + base::EchoedValue(*text) + "\"";
    return base::EchoedValue(std::get<ShownValue>(value).text);
}

// The whole number a value gives, from a number or its text; false for anything else.
bool WholeNumberOf(const GivenValue& value, std::int64_t& number) {
    if (const auto* given = std::get_if<std::int64_t>(&value)) {
        number = *given;
        return true;
    }
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr && ParseWholeNumber(*text, number);
}

}  // namespace

std::string RunInputFromGiven(const GivenValue& phaseGiven, const std::vector<GivenPair>& vectors,
                              RunInput& input) {
    const auto* phaseText = std::get_if<std::string>(&phaseGiven);
    int phase = phaseText != nullptr ? PhaseNumberOf(*phaseText) : 0;
    if (phase == 0) {
        std::int64_t number = 0;
        if (!WholeNumberOf(phaseGiven, number))
            return "phase is neither T2..T16 nor a whole number: " + Shown(phaseGiven);
        if (!PhaseRange.Contains(number)) return PhaseRange.Refusal(number);
        phase = static_cast<int>(number);
    }
    const auto count = static_cast<std::int64_t>(vectors.size());
    if (!VectorCountRange.Contains(count)) return VectorCountRange.Refusal(count);
    RunInput checked{phase, DefaultAxialRatio[phase], {}};
    for (const GivenPair& v : vectors) {
        int q = 0;
        if (const auto* number = std::get_if<std::int64_t>(&v.q)) {
            if (!QRange.Contains(*number)) return QRange.Refusal(*number);
            q = static_cast<int>(*number);
        } else if (const auto* symbol = std::get_if<std::string>(&v.q)) {
            q = QNumberOf(*symbol);
        }
        if (q == 0) return "q " + Shown(v.q) + " is not one of t, 1, 1/t, 1/tt";
        std::int64_t p = 0;
        if (!WholeNumberOf(v.p, p)) return "p is not a whole number: " + Shown(v.p);
        if (!PRange.Contains(p)) return PRange.Refusal(p);
        checked.vectors.push_back({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)});
    }
    input = checked;
    return {};
}

std::string RunInputFromValues(const std::string& phase, const std::vector<GivenVector>& vectors,
                               RunInput& input) {
    std::vector<GivenPair> given;
    given.reserve(vectors.size());
    for (const GivenVector& v : vectors) given.push_back({v.q, v.p});
    return RunInputFromGiven(phase, given, input);
}

}  // namespace core
