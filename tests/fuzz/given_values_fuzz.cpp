// The values of a run as the Python module hands them over (core::RunInputFromGiven, the one check
// the module calls): a phase and up to ten (q, p) pairs, each a whole number, a text or a value of
// another kind, one to a line of the input. A refusal's reason is printable ASCII, whatever bytes the values
// hold; what is taken is in range and is what was given (checked against a reading of its own here); a run
// from it computes without a stop; texts alone get the same answer through the batch tool's entry.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error_stop.hpp"
#include "core/indexing.hpp"
#include "core/run_values.hpp"
#include "fuzz_support.hpp"

namespace {

// One value from a line of the input: "i" and a whole number in decimal (0 when it is none), "s"
// and a text, any other first byte and the text of a value of another kind.
core::GivenValue ValueOf(std::string_view line) {
    if (line.empty()) return std::string();
    const std::string_view rest = line.substr(1);
    if (line[0] == 'i') {
        std::int64_t number = 0;
        std::from_chars(rest.data(), rest.data() + rest.size(), number);
        return number;
    }
    if (line[0] == 's') return std::string(rest);
    return core::ShownValue{std::string(rest)};
}

std::string Describe(const core::GivenValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return "text of " + std::to_string(text->size());
    return "shown value";
}

// A whole number as written ([+-]digits), read digit by digit; false when it is none or outside
// low..high (both small and positive).
bool WholeIn(const std::string& text, int low, int high, int& value) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (at == text.size()) return false;
    const bool negative = text[0] == '-';
    long number = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        number = number * 10 + (text[at] - '0');
        if (number > high) number = high + 1;  // large enough to refuse; no overflow
    }
    if (negative) return false;  // low is positive
    if (number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// The number a value gives in low..high, by this reading; 0 when it gives none. Texts are read as
// names or symbols first (`names`, 1-based), then as whole numbers unless `textAsNumber` is false.
int Expected(const core::GivenValue& value, int low, int high, const std::vector<std::string>& names,
             bool textAsNumber) {
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return *number >= low && *number <= high ? static_cast<int>(*number) : 0;
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (*text == names[i]) return static_cast<int>(i) + 1;
    int whole = 0;
    return textAsNumber && WholeIn(*text, low, high, whole) ? whole : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Lines: the phase, then q and p of each vector, ten vectors at most; a q without its p is dropped.
    std::vector<core::GivenValue> values;
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    while (!text.empty() && values.size() < 21) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        values.push_back(ValueOf(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    if (values.empty()) return 0;
    const core::GivenValue phase = values[0];
    std::vector<core::GivenPair> vectors;
    for (std::size_t i = 1; i + 1 < values.size(); i += 2) vectors.push_back({values[i], values[i + 1]});

    const core::RunInput untouched{5, 1.0f, {{2, 2}}};
    core::RunInput input = untouched;
    const std::string refusal = core::RunInputFromGiven(phase, vectors, input);

    // This reading's answer: the phase in any letter case of its T, Q by its symbol only when text.
    std::vector<std::string> phaseNames;
    if (const auto* text = std::get_if<std::string>(&phase); text != nullptr && !text->empty()) {
        for (int i = 1; i <= 8; ++i) {
            std::string name = core::PhaseNames[i];
            if ((*text)[0] == 't') name[0] = 't';
            phaseNames.push_back(name);
        }
    }
    const std::vector<std::string> qSymbols{"t", "1", "1/t", "1/tt"};
    const int expectedPhase = Expected(phase, 1, 8, phaseNames, true);
    bool acceptable = expectedPhase != 0 && !vectors.empty() &&
                      vectors.size() <= static_cast<std::size_t>(core::MaxVectors);
    std::vector<core::ReciprocalVector> expectedVectors;
    for (const core::GivenPair& v : vectors) {
        const int q = Expected(v.q, 1, 4, qSymbols, false);
        const int p = Expected(v.p, 1, 255, {}, true);
        acceptable = acceptable && q != 0 && p != 0;
        expectedVectors.push_back({static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(p)});
    }

    if (!refusal.empty()) {
        for (const char c : refusal)
            if (c < 32 || c > 126) fuzz::Fault("a byte of a value reached the reason raw: " + refusal);
        if (acceptable)
            fuzz::Fault("refused values in range: " + refusal + " (phase " + Describe(phase) + ")");
        if (input.phase != untouched.phase || input.vectors.size() != 1)
            fuzz::Fault("a refusal changed the input: " + refusal);
    } else {
        if (!acceptable) fuzz::Fault("took values out of range (phase " + Describe(phase) + ")");
        if (input.phase != expectedPhase) fuzz::Fault("took phase " + std::to_string(input.phase));
        if (input.axialRatio != core::DefaultAxialRatio[input.phase]) fuzz::Fault("took another c/a");
        if (input.vectors.size() != vectors.size()) fuzz::Fault("took another number of vectors");
        for (std::size_t i = 0; i < vectors.size(); ++i)
            if (input.vectors[i].q != expectedVectors[i].q || input.vectors[i].p != expectedVectors[i].p)
                fuzz::Fault("vector " + std::to_string(i + 1) + " taken as q " +
                            std::to_string(input.vectors[i].q) + " p " + std::to_string(input.vectors[i].p));
        if (const std::string why = core::RunInputProblem(input); !why.empty())
            fuzz::Fault("a run refuses the values taken: " + why);
        try {
            core::RunCarry carry;
            const core::RunResult result = core::ComputeRun(input, carry);
            if (result.phase != input.phase) fuzz::Fault("the run is of another phase");
        } catch (const base::Stop& stop) {
            fuzz::Fault("a run of the values taken stopped the program: " + std::string(stop.what()));
        } catch (const std::exception& error) {
            fuzz::Fault(std::string("a run of the values taken threw: ") + error.what());
        }
    }

    // Texts alone: the batch tool's entry answers the same.
    const auto* phaseText = std::get_if<std::string>(&phase);
    std::vector<core::GivenVector> texts;
    for (const core::GivenPair& v : vectors) {
        const auto* q = std::get_if<std::string>(&v.q);
        const auto* p = std::get_if<std::string>(&v.p);
        if (q == nullptr || p == nullptr) break;
        texts.push_back({*q, *p});
    }
    if (phaseText != nullptr && texts.size() == vectors.size()) {
        core::RunInput fromTexts = untouched;
        const std::string textRefusal = core::RunInputFromValues(*phaseText, texts, fromTexts);
        if (textRefusal != refusal)
            fuzz::Fault("the batch tool's entry says \"" + textRefusal + "\", not \"" + refusal + "\"");
        if (fromTexts.phase != input.phase || fromTexts.vectors.size() != input.vectors.size())
            fuzz::Fault("the batch tool's entry took other values");
    }
    return 0;
}
