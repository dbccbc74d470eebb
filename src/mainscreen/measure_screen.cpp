#include "mainscreen/measure_screen.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/text_conversions.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/simulated_pattern.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace mainscreen {
namespace {

constexpr const char* ScreenCopy = "tmp\\ms";
constexpr int Escape = 27;

// The panel over the drawing area, and its parts.
constexpr int PanelLeft = 122, PanelTop = 28, PanelWidth = 506, PanelHeight = 438;
// Twelve fields fit above the ranking only at 14 pixels a field; the boxes are 12 high.
constexpr int LabelX = 140, FieldX = 262, FieldWidth = 150, FieldTop = 62, FieldStep = 14;
constexpr int FieldCount = 12;  // phase, psi, rho, G, five readings, eta, two uncertainties
constexpr int ButtonX = 440, ButtonWidth = 150;
constexpr int ClearY = 62, CloseY = 84;
constexpr int RankingTop = 258, RankingStep = 14, RankingRows = 10;
constexpr int RowLeft = 134, RowRight = 616;

// The plan's panel, where the readout shows its candidates; it is as tall as its lines need.
// It is wider than the readout's for "rows could also be 0, 1 or 2, 3:" on one line.
constexpr int PlanLeft = 120, PlanTop = 26, PlanRight = 390;
constexpr std::size_t PlanLineLength = 32;  // characters, leaving a margin either side

enum Field { Phase, Psi, Rho, GReading, Tilt1, Tilt5 = Tilt1 + 4, Eta, Sigma, SigmaRatio };

int FieldY(int field) {
    return FieldTop + FieldStep * field;
}
int RankingY(int row) {
    return RankingTop + RankingStep * row;
}

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Label(int field) {
    if (field >= Tilt1 && field <= Tilt5) return "tilt " + std::to_string(field - Tilt1 + 1) + " (x, y)";
    static const char* const Labels[] = {"phase", "psi (deg)", "rho",       "G (x, y)",    "",         "", "",
                                         "",      "",          "eta (deg)", "sigma (deg)", "sigma rho"};
    return Labels[field];
}

// A holder's angle as typed: to the hundredth, one decimal at least.
std::string Angle(double value) {
    std::string text = Fixed(value, 2);
    if (text.back() == '0') text.pop_back();
    return text == "-0.0" ? "0.0" : text;
}

std::string ReadingText(const core::TiltReading& reading) {
    return Angle(reading.tx) + ", " + Angle(reading.ty);
}

std::string ValueText(const core::MeasureInput& m, int field) {
    switch (field) {
        case Phase:
            return core::PhaseNames[m.phase];
        case Psi:
            return m.psi ? Fixed(*m.psi, 2) : "-";
        case Rho:
            return m.rho ? Fixed(*m.rho, 3) : "-";
        case GReading:
            return m.g ? ReadingText(*m.g) : "-";
        case Eta:
            return m.eta ? Fixed(*m.eta, 2) : "-";
        case Sigma:
            return Fixed(m.sigmaAngle, 2);
        case SigmaRatio:
            return Fixed(m.sigmaRatio, 3);
        default: {
            const std::size_t k = static_cast<std::size_t>(field - Tilt1);
            return k < m.tilts.size() ? ReadingText(m.tilts[k]) : "-";
        }
    }
}

// A real written whole, as the options take it.
std::optional<double> Real(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "x, y" as the holder shows it.
std::optional<core::TiltReading> Reading(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto tx = Real(Trimmed(text.substr(0, comma)));
    const auto ty = Real(Trimmed(text.substr(comma + 1)));
    if (!tx || !ty) return std::nullopt;
    return core::TiltReading{*tx, *ty};
}

// Asks for the field's value: "-" clears it, Enter alone keeps it; what does not read beeps.
void AskField(core::MeasureInput& m, int field) {
    const std::string shown = ValueText(m, field);
    const std::string typed = Trimmed(ui::AskText(Label(field) + " : ", shown));
    if (typed == shown) return;
    const bool clear = typed == "-";
    if (field == Psi || field == Rho || field == Eta) {
        std::optional<double>& value = field == Psi ? m.psi : field == Rho ? m.rho : m.eta;
        if (clear) {
            value.reset();
        } else if (const auto read = Real(typed)) {
            value = *read;
        } else {
            ui::Beep();
        }
        return;
    }
    if (field == Sigma || field == SigmaRatio) {
        const auto read = Real(typed);
        if (read && *read > 0) {
            (field == Sigma ? m.sigmaAngle : m.sigmaRatio) = *read;
        } else {
            ui::Beep();
        }
        return;
    }
    const std::optional<core::TiltReading> reading = clear ? std::nullopt : Reading(typed);
    if (!clear && !reading) {
        ui::Beep();
        return;
    }
    if (field == GReading) {
        m.g = reading;
        return;
    }
    const std::size_t k = static_cast<std::size_t>(field - Tilt1);
    if (clear) {
        if (k < m.tilts.size()) m.tilts.erase(m.tilts.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (k < m.tilts.size()) {
        m.tilts[k] = *reading;
    } else {
        // A reading beyond the ones given goes after them: the readings stay in the order reached.
        m.tilts.push_back(*reading);
    }
}

void DrawField(const core::MeasureInput& m, int field) {
    const int y = FieldY(field);
    ui::DrawBevelPanel(FieldX, y - 2, FieldWidth, 12, ui::Black, ui::LightGray);
    ui::DrawShadowText(FieldX + 6, y, field == Phase ? ui::Yellow : ui::LightMagenta, ValueText(m, field));
}

void DrawPanel(const core::MeasureInput& m) {
    ui::HidePointer();
    ui::DrawDialogPanel(PanelLeft, PanelTop, PanelWidth, PanelHeight, ui::LightCyan);
    ui::DrawShadowText(LabelX, 40, ui::Yellow, "measure: V on the two-fold pattern G");
    for (int field = 0; field < FieldCount; ++field) {
        ui::DrawShadowText(LabelX, FieldY(field), ui::LightCyan, Label(field));
        DrawField(m, field);
    }
    const auto button = [](int y, const char* caption) {
        ui::DrawButton(ButtonX, y, ButtonWidth, 15, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::Cyan,
                       caption);
    };
    button(ClearY, "clear");
    button(CloseY, "close");
    ui::DrawShadowText(ButtonX, 114, ui::LightGray, "a field: type a value,");
    ui::DrawShadowText(ButtonX, 126, ui::LightGray, "- clears it");
    ui::DrawShadowText(ButtonX, 148, ui::LightGray, "G: the holder's x, y");
    ui::DrawShadowText(ButtonX, 160, ui::LightGray, "at the G pattern");
    ui::DrawShadowText(ButtonX, 172, ui::LightGray, "eta: the ten-fold row");
    ui::DrawShadowText(ButtonX, 184, ui::LightGray, "on the screen, from");
    ui::DrawShadowText(ButtonX, 196, ui::LightGray, "the holder's x to y");
    ui::DrawShadowText(LabelX, RankingTop - 18, ui::LightCyan, "     Q    P    alpha     chi2   weight");
    ui::DrawShadowText(LabelX, PanelTop + PanelHeight - 22, ui::LightGray,
                       "click a set: V1 := (Q, P), run it;  Esc: back");
    ui::ShowPointer();
}

// The ten best sets, or why there are none.
void DrawRanking(const core::MeasureInput& m, std::vector<core::Hypothesis>& shown) {
    ui::HidePointer();
    ui::FillArea(RowLeft - 4, RankingY(0) - 3, RowRight + 4, RankingY(RankingRows) + 2, ui::Black);
    shown.clear();
    if (const std::string problem = core::MeasureInputProblem(m); !problem.empty()) {
        // Two lines at most, broken at a blank.
        const std::size_t cut = problem.size() <= 58 ? problem.size() : problem.rfind(' ', 58);
        ui::DrawText(LabelX, RankingY(0), ui::LightGray, problem.substr(0, cut));
        if (cut < problem.size())
            ui::DrawText(LabelX, RankingY(1), ui::LightGray, base::CutText(problem.substr(cut + 1), 58));
    } else {
        const core::MeasureResult result = core::RankMeasurement(m);
        for (std::size_t i = 0; i < result.ranking.size() && i < RankingRows; ++i) {
            const core::Hypothesis& h = result.ranking[i];
            char text[96];
            std::snprintf(text, sizeof text, "%2zu %4s %4d %8.3f %8.2f %8.4f", i + 1, core::QLabelTable[h.q],
                          h.p, h.alpha, std::min(h.chi2, 99999.99), h.weight);
            std::string line = text;
            // Sets it cannot be told from: the almost-equal sign of the code page, and their places.
            if (!h.ties.empty()) {
                line += " \xF7";
                for (std::size_t t = 0; t < h.ties.size() && t < 3; ++t)
                    line += (t ? "," : "") + std::to_string(h.ties[t] + 1);
            }
            ui::DrawText(LabelX, RankingY(static_cast<int>(i)), i == 0 ? ui::LightGreen : ui::LightGray,
                         base::CutText(line, 58));
            shown.push_back(h);
        }
    }
    ui::ShowPointer();
}

std::string RowsText(const std::vector<int>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) text += (i ? ", " : "") + std::to_string(rows[i]);
    return text;
}

// The pieces filled into lines of the panel's width, a piece never broken; a piece too long for
// a line is cut.
std::vector<std::string> FillLines(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) {
        if (!lines.empty() && lines.back().size() + 1 + piece.size() <= PlanLineLength) {
            lines.back() += " " + piece;
        } else {
            lines.push_back(base::CutText(piece, PlanLineLength));
        }
    }
    return lines;
}

// When the readings fit other rows as well as the chosen ones: those rows, and what tells them.
std::vector<std::string> AmbiguityLines(const core::MeasureInput& m, const core::Hypothesis& chosen) {
    constexpr std::size_t MaxShown = 3;  // alternatives; the panel stays over the drawing area
    std::vector<std::string> pieces = {"rows", "could", "also", "be"};
    if (chosen.assignments.size() < 2) pieces = {"rows", "not", "told", "by", "the", "readings"};
    for (std::size_t i = 1; i < chosen.assignments.size() && i <= MaxShown; ++i) {
        if (i > 1) pieces.push_back("or");
        pieces.push_back(RowsText(chosen.assignments[i].rows));
    }
    if (chosen.assignments.size() > MaxShown + 1) pieces.insert(pieces.end(), {"or", "more"});
    pieces.back() += ":";
    std::vector<std::string> lines = FillLines(pieces);
    // With G named only another reading tells the rows.
    lines.push_back(m.g ? "add a reading" : "add a reading or name G");
    return lines;
}

// The plan of the set run: per trace row its tilt from G and, when the readings tell, the
// holder's reading and whether the holder gets there. Stays until a click or a key.
void ShowPlan(const core::MeasureInput& m, const core::Hypothesis& chosen) {
    core::MeasureResult ranked;
    ranked.ranking = {chosen};
    const core::MeasureResult plan = core::PlanFor(m, ranked, 0);
    struct Line {
        std::string text;
        int colour;
        int gap;  // pixels above it
    };
    std::vector<Line> lines;
    for (const core::PlanRow& row : plan.plan) {
        // Right-aligned under the heading; a reading that rounds to zero shows no sign.
        char text[64];
        int length = std::snprintf(text, sizeof text, "%3d %7.2f", row.row, row.tiltFromG);
        if (row.holder) {
            const auto angle = [](double value) { return std::fabs(value) < 0.05 ? 0.0 : value; };
            std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%7.1f%7.1f",
                          angle(row.holder->tx), angle(row.holder->ty));
        }
        lines.push_back({text, row.holder && !row.reachable ? ui::Red : ui::Black, lines.empty() ? 0 : 12});
    }
    // Each note a paragraph of lines 10 apart, set off from what is above it.
    const auto note = [&lines](const std::vector<std::string>& texts, int colour) {
        for (std::size_t i = 0; i < texts.size(); ++i) lines.push_back({texts[i], colour, i ? 10 : 14});
    };
    if (plan.ambiguous) note(AmbiguityLines(m, chosen), ui::Blue);
    if (!plan.holderPlanned) note({"holder: G and a reading, two", "readings, or G and eta"}, ui::DarkGray);
    int bottom = PlanTop + 33;
    for (const Line& line : lines) bottom += line.gap;
    bottom += lines.empty() ? 0 : 13;

    ui::SaveRegion(PlanLeft, PlanTop, PlanRight, bottom, 4);
    ui::HidePointer();
    ui::FillArea(PlanLeft, PlanTop, PlanRight, bottom, ui::LightGray);
    ui::DrawText(PlanLeft + 5, PlanTop + 5, ui::Blue,
                 std::string("plan ") + core::PhaseNames[m.phase] + " " + core::QLabelTable[chosen.q] + " " +
                     std::to_string(chosen.p));
    ui::DrawText(PlanLeft + 5, PlanTop + 20, ui::Black, "row    tilt      x      y");
    int y = PlanTop + 33;
    for (const Line& line : lines) {
        y += line.gap;
        ui::DrawText(PlanLeft + 5, y, line.colour, line.text);
    }
    ui::ShowPointer();
    ui::ShortPause();
    // S shows the simulated patterns of the plan's zone axes, row by row, and comes back to the plan.
    ListedZoneAxes listed{m.phase, chosen.q, chosen.p, {}};
    for (const core::PlanRow& row : plan.plan)
        for (const core::PlanZoneAxis& axis : row.zoneAxes)
            listed.axes.push_back({axis.indices, axis.theta, axis.delta, row.row});
    for (;;) {
        if (ui::ReadButtonPress(0).status != 0) break;
        if (const int key = ui::TakeWaitingKey(); key >= 0) {
            if (!IsSimulateKey(key) || listed.axes.empty()) break;
            ShowSimulatedPattern(listed);
        }
    }
    ui::RestoreRegion(PlanLeft, PlanTop, 4);
}

bool InPanel(int x, int y) {
    return ui::PointInBox(x, y, PanelLeft, PanelTop, PanelLeft + PanelWidth, PanelTop + PanelHeight);
}

}  // namespace

