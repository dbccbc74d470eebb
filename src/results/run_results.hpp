// The results of runs as data for scripts and spreadsheets: JSON (one object per run), the same
// tree as Python objects (RunTree), and flat rows (RowColumns: the CSV, and pelorantis.rows() in
// Python). Numbers are given in full (the shortest text that reads back to the same double); the
// report's rounding is base::FormatFixed.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/version.hpp"
#include "base/numeric.hpp"
#include "core/measure.hpp"
#include "core/run_result.hpp"
#include "core/run_values.hpp"

namespace results {

// One run: where its values came from (a parameter file, or "the values given"), its input and
// result, and the files it wrote (as the program names them; empty when it wrote none).
nlohmann::ordered_json RunJson(const std::string& source, const core::RunInput& input,
                               const core::RunResult& result, const std::vector<std::string>& files);

// The CSV's header: the names of RowColumns.
std::string CsvHeader();
// The run's flat rows (RunRows) as CR LF lines: one per candidate (accepted or not; see the column
// "accepted"), and one with empty spot and candidate fields for a vector without any.
std::string CsvRows(const std::string& source, const core::RunResult& result);

// A file as the program names it (OUTPUT\\pelor.dat) as this system's path, relative to the
// working directory (OUTPUT/pelor.dat, in the letter case on disk).
std::string HostFilePath(const std::string& file);

// A stored (single) real as the double with the fewest digits that narrows back to it: 0.555 rather
// than 0.5550000071525574, and no information lost.
double Stored(float value);

// The fields of RunJson as a tree of any kind, built bottom-up by a Builder, so that the JSON and
// the Python module's dicts and lists cannot differ in a key, its place or a value's type:
//   typename Builder::Value           a node, moved into its parent
//   Value Object(), Value Array()     an empty object, an empty array
//   void Add(Value& object, const char* key, V&& value)
//                                     the next field; the key is a string literal, each once
//   void Append(Value& array, V&& value)
//   Value Null()                      nothing there (a reading not matched, a plan not worked out)
// where a V is a Value or one of bool, int, std::uint8_t, double, const char*, std::string. A
// stored real arrives as Stored(value), never as a float.
template <typename Builder>
typename Builder::Value RunTree(Builder& b, const std::string& source, const core::RunInput& input,
                                const core::RunResult& result, const std::vector<std::string>& files);

// The walk of RunTree, one level of the tree to a function.

// A (Q, P) as every tree gives it: Q's symbol, its number 1..4, and P, each of the type it comes in.
template <typename Builder, typename Q, typename P>
void AddQP(Builder& b, typename Builder::Value& object, Q q, P p) {
    b.Add(object, "q", core::QLabelTable[q]);
    b.Add(object, "qNumber", q);
    b.Add(object, "p", p);
}

template <typename Builder>
typename Builder::Value PointTree(Builder& b, double x, double y) {
    typename Builder::Value point = b.Object();
    b.Add(point, "x", x);
    b.Add(point, "y", y);
    return point;
}

template <typename Builder>
typename Builder::Value CandidateTree(Builder& b, const core::Candidate& c) {
    typename Builder::Value indices = b.Array();
    for (const int h : c.indices) b.Append(indices, h);
    typename Builder::Value candidate = b.Object();
    b.Add(candidate, "slot", c.slot);
    b.Add(candidate, "referenceRow", c.referenceRow);
    b.Add(candidate, "traceRow", c.traceRow);
    b.Add(candidate, "indices", std::move(indices));
    b.Add(candidate, "theta", c.theta);
    b.Add(candidate, "delta", Stored(c.delta));
    b.Add(candidate, "x", c.x);
    b.Add(candidate, "y", c.y);
    b.Add(candidate, "z", c.z);
    b.Add(candidate, "accepted", c.accepted);
    b.Add(candidate, "tiltFromG", core::TiltFromG(c.theta, c.traceRow));
    return candidate;
}

// Where a spot of this kind stands: its angle to the ten-fold axis (the trace row's, or 90 at the
// corners G and H) and the azimuth of its edge (18 for A-G, 0 for A-H), in degrees.
inline double SpotAngleToAxis(const core::VectorResult& v, const core::Spot& s) {
    const int row = core::TraceRowOfKind[s.kind];
    return row == 0 ? 90.0 : Stored(v.traceAngles[static_cast<std::size_t>(row - 1)]);
}
inline double SpotAzimuth(const core::Spot& s) {
    return s.kind <= 3 ? 18.0 : 0.0;
}

template <typename Builder>
typename Builder::Value SpotTree(Builder& b, const core::VectorResult& v, const core::Spot& s) {
    typename Builder::Value candidates = b.Array();
    for (const core::Candidate& c : s.candidates) b.Append(candidates, CandidateTree(b, c));
    typename Builder::Value spot = b.Object();
    b.Add(spot, "number", s.number);
    b.Add(spot, "kind", s.kind);
    b.Add(spot, "plot", PointTree(b, s.plot.x, s.plot.y));
    typename Builder::Value screen = b.Object();
    b.Add(screen, "x", s.screenX);
    b.Add(screen, "y", s.screenY);
    b.Add(spot, "screen", std::move(screen));
    b.Add(spot, "candidates", std::move(candidates));
    b.Add(spot, "angleToAxis", SpotAngleToAxis(v, s));
    b.Add(spot, "azimuth", SpotAzimuth(s));
    return spot;
}

template <typename Builder>
typename Builder::Value VectorTree(Builder& b, int number, const core::VectorResult& v) {
    typename Builder::Value rows = b.Array();
    int row = 0;
    for (const core::TraceRow& r : v.traceRows) {
        typename Builder::Value entry = b.Object();
        b.Add(entry, "row", ++row);
        b.Add(entry, "angleToAxis", Stored(r.angleToAxis));
        b.Add(entry, "angleBetweenVectors", Stored(r.angleBetweenVectors));
        b.Add(entry, "tiltFromG", core::TiltFromG(r.angleToAxis, row));
        b.Append(rows, std::move(entry));
    }
    typename Builder::Value spots = b.Array();
    for (const core::Spot& s : v.spots) b.Append(spots, SpotTree(b, v, s));
    typename Builder::Value vector = b.Object();
    b.Add(vector, "vector", number);
    AddQP(b, vector, v.q, v.p);
    b.Add(vector, "qFactor", Stored(v.qFactor));
    b.Add(vector, "alpha", Stored(v.alpha));
    b.Add(vector, "alphaDegrees", base::Degrees(v.alpha));
    b.Add(vector, "traceTable", std::move(rows));
    b.Add(vector, "spots", std::move(spots));
    // Q as the report prints it ("Q=1.61803" for t): the reciprocal of qFactor.
    b.Add(vector, "qReport", 1.0 / static_cast<double>(v.qFactor));
    return vector;
}

template <typename Builder>
typename Builder::Value RunTree(Builder& b, const std::string& source, const core::RunInput& input,
                                const core::RunResult& result, const std::vector<std::string>& files) {
    typename Builder::Value inputVectors = b.Array();
    for (const core::ReciprocalVector& v : input.vectors) {
        typename Builder::Value given = b.Object();
        AddQP(b, given, v.q, v.p);
        b.Append(inputVectors, std::move(given));
    }
    typename Builder::Value inputTree = b.Object();
    b.Add(inputTree, "phase", core::PhaseNames[result.phase]);
    b.Add(inputTree, "phaseNumber", result.phase);
    b.Add(inputTree, "axialRatio", Stored(result.axialRatio));
    b.Add(inputTree, "vectors", std::move(inputVectors));
    typename Builder::Value vectors = b.Array();
    int number = 0;
    for (const core::VectorResult& v : result.vectors) b.Append(vectors, VectorTree(b, ++number, v));
    typename Builder::Value written = b.Array();
    for (const std::string& file : files) b.Append(written, file);
    typename Builder::Value run = b.Object();
    b.Add(run, "source", source);
    b.Add(run, "input", std::move(inputTree));
    b.Add(run, "vectors", std::move(vectors));
    b.Add(run, "files", std::move(written));
    typename Builder::Value paths = b.Array();
    for (const std::string& file : files) b.Append(paths, HostFilePath(file));
    b.Add(run, "paths", std::move(paths));
    b.Add(run, "version", app::InterfaceVersion);
    return run;
}

// A measurement ranked (core::RankMeasurement): what was measured, every (Q, P) of the phase best
// first, and the plan of the first (or of the one core::PlanFor chose).
template <typename Builder>
typename Builder::Value MeasureTree(Builder& b, const core::MeasureInput& input,
                                    const core::MeasureResult& result) {
    typename Builder::Value measured = b.Object();
    b.Add(measured, "phase", core::PhaseNames[input.phase]);
    b.Add(measured, "phaseNumber", input.phase);
    input.psi ? b.Add(measured, "psi", *input.psi) : b.Add(measured, "psi", b.Null());
    input.rho ? b.Add(measured, "rho", *input.rho) : b.Add(measured, "rho", b.Null());
    typename Builder::Value tilts = b.Array();
    for (const core::TiltReading& r : input.tilts) {
        typename Builder::Value reading = b.Object();
        b.Add(reading, "tx", r.tx);
        b.Add(reading, "ty", r.ty);
        b.Append(tilts, std::move(reading));
    }
    b.Add(measured, "tilts", std::move(tilts));
    if (input.g) {
        typename Builder::Value g = b.Object();
        b.Add(g, "tx", input.g->tx);
        b.Add(g, "ty", input.g->ty);
        b.Add(measured, "g", std::move(g));
    } else {
        b.Add(measured, "g", b.Null());
    }
    b.Add(measured, "sigmaAngle", input.sigmaAngle);
    b.Add(measured, "sigmaRatio", input.sigmaRatio);
    typename Builder::Value holder = b.Object();
    b.Add(holder, "tx", input.holderLimits.tx);
    b.Add(holder, "ty", input.holderLimits.ty);
    b.Add(measured, "holderLimits", std::move(holder));
    input.eta ? b.Add(measured, "eta", *input.eta) : b.Add(measured, "eta", b.Null());
    b.Add(measured, "maxP", input.maxP > 0 ? input.maxP : core::MaxWindowP(input.phase));

    const auto rowsOf = [&b](const std::vector<int>& rows) {
        typename Builder::Value array = b.Array();
        for (const int row : rows) b.Append(array, row);
        return array;
    };
    typename Builder::Value ranking = b.Array();
    for (const core::Hypothesis& h : result.ranking) {
        typename Builder::Value ties = b.Array();
        for (const int tie : h.ties) b.Append(ties, tie + 1);
        typename Builder::Value elsewhere = b.Array();
        for (const std::string& set : h.sameAlphaElsewhere) b.Append(elsewhere, set);
        typename Builder::Value assignments = b.Array();
        for (const core::TiltAssignment& fit : h.assignments) {
            typename Builder::Value assignment = b.Object();
            b.Add(assignment, "rows", rowsOf(fit.rows));
            b.Add(assignment, "chi2", fit.chi2);
            b.Append(assignments, std::move(assignment));
        }
        typename Builder::Value entry = b.Object();
        AddQP(b, entry, h.q, h.p);
        b.Add(entry, "alphaDegrees", h.alpha);
        b.Add(entry, "rho", h.rho);
        b.Add(entry, "chi2", h.chi2);
        b.Add(entry, "weight", h.weight);
        b.Add(entry, "tiltRows", rowsOf(h.tiltRows));
        b.Add(entry, "assignments", std::move(assignments));
        b.Add(entry, "ties", std::move(ties));
        b.Add(entry, "sameAlphaElsewhere", std::move(elsewhere));
        b.Append(ranking, std::move(entry));
    }

    typename Builder::Value planRows = b.Array();
    for (const core::PlanRow& row : result.plan) {
        typename Builder::Value axes = b.Array();
        for (const core::PlanZoneAxis& axis : row.zoneAxes) {
            typename Builder::Value indices = b.Array();
            for (const int h : axis.indices) b.Append(indices, h);
            typename Builder::Value zoneAxis = b.Object();
            b.Add(zoneAxis, "indices", std::move(indices));
            b.Add(zoneAxis, "theta", axis.theta);
            b.Add(zoneAxis, "delta", axis.delta);
            b.Add(zoneAxis, "tiltFromG", axis.tiltFromG);
            b.Append(axes, std::move(zoneAxis));
        }
        typename Builder::Value entry = b.Object();
        b.Add(entry, "row", row.row);
        b.Add(entry, "theta", row.theta);
        b.Add(entry, "tiltFromG", row.tiltFromG);
        if (row.matchedReading >= 0) {
            b.Add(entry, "matchedReading", row.matchedReading + 1);
            b.Add(entry, "residual", row.residual);
        } else {
            b.Add(entry, "matchedReading", b.Null());
            b.Add(entry, "residual", b.Null());
        }
        if (row.holder) {
            typename Builder::Value reading = b.Object();
            b.Add(reading, "tx", row.holder->tx);
            b.Add(reading, "ty", row.holder->ty);
            b.Add(entry, "holder", std::move(reading));
            b.Add(entry, "reachable", row.reachable);
        } else {
            b.Add(entry, "holder", b.Null());
            b.Add(entry, "reachable", b.Null());
        }
        b.Add(entry, "zoneAxes", std::move(axes));
        b.Append(planRows, std::move(entry));
    }
    typename Builder::Value plan = b.Object();
    if (result.planned < result.ranking.size()) {
        b.Add(plan, "q", core::QLabelTable[result.ranking[result.planned].q]);
        b.Add(plan, "p", result.ranking[result.planned].p);
    }
    b.Add(plan, "holderPlanned", result.holderPlanned);
    // The rows of every other matching of the readings that fits as well (chi-square within 1).
    b.Add(plan, "ambiguous", result.ambiguous);
    typename Builder::Value alternatives = b.Array();
    if (result.planned < result.ranking.size()) {
        const std::vector<core::TiltAssignment>& fits = result.ranking[result.planned].assignments;
        for (std::size_t i = 1; i < fits.size(); ++i) b.Append(alternatives, rowsOf(fits[i].rows));
    }
    b.Add(plan, "alternativeRows", std::move(alternatives));
    b.Add(plan, "rows", std::move(planRows));

    typename Builder::Value tree = b.Object();
    b.Add(tree, "measurement", std::move(measured));
    b.Add(tree, "ranking", std::move(ranking));
    b.Add(tree, "plan", std::move(plan));
    b.Add(tree, "version", app::InterfaceVersion);
    return tree;
}

// The same as JSON.
nlohmann::ordered_json MeasureJson(const core::MeasureInput& input, const core::MeasureResult& result);

// The flat rows of a run, read off its tree (RunTree's fields): one row per candidate with the
// fields of its run, vector, spot and trace row beside its own, and one row for a vector without
// any candidate, whose spot, trace row and candidate fields are empty, so that no run and no vector
// goes missing. The CSV and Python's rows() both take their columns from this one table: a name,
// its place and where its value sits cannot differ between them.

// The object of the tree a column's value belongs to.
enum class RowLevel { Run, Input, Vector, Spot, TraceRow, Candidate };

struct RowColumn {
    const char* name;
    RowLevel level;
    const char* key;              // the field of that object
    const char* inner = nullptr;  // a field inside it (plot's "x"), or
    int item = -1;                // an item of the array it holds (indices 0..5)
};

// The columns of the first CSV keep their places; those added since follow them.
inline constexpr std::array<RowColumn, 38> RowColumns{{
    {"source", RowLevel::Run, "source"},
    {"phase", RowLevel::Input, "phase"},
    {"vector", RowLevel::Vector, "vector"},
    {"q", RowLevel::Vector, "q"},
    {"p", RowLevel::Vector, "p"},
    {"spot", RowLevel::Spot, "number"},
    {"kind", RowLevel::Spot, "kind"},
    {"plotX", RowLevel::Spot, "plot", "x"},
    {"plotY", RowLevel::Spot, "plot", "y"},
    {"screenX", RowLevel::Spot, "screen", "x"},
    {"screenY", RowLevel::Spot, "screen", "y"},
    {"slot", RowLevel::Candidate, "slot"},
    {"referenceRow", RowLevel::Candidate, "referenceRow"},
    {"traceRow", RowLevel::Candidate, "traceRow"},
    {"h1", RowLevel::Candidate, "indices", nullptr, 0},
    {"h2", RowLevel::Candidate, "indices", nullptr, 1},
    {"h3", RowLevel::Candidate, "indices", nullptr, 2},
    {"h4", RowLevel::Candidate, "indices", nullptr, 3},
    {"h5", RowLevel::Candidate, "indices", nullptr, 4},
    {"h6", RowLevel::Candidate, "indices", nullptr, 5},
    {"theta", RowLevel::Candidate, "theta"},
    {"delta", RowLevel::Candidate, "delta"},
    {"x", RowLevel::Candidate, "x"},
    {"y", RowLevel::Candidate, "y"},
    {"z", RowLevel::Candidate, "z"},
    {"accepted", RowLevel::Candidate, "accepted"},
    {"tiltFromG", RowLevel::Candidate, "tiltFromG"},
    {"phaseNumber", RowLevel::Input, "phaseNumber"},
    {"axialRatio", RowLevel::Input, "axialRatio"},
    {"qNumber", RowLevel::Vector, "qNumber"},
    {"qFactor", RowLevel::Vector, "qFactor"},
    {"qReport", RowLevel::Vector, "qReport"},
    {"alpha", RowLevel::Vector, "alpha"},
    {"alphaDegrees", RowLevel::Vector, "alphaDegrees"},
    {"spotAngleToAxis", RowLevel::Spot, "angleToAxis"},
    {"azimuth", RowLevel::Spot, "azimuth"},
    {"traceAngleToAxis", RowLevel::TraceRow, "angleToAxis"},
    {"version", RowLevel::Run, "version"},
}};

// RunRows reads the tree through a Reader of any kind (nlohmann's JSON, Python's dicts and lists):
//   typename Reader::Node                      a node of the tree
//   Node Field(const Node& object, const char* key)   a field, which must be there
//   std::size_t Size(const Node& array), Node Item(const Node& array, std::size_t index)
//   long Whole(const Node& value)              an int of the tree (a candidate's trace row)
// and hands each row to `row` as the value of each column, in RowColumns' order, or nothing.
template <typename Reader>
using RowValues = std::array<std::optional<typename Reader::Node>, RowColumns.size()>;

template <typename Reader, typename Row>
void RunRows(Reader& r, const typename Reader::Node& run, Row&& row) {
    using Node = typename Reader::Node;
    constexpr std::size_t Levels = static_cast<std::size_t>(RowLevel::Candidate) + 1;
    std::array<std::optional<Node>, Levels> at;
    const auto level = [&at](RowLevel l) -> std::optional<Node>& { return at[static_cast<std::size_t>(l)]; };
    const auto emit = [&] {
        RowValues<Reader> values;
        for (std::size_t i = 0; i < RowColumns.size(); ++i) {
            const RowColumn& column = RowColumns[i];
            const std::optional<Node>& object = level(column.level);
            if (!object) continue;
            Node value = r.Field(*object, column.key);
            if (column.inner) value = r.Field(value, column.inner);
            if (column.item >= 0) value = r.Item(value, static_cast<std::size_t>(column.item));
            values[i] = std::move(value);
        }
        row(values);
    };
    level(RowLevel::Run) = run;
    level(RowLevel::Input) = r.Field(run, "input");
    const Node vectors = r.Field(run, "vectors");
    for (std::size_t i = 0, n = r.Size(vectors); i < n; ++i) {
        const Node vector = r.Item(vectors, i);
        level(RowLevel::Vector) = vector;
        const Node table = r.Field(vector, "traceTable");
        const Node spots = r.Field(vector, "spots");
        bool any = false;
        for (std::size_t j = 0, m = r.Size(spots); j < m; ++j) {
            const Node spot = r.Item(spots, j);
            level(RowLevel::Spot) = spot;
            const Node candidates = r.Field(spot, "candidates");
            for (std::size_t k = 0, c = r.Size(candidates); k < c; ++k) {
                const Node candidate = r.Item(candidates, k);
                level(RowLevel::Candidate) = candidate;
                // A vector whose table ends early compares its last spots with rows it does not
                // have (the vector before's angles): no trace row of its own to show then.
                const long traceRow = r.Whole(r.Field(candidate, "traceRow"));
                if (traceRow >= 1 && static_cast<std::size_t>(traceRow) <= r.Size(table))
                    level(RowLevel::TraceRow) = r.Item(table, static_cast<std::size_t>(traceRow - 1));
                else
                    level(RowLevel::TraceRow).reset();
                emit();
                any = true;
            }
        }
        for (const RowLevel l : {RowLevel::Spot, RowLevel::TraceRow, RowLevel::Candidate}) level(l).reset();
        if (!any) emit();
    }
}

}  // namespace results