void RunMeasureScreen(core::RunSession& session, ScreenState& screen) {
    core::MeasureInput& m = screen.measure;
    m.phase = session.parameters.phase;
    ui::SaveScreenToFiles(ScreenCopy);
    DrawPanel(m);
    std::vector<core::Hypothesis> shown;
    DrawRanking(m, shown);
    std::optional<core::Hypothesis> chosen;
    for (;;) {
        const ui::Click click = ui::WaitClickOrKey();
        if (click.buttons == 0) {
            if (ui::TakeWaitingKey() == Escape) break;
            continue;
        }
        if (!InPanel(click.x, click.y) ||
            ui::PointInBox(click.x, click.y, ButtonX, CloseY, ButtonX + ButtonWidth, CloseY + 15))
            break;
        if (ui::PointInBox(click.x, click.y, ButtonX, ClearY, ButtonX + ButtonWidth, ClearY + 15)) {
            const int phase = m.phase;
            m = {};
            m.phase = phase;
        } else if (click.x >= LabelX && click.x <= FieldX + FieldWidth && click.y >= FieldY(Psi) - 3 &&
                   click.y < FieldY(FieldCount) - 3) {
            AskField(m, (click.y - FieldTop + 3) / FieldStep);
        } else if (click.x >= RowLeft && click.x <= RowRight && click.y >= RankingY(0) - 2 &&
                   click.y < RankingY(static_cast<int>(shown.size())) - 2) {
            chosen = shown[static_cast<std::size_t>((click.y - RankingY(0) + 2) / RankingStep)];
            break;
        } else {
            continue;
        }
        for (int field = Psi; field < FieldCount; ++field) DrawField(m, field);
        DrawRanking(m, shown);
    }
    ui::RestoreScreenFromFiles(ScreenCopy);
    ui::DeleteScreenFiles(ScreenCopy);
    if (!chosen) return;
    // Alone, as the page's measure panel runs it: the plan is this set's. A run that could not be
    // written has said so in a notice and shows no plan over the pattern of the last.
    if (RunSetAlone(session, screen, chosen->q, chosen->p)) ShowPlan(m, *chosen);
}

}  // namespace mainscreen
